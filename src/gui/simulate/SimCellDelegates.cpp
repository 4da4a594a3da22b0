/*
 * Prepares the line editors of table cells, cutting the text loaded into one down to its first
 * line or giving one a completer; an editor that is not a QLineEdit is left as the base class has
 * it.
 */
#include "gui/simulate/SimCellDelegates.h"

#include <QCompleter>
#include <QLineEdit>

namespace marvex {

void FirstLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A cell holding "A5", a newline and "1010 0101" loads "A5"; a text without a newline
        // loads whole.
        line->setText(index.data(Qt::EditRole).toString().section(QLatin1Char('\n'), 0, 0));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

QWidget* CompletingDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The line editor is the completer's parent, so both go together when the edit closes.
        auto* completer = new QCompleter(choices_, line);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // The choices that go on from what is typed.
        completer->setCompletionMode(QCompleter::PopupCompletion);
        line->setCompleter(completer);
    }
    return editor;
}

} // namespace marvex
