/*
 * Presents a request table as a Qt item model and supplies the editors for its cells. Model column
 * 0 shows the row number, and the columns after it map to fields through columnField; the table
 * counts rows from 1 and the model from 0, so calls into the table add one. The delegates write
 * through the model's setData, which calls the beforeEdit_ hook, stores the text and then tells
 * the views. Code that changes the table directly has to call tableReset or rowsChanged
 * afterwards, since the model cannot notice it.
 */
#include "gui/access/GuiRequestGrid.h"

#include "core/access/RequestRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace marvex {

// ---------------------------------------------------------------------------------------------
// RequestTableModel

RequestTableModel::RequestTableModel(RequestTable& table, QObject* parent)
    : QAbstractTableModel(parent)
    , table_(table)
{
}

int RequestTableModel::rowCount(const QModelIndex& parent) const
{
    // The number of rows is fixed, whether or not they are filled. A valid parent gets 0 because a
    // table's cells have no children.
    return parent.isValid() ? 0 : RequestTable::MaxRows;
}

int RequestTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.fieldCount() + 1;
}

bool RequestTableModel::isCheckBoxColumn(int column) const
{
    // The range is checked first, so columnField is not asked about the row number column or a
    // column past the last field.
    return column > 0 && column <= table_.fieldCount() && isCheckBoxField(table_.columnField(column));
}

QVariant RequestTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int number = index.row() + 1;
    const int column = index.column();
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole: return number;
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        case Qt::BackgroundRole: return QApplication::palette().brush(QPalette::Button);
        default: return {};
        }
    }
    // When a decoration hook is set, its answer for these three roles is final, even an empty one.
    // The row number column has been dealt with above and never reaches it.
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole) && decoration_)
        return decoration_(number, column, role);
    const QString& text = table_.text(number, table_.columnField(column));
    // A check box cell gives no display text, so its stored text is not drawn beside the box; the
    // raw text stays available through the edit role.
    if (isCheckBoxColumn(column)) {
        if (role == Qt::CheckStateRole)
            return isFlagCellTicked(table_.columnField(column), text) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return text;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text;
    return {};
}

