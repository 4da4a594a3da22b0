#pragma once
// The editors of the simulator window's cells: a byte of the output area is edited as its two
// hex digits (the cell may show its bits under them), and a cell may offer the texts it is
// likely to take as the user types.
#include <QStringList>
#include <QStyledItemDelegate>

namespace marvex {

// Edits the first line of a cell's text only.
class FirstLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

// A line editor that completes from a list (any text may still be typed).
class CompletingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setChoices(QStringList choices) { choices_ = std::move(choices); }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QStringList choices_;
};

} // namespace marvex
