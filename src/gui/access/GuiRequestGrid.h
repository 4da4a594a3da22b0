#pragma once
// The request grids of the access dialog: a table model over a RequestTable (column 0 the row
// number, then the fields in column order) and the cell delegates: check boxes storing "Y" or
// "N", drop-down lists offering fixed texts, and text cells. Enter inside an editor commits
// the cell and hands the key to the grid's Enter rule.
#include "core/access/RequestTable.h"

#include <QAbstractTableModel>
#include <QRgb>
#include <QStyledItemDelegate>
#include <functional>

namespace marvex {

// The colour of a cell, or of its editor, whose text fails its check.
inline constexpr QRgb kFailingCellColour = 0xFFFFA0A0;

class RequestTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RequestTableModel(RequestTable& table, QObject* parent = nullptr);

    RequestTable& table() { return table_; }
    const RequestTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The heading texts of columns 0 .. last.
    void setHeadings(const QStringList& headings);
    // The heading hint of a column, asked when the user rests the mouse on a heading.
    void setHintProvider(std::function<QString(int column)> provider) { hint_ = std::move(provider); }
    // Called before an edit changes a cell's text, so that the change can be undone.
    void setBeforeEdit(std::function<void()> beforeEdit) { beforeEdit_ = std::move(beforeEdit); }
    // The colour, text colour and tooltip of a cell (row 1-based, grid column), from the
    // window that knows the map and the end of the list; an invalid value for none.
    void setDecoration(std::function<QVariant(int row, int column, int role)> decoration)
    {
        decoration_ = std::move(decoration);
    }

    // The whole table changed (loaded or cleared).
    void tableReset();
    // Rows first .. last (1-based) changed.
    void rowsChanged(int first, int last);

    // Whether a grid column is a check-box column.
    bool isCheckBoxColumn(int column) const;

private:
    RequestTable& table_;
    QStringList headings_;
    std::function<QString(int)> hint_;
    std::function<void()> beforeEdit_;
    std::function<QVariant(int, int, int)> decoration_;
};

// Text cells: the standard line editor; Enter commits and closes it, then the Enter handler
// gets the key.
class RequestTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setOnEnter(std::function<void(int key)> onEnter) { onEnter_ = std::move(onEnter); }
    // The check of the text being typed into a cell: the text of the check it would fail,
    // empty when none. A line editor whose text fails turns red with that text as its tooltip,
    // key by key.
    void setTypingCheck(std::function<QString(const QModelIndex& cell, const QString& text)> check)
    {
        typingCheck_ = std::move(check);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    std::function<void(int key)> onEnter_;
    std::function<QString(const QModelIndex&, const QString&)> typingCheck_;
};

// Drop-down cells: a list of fixed texts (items() is asked each time an editor opens).
class RequestDropDownDelegate : public RequestTextDelegate {
    Q_OBJECT
public:
    RequestDropDownDelegate(std::function<QStringList()> items, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<QStringList()> items_;
};

// Check-box cells: a centred box, checked for "Y"; a click or the space bar toggles it and
// stores "Y" or "N".
class RequestCheckBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace marvex