bool RequestTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() == 0)
        return false;
    QString text;
    // Check box cells are stored as text like the others, so a check state becomes Y or N here.
    // The edit role is accepted for them too, and the check box delegate uses that way.
    if (role == Qt::CheckStateRole && isCheckBoxColumn(index.column()))
        text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    const RequestField field = table_.columnField(index.column());
    // Writing the text that is already there succeeds without running the hook or notifying the
    // views. The comparison is of the text, so storing N in an empty check box cell does count as
    // a change.
    if (table_.text(index.row() + 1, field) == text)
        return true;
    // The hook must run before setText, while the table still holds the old text.
    if (beforeEdit_)
        beforeEdit_();
    table_.setText(index.row() + 1, field, text);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RequestTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    // Without the editable flag the view opens no text editor here; the delegate's editorEvent
    // changes the cell instead.
    if (isCheckBoxColumn(index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant RequestTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    // Until setHeadings has supplied enough headings, a column without one gets an empty text.
    if (role == Qt::DisplayRole)
        return section < headings_.size() ? headings_[section] : QString();
    if (role == Qt::ToolTipRole && hint_) {
        const QString hint = hint_(section);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    return {};
}

void RequestTableModel::setHeadings(const QStringList& headings)
{
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void RequestTableModel::tableReset()
{
    // The table has already been changed by the caller, so the reset only announces it. Persistent
    // indexes become invalid, which makes rowsChanged the gentler choice when just the contents of
    // some rows differ.
    beginResetModel();
    endResetModel();
}

void RequestTableModel::rowsChanged(int first, int last)
{
    // Takes table row numbers, both ends included: rows 3 to 5 become model rows 2 to 4, over the
    // full width.
    emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// Drop-down editor

namespace {

// A key that types a character: printable text without Ctrl, Alt or Meta.
QString typedText(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    // Enter, Tab and Escape carry control characters or no text and are turned away here, which
    // leaves them to the normal key handling. A blank counts as printable, so typeAhead has to
    // deal with it separately.
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() ? text : QString();
}

} // namespace

// The editor of a drop-down cell. Typed keys search its entries by prefix, as a drop-down list
// of the desktop does: keys that follow one another within the keyboard input interval build
// up the prefix, and the first entry that starts with it (ignoring case) is chosen; a pause
// starts a new prefix, and so does a key after which no entry starts with the prefix. The
// editor stays open while the user types; the cell takes the choice when the editor closes.
class RequestDropDownEditor : public QComboBox {
public:
    explicit RequestDropDownEditor(QWidget* parent)
        : QComboBox(parent)
    {
        setObjectName(QStringLiteral("DropDownEditor"));
        // The open list searches the same way.
        view()->installEventFilter(this);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The search gets the key first; what it does not take, such as arrow keys, works as in an
        // ordinary combo box.
        if (!typeAhead(event, false))
            QComboBox::keyPressEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While the list is open the keys go to its view, so they are caught here. Returning true
        // keeps the view from running its own search on the same key.
        if (watched == view() && event->type() == QEvent::KeyPress && typeAhead(static_cast<QKeyEvent*>(event), true))
            return true;
        return QComboBox::eventFilter(watched, event);
    }

private:
    // Applies a typed key to the search; true when the key was taken. A blank is taken only
    // inside a prefix ("Input R"); on its own it opens the list as usual.
    bool typeAhead(const QKeyEvent* key, bool inList)
    {
        const QString text = typedText(key);
        // The timer is invalid until the first typed key, so that key always starts a new prefix.
        const bool continues = typed_.isValid() && typed_.elapsed() <= QApplication::keyboardInputInterval();
        if (text.isEmpty() || (text == QLatin1String(" ") && !(continues && !prefix_.isEmpty())))
            return false;
        if (!continues)
            prefix_.clear();
        // Restarted with each key taken, so the interval is measured between neighbouring keys and
        // not from the start of the prefix.
        typed_.start();
        int found = find(prefix_ + text);
        if (found >= 0) {
            prefix_ += text;
        } else {
            found = find(text);
            prefix_ = found >= 0 ? text : QString();
        }
        if (found >= 0) {
            // In the open list only the highlighted entry moves, and the combo box keeps its value
            // until the user picks one. With the list closed, setCurrentIndex does not emit
            // activated, the signal on which the delegate closes the editor, so the user can go on
            // typing.
            if (inList)
                view()->setCurrentIndex(model()->index(found, modelColumn(), rootModelIndex()));
            else
                setCurrentIndex(found);
        }
        // Taken even when nothing matched, so that the combo box does not search for the same key
        // in its own way.
        return true;
    }

    int find(const QString& prefix) const
    {
        // The order of the entries decides between several matches; -1 means there is none.
        for (int i = 0; i < count(); ++i)
            if (itemText(i).startsWith(prefix, Qt::CaseInsensitive))
                return i;
        return -1;
    }

    QString prefix_;
    // Time since the last key the search took.
    QElapsedTimer typed_;
};

// ---------------------------------------------------------------------------------------------
// Delegates

bool RequestTextDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Without an onEnter_ hook, Enter is left to the base class. RequestDropDownDelegate inherits
    // this filter, so its editor treats Enter the same way.
    if (event->type() == QEvent::KeyPress && onEnter_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The order matters: the text is committed while the editor still exists, and the hook
            // runs last, so it finds the cell written and the editor closed.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            onEnter_(key);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QWidget* RequestTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The check while typing needs a line edit and a hook; other editors are returned as the base
    // class made them.
    if (!line || !typingCheck_)
        return editor;
    // A persistent index follows its cell if the model's rows or columns move while the editor is
    // open.
    const QPersistentModelIndex cell(index);
    const QPalette plain = line->palette();
    // textEdited reports the user's typing but not the text loaded into the editor, so a cell that
    // already fails is not marked on opening. With the line edit as context the connection ends
    // with the editor. A failure only colours the field and sets its tool tip; it does not hold
    // back the commit.
    connect(line, &QLineEdit::textEdited, line, [this, line, cell, plain](const QString& text) {
        const QString failure = typingCheck_(cell, text);
        // Starting from the original palette removes the failure colour as soon as the text passes
        // again.
        QPalette palette = plain;
        if (!failure.isEmpty())
            palette.setColor(QPalette::Base, QColor::fromRgba(kFailingCellColour));
        line->setPalette(palette);
        line->setToolTip(failure);
    });
    return editor;
}

RequestDropDownDelegate::RequestDropDownDelegate(std::function<QStringList()> items, QObject* parent)
    : RequestTextDelegate(parent)
    , items_(std::move(items))
{
}

QWidget* RequestDropDownDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new RequestDropDownEditor(parent);
    // The entries are asked for each time an editor opens, so they can differ from one edit to the
    // next.
    combo->addItems(items_());
    // A choice from the list ends the edit at once.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // createEditor is const and so is the captured pointer, while the signals are not, hence
        // the casts. The commit comes before the close, as in RequestTextDelegate's filter.
        emit const_cast<RequestDropDownDelegate*>(this)->commitData(combo);
        emit const_cast<RequestDropDownDelegate*>(this)->closeEditor(combo, QAbstractItemDelegate::NoHint);
    });
    return combo;
}

void RequestDropDownDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // A text that is not among the entries gives index -1, and the editor opens with nothing
    // chosen.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void RequestDropDownDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // The counterpart of setEditorData: if nothing was chosen, the cell keeps its text, even one
    // missing from the list, instead of being overwritten with an empty one.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}

void RequestCheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The cell is drawn in two steps. The style first paints the item without its own indicator
    // and text, which leaves background, selection and focus; the box is then drawn separately,
    // because the style's own indicator would not sit in the middle of the cell.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const bool checked = cell.checkState == Qt::Checked;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    const QSize size = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget).size();
    // The size comes from the style, so the box looks like other check boxes of the desktop.
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool RequestCheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release anywhere in the cell counts, not only one on the box.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick: return true; // the two clicks already toggled; no editor opens
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Y and N set the cell as they would choose in a Y/N list.
        const QString typed = typedText(key).toUpper();
        // Typing Y on a cell that already holds Y changes nothing, but the key is still consumed
        // because setData returns true.
        if (typed == QLatin1String("Y") || typed == QLatin1String("N"))
            return model->setData(index, typed, Qt::EditRole);
        toggle = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
        break;
    }
    default: break;
    }
    if (!toggle)
        return false;
    // The state is read through the model, so the new value is the opposite of what the user sees,
    // whatever text the cell holds. Writing it with setData brings the same hook and notification
    // as typing in a text cell.
    const bool checked = model->data(index, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, checked ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole);
}

} // namespace marvex
