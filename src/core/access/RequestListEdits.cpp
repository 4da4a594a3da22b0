#include "core/access/RequestListEdits.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace marvex {

namespace {

bool isShown(const std::vector<bool>& shown, int column)
{
    return column > 0 && std::size_t(column) < shown.size() && shown[std::size_t(column)];
}

// Whether the cell is one of the list's fields.
bool isFieldCell(const RequestTable& table, GridCell cell)
{
    return cell.row >= 1 && cell.row <= RequestTable::MaxRows && cell.column >= 1 && cell.column <= table.fieldCount();
}

} // namespace

std::optional<CellBlock> blockAround(const std::vector<GridCell>& selected, std::optional<GridCell> current,
                                     const std::vector<bool>& shown)
{
    std::optional<CellBlock> block;
    for (const GridCell& cell : selected) {
        if (!isShown(shown, cell.column))
            continue;
        if (!block) {
            block = CellBlock{cell.row, cell.row, cell.column, cell.column};
            continue;
        }
        block->top = std::min(block->top, cell.row);
        block->bottom = std::max(block->bottom, cell.row);
        block->left = std::min(block->left, cell.column);
        block->right = std::max(block->right, cell.column);
    }
    if (!block && current && current->column > 0)
        block = CellBlock{current->row, current->row, current->column, current->column};
    return block;
}

QString blockText(const RequestTable& table, CellBlock block, const std::vector<bool>& shown)
{
    QString text;
    for (int row = block.top; row <= block.bottom; ++row) {
        QStringList cells;
        for (int column = block.left; column <= block.right; ++column)
            if (isShown(shown, column) && isFieldCell(table, {row, column}))
                cells << table.text(row, table.columnField(column));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void RequestListEdits::loaded()
{
    loadedRead_ = read_;
    loadedWrite_ = write_;
    history_.clear();
}

bool RequestListEdits::changed() const
{
    return read_ != loadedRead_ || write_ != loadedWrite_;
}

void RequestListEdits::beforeCellEdit(SdoList list)
{
    history_.record(table(list));
}

bool RequestListEdits::edit(SdoList list, const std::function<void(RequestTable&)>& action)
{
    RequestTable& edited = table(list);
    RequestTable before = edited;
    action(edited);
    if (edited == before)
        return false;
    history_.record(before);
    return true;
}

void RequestListEdits::replace(RequestTable replacement)
{
    const SdoList list = replacement.list();
    edit(list, [&](RequestTable& t) { t = std::move(replacement); });
}

bool RequestListEdits::replaceBoth(RequestTable read, RequestTable write)
{
    if (read == read_ && write == write_)
        return false;
    history_.recordBoth(read_, write_);
    read_ = std::move(read);
    write_ = std::move(write);
    return true;
}

std::optional<RowSpan> RequestListEdits::paste(SdoList list, const QString& text, GridCell from,
                                               const std::vector<bool>& shown)
{
    QString block = text;
    block.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (block.endsWith(QLatin1Char('\n')))
        block.chop(1);
    if (block.isEmpty() || !isFieldCell(table(list), from))
        return std::nullopt;
    const QStringList lines = block.split(QLatin1Char('\n'));
    const int last = std::min<int>(RequestTable::MaxRows, from.row + int(lines.size()) - 1);
    edit(list, [&](RequestTable& t) {
        for (int row = from.row; row <= last; ++row) {
            int column = from.column;
            for (const QString& cell : lines[row - from.row].split(QLatin1Char('\t'))) {
                while (column <= t.fieldCount() && !isShown(shown, column))
                    ++column;
                if (column > t.fieldCount())
                    break;
                t.setText(row, t.columnField(column), cell);
                ++column;
            }
        }
    });
    return RowSpan{from.row, last};
}

RowSpan RequestListEdits::clear(SdoList list, CellBlock block, const std::vector<bool>& shown)
{
    edit(list, [&](RequestTable& t) {
        for (int row = block.top; row <= block.bottom; ++row)
            for (int column = block.left; column <= block.right; ++column)
                if (isShown(shown, column) && isFieldCell(t, {row, column}) && !isCheckBoxField(t.columnField(column)))
                    t.setText(row, t.columnField(column), QString());
    });
    return {block.top, block.bottom};
}

std::optional<SdoList> RequestListEdits::undo()
{
    return putBack(history_.undo(read_, write_));
}

std::optional<SdoList> RequestListEdits::redo()
{
    return putBack(history_.redo(read_, write_));
}

std::optional<SdoList> RequestListEdits::putBack(std::vector<RequestTable> taken)
{
    if (taken.empty())
        return std::nullopt;
    const SdoList list = taken.front().list();
    for (RequestTable& t : taken) {
        const SdoList of = t.list();
        table(of) = std::move(t);
    }
    return list;
}

} // namespace marvex
