#include "gui/access/GuiRequestGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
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
    return parent.isValid() ? 0 : RequestTable::MaxRows;
}

int RequestTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.fieldCount() + 1;
}

bool RequestTableModel::isCheckBoxColumn(int column) const
{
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
    const QString& text = table_.text(number, table_.columnField(column));
    if (isCheckBoxColumn(column)) {
        if (role == Qt::CheckStateRole)
            return text == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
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
    if (role == Qt::CheckStateRole && isCheckBoxColumn(index.column()))
        text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    table_.setText(index.row() + 1, table_.columnField(index.column()), text);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RequestTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    if (isCheckBoxColumn(index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant RequestTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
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
    beginResetModel();
    endResetModel();
}

void RequestTableModel::rowsChanged(int first, int last)
{
    emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// Delegates

bool RequestTextDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && onEnter_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            onEnter_(key);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

RequestDropDownDelegate::RequestDropDownDelegate(std::function<QStringList()> items, QObject* parent)
    : RequestTextDelegate(parent)
    , items_(std::move(items))
{
}

QWidget* RequestDropDownDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("DropDownEditor"));
    combo->addItems(items_());
    // A choice from the list ends the edit at once.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        emit const_cast<RequestDropDownDelegate*>(this)->commitData(combo);
        emit const_cast<RequestDropDownDelegate*>(this)->closeEditor(combo, QAbstractItemDelegate::NoHint);
    });
    return combo;
}

void RequestDropDownDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void RequestDropDownDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}

void RequestCheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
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
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the two clicks already toggled; no editor opens
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    const bool checked = model->data(index, Qt::EditRole).toString() == QLatin1String("Y");
    return model->setData(index, checked ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole);
}

} // namespace marvex
