/*
 * Turns block operations on the grid into edits of the read or the write list and into steps of
 * the history. Paste, clear, fill and the replacement of one list go through edit(), which
 * compares the list before and after its action and records a step only for a real change;
 * replaceBoth and beforeCellEdit record by themselves. Undo and redo hand both current lists to
 * the history, and putBack stores what it returns. The loaded copies serve only changed(), so
 * undoing back to them makes the lists count as unchanged.
 */
#include "core/access/RequestListEdits.h"

#include "core/access/RequestRules.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace marvex {

namespace {

// Column 0 gives false even when shown[0] is true, so callers that walk a block from its left edge
// need not skip the row number themselves.
bool isShown(const std::vector<bool>& shown, int column)
{
    return column > 0 && std::size_t(column) < shown.size() && shown[std::size_t(column)];
}

// Whether the cell is one of the list's fields.
bool isFieldCell(const RequestTable& table, GridCell cell)
{
    return cell.row >= 1 && cell.row <= RequestTable::MaxRows && cell.column >= 1 && cell.column <= table.fieldCount();
}

// The lines of a pasted text: CR LF or LF between them, one line end at its end closing the
// last line; nothing for an empty text.
QStringList pastedLines(const QString& text)
{
    QString block = text;
    block.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only one line feed goes: "a\n\n" gives two lines, "a" and an empty one, while a lone "\n"
    // leaves an empty block and so no line.
    if (block.endsWith(QLatin1Char('\n')))
        block.chop(1);
    return block.isEmpty() ? QStringList() : block.split(QLatin1Char('\n'));
}

// The shown field columns from the column on.
int shownColumnsFrom(const RequestTable& table, int column, const std::vector<bool>& shown)
{
    int count = 0;
    for (int c = column; c <= table.fieldCount(); ++c)
        count += isShown(shown, c) ? 1 : 0;
    return count;
}

// Spaces around the number are accepted; an empty text, a fraction or a value beyond 64 bits gives
// nothing.
std::optional<std::int64_t> numberIn(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

} // namespace

PasteLeftOut pasteLeftOut(const RequestTable& table, const QString& text, GridCell from, const std::vector<bool>& shown)
{
    PasteLeftOut left;
    if (!isFieldCell(table, from))
        return left;
    const QStringList lines = pastedLines(text);
    const int columns = shownColumnsFrom(table, from.column, shown);
    for (int n = 0; n < int(lines.size()); ++n) {
        // Line n lands on row from.row + n. Five lines pasted from row 511 fill two rows, and 5 -
        // 2 = 3 lines are left out; their cells are not counted as well.
        if (from.row + n > RequestTable::MaxRows) {
            left.lines = int(lines.size()) - n;
            break;
        }
        // A line holds one cell more than it has tabs: 3 tabs with 2 shown columns left make 4 - 2
        // = 2 cells too many. A shorter line would give a negative number, which must not lower
        // the sum.
        left.cells += std::max(0, int(lines[n].count(QLatin1Char('\t'))) + 1 - columns);
    }
    return left;
}

std::optional<GridCell> findCell(const RequestTable& table, const QString& what, GridCell from, bool forward,
                                 const std::vector<bool>& shown)
{
    if (what.isEmpty())
        return std::nullopt;
    // The list is numbered as one run of cells, row after row, so that a step either way is a
    // plain addition. The row number column takes a place in the run too, and isShown skips it
    // below.
    const int columns = table.fieldCount() + 1;
    const int cells = RequestTable::MaxRows * columns;
    const int start =
        (std::clamp(from.row, 1, RequestTable::MaxRows) - 1) * columns + std::clamp(from.column, 0, columns - 1);
    for (int step = 1; step <= cells; ++step) {
        // Going back from cell 0 gives -1, and % keeps the sign, so cells is added to reach the
        // last cell. The final step equals cells and arrives at start again, which is why from
        // itself is tried last.
        const int at = ((start + (forward ? step : -step)) % cells + cells) % cells;
        const GridCell cell{at / columns + 1, at % columns};
        if (!isShown(shown, cell.column) || cell.column > table.fieldCount())
            continue;
        const RequestField field = table.columnField(cell.column);
        if (!isCheckBoxField(field) && table.text(cell.row, field).contains(what, Qt::CaseInsensitive))
            return cell;
    }
    return std::nullopt;
}

std::optional<CellBlock> blockAround(const std::vector<GridCell>& selected, std::optional<GridCell> current,
                                     const std::vector<bool>& shown)
{
    std::optional<CellBlock> block;
    for (const GridCell& cell : selected) {
        if (!isShown(shown, cell.column))
            continue;
        // The first usable cell opens the block and the others stretch it, so the selection may
        // come in any order, and gaps between its cells end up inside the block.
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
        // A row without a shown field cell still gives an empty line, so that the lines match the
        // block's rows when they are pasted elsewhere.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

// Call this after both lists are in place: what they hold at this moment becomes the state to
// compare with.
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

// Call this before the cell is written. Nothing is compared afterwards, so the step is kept even
// if the cell ends up with the same text.
void RequestListEdits::beforeCellEdit(SdoList list)
{
    history_.record(table(list));
}

bool RequestListEdits::edit(SdoList list, const std::function<void(RequestTable&)>& action)
{
    RequestTable& edited = table(list);
    RequestTable before = edited;
    action(edited);
    // An action that leaves an equal list records nothing, and so the steps left to redo survive
    // it.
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
    // Both lists go into the step even when only one differs. This has to come before the moves,
    // while the members still hold the old lists.
    history_.recordBoth(read_, write_);
    read_ = std::move(read);
    write_ = std::move(write);
    return true;
}

std::optional<RowSpan> RequestListEdits::paste(SdoList list, const QString& text, GridCell from,
                                               const std::vector<bool>& shown)
{
    const QStringList lines = pastedLines(text);
    if (lines.isEmpty() || !isFieldCell(table(list), from))
        return std::nullopt;
    // Three lines from row 511 would end at 511 + 3 - 1 = 513, which is cut to 512.
    const int last = std::min<int>(RequestTable::MaxRows, from.row + int(lines.size()) - 1);
    edit(list, [&](RequestTable& t) {
        for (int row = from.row; row <= last; ++row) {
            int column = from.column;
            for (const QString& cell : lines[row - from.row].split(QLatin1Char('\t'))) {
                // Hidden columns are passed over without using up a cell: with column 3 hidden,
                // three cells pasted from column 2 go to columns 2, 4 and 5.
                while (column <= t.fieldCount() && !isShown(shown, column))
                    ++column;
                if (column > t.fieldCount())
                    break;
                t.setText(row, t.columnField(column), cell);
                ++column;
            }
        }
    });
    // The span is returned even when the pasted texts equal the old ones and no step was recorded.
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

FillResult RequestListEdits::fill(SdoList list, CellBlock block, const std::vector<bool>& shown, FillKind kind,
                                  Hardware hardware)
{
    // The fill works on a copy, so a series that stops at a bad text returns with the list and its
    // history untouched.
    RequestTable filled = table(list);
    const int top = std::max(block.top, 1);
    const int bottom = std::min(block.bottom, RequestTable::MaxRows);
    if (bottom <= top || !isFieldCell(filled, {top, std::max(block.left, 1)}))
        return {};
    const auto inBlock = [&](RequestField field) {
        const int column = filled.fieldColumn(field);
        return column >= block.left && column <= block.right && isShown(shown, column);
    };
    const bool series = kind == FillKind::Series;
    const bool bitsCount = hardware == Hardware::WithDipSwitch && inBlock(R_Bit);
    for (int row = top + 1; row <= bottom; ++row) {
        // A series copies the top row first as well, and the counted fields are overwritten below.
        // The next row can then count on from a complete row above.
        for (int column = std::max(block.left, 1); column <= std::min(block.right, filled.fieldCount()); ++column)
            if (isShown(shown, column))
                filled.setText(row, filled.columnField(column), filled.text(top, filled.columnField(column)));
        if (!series)
            continue;
        // The row above may be one this loop has just filled, so the counting adds up: address 100
        // with 10 points gives 110, then 120.
        const RequestRow& above = filled.row(row - 1);
        if (inBlock(R_Address_Mod)) {
            const std::optional<std::int64_t> address = numberIn(above[R_Address_Mod]);
            const std::optional<std::int64_t> points = numberIn(above[R_NPoint]);
            if (!address || !points)
                return {std::nullopt, GridCell{row - 1, filled.fieldColumn(address ? R_NPoint : R_Address_Mod)}};
            filled.setText(row, R_Address_Mod, QString::number(*address + *points));
        }
        if (inBlock(R_Address_Profi)) {
            const RowExtent extent = rowExtent(list, above, hardware);
            // rowExtent reads a Position or NPoint that is no number as -1; a negative number is
            // refused the same way. The first bad field in this order is the one named.
            if (extent.position < 0 || extent.points < 0 || extent.startBit < 0) {
                const RequestField bad = extent.position < 0 ? R_Address_Profi : extent.points < 0 ? R_NPoint : R_Bit;
                return {std::nullopt, GridCell{row - 1, filled.fieldColumn(bad)}};
            }
            if (bitsCount && extent.bits) {
                // A running bit number, split into byte and bit: 43 becomes Position 5 and Start
                // Bit 3.
                const std::int64_t next = extent.firstBit() + extent.bitCount();
                filled.setText(row, R_Address_Profi, QString::number(next / 8));
                filled.setText(row, R_Bit, QString::number(next % 8));
            } else {
                // Otherwise the row starts on a fresh byte, also for a bit type whose Start Bit
                // lies outside the block.
                filled.setText(row, R_Address_Profi, QString::number(extent.lastByte + 1));
            }
        }
    }
    edit(list, [&](RequestTable& t) { t = std::move(filled); });
    return {RowSpan{top, bottom}, std::nullopt};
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
    // For a step of both lists this is the read list, since recordBoth puts it first and the
    // history keeps that order.
    const SdoList list = taken.front().list();
    for (RequestTable& t : taken) {
        const SdoList of = t.list();
        table(of) = std::move(t);
    }
    return list;
}

} // namespace marvex
