/*
 * Keeps the rows of one request list and answers what the grid and the save need to know about
 * them: which field a column shows, where the list ends and which texts fall outside it. Copying,
 * pasting and searching a row go through columnField, so the two column arrays set their order.
 * The end of the list is worked out from the address texts on each call, so editing one address
 * can move it.
 */
#include "core/access/RequestTable.h"

#include "core/access/ModbusFunctions.h"
#include "foundation/Convert.h"
#include "foundation/XmlDocument.h"

namespace marvex {

namespace {

// Grid columns after the row number, per list.
constexpr std::array<RequestField, 13> kReadColumns = {
    R_Enable,   R_IP,       R_Port,          R_Slave_ID, R_Type, R_Address_Mod, R_NPoint,
    R_PollTime, R_MaxError, R_Address_Profi, R_Bit,      R_Swap, R_Mnemonic,
};
// OnChange is column 9 here, so the fields after it stand one column further right than in the
// read list: Max Error is column 10 instead of 9.
constexpr std::array<RequestField, 14> kWriteColumns = {
    R_Enable,   R_IP,       R_Port,     R_Slave_ID,      R_Type, R_Address_Mod, R_NPoint,
    R_PollTime, R_OnChange, R_MaxError, R_Address_Profi, R_Bit,  R_Swap,        R_Mnemonic,
};

RequestRow blankRow()
{
    RequestRow r;
    r[R_Enable] = QStringLiteral("Y");
    return r;
}

} // namespace

bool isCheckBoxField(RequestField field)
{
    return field == R_Enable || field == R_OnChange || field == R_Swap;
}

bool shownOnOlderHardware(RequestField field)
{
    switch (field) {
    case R_Enable:
    case R_IP:
    case R_Type:
    case R_Address_Mod:
    case R_NPoint:
    case R_Address_Profi:
    case R_Mnemonic: return true;
    default: return false;
    }
}

RequestTable::RequestTable(SdoList list)
    : list_(list)
    , rows_(MaxRows, blankRow())
{
}

RequestField RequestTable::columnField(int column) const
{
    // at() throws std::out_of_range for column 0 or a column past the list's last one.
    return list_ == SdoList::Read ? kReadColumns.at(size_t(column - 1)) : kWriteColumns.at(size_t(column - 1));
}

int RequestTable::fieldColumn(RequestField field) const
{
    for (int c = 1; c <= fieldCount(); ++c)
        if (columnField(c) == field)
            return c;
    return -1;
}

void RequestTable::clear()
{
    std::fill(rows_.begin(), rows_.end(), blankRow());
}

bool RequestTable::endsList(int number) const
{
    return trimControl(text(number, R_IP)).isEmpty();
}

int RequestTable::listLength() const
{
    int n = 0;
    // The bound is tested first, so a full list gives 512 and endsList is not asked about row 513.
    while (n < MaxRows && !endsList(n + 1))
        ++n;
    return n;
}

void RequestTable::deleteRow(int number)
{
    rows_.erase(rows_.begin() + (number - 1));
    // A default RequestRow, unlike blankRow, has an empty Enable. Adding it restores the MaxRows
    // entries that row() indexes without a check.
    rows_.push_back(RequestRow{});
}

void RequestTable::insertRow(int number)
{
    // Dropping row 512 first leaves 511 entries, so number 512 inserts at the end and the table
    // does not grow past MaxRows.
    rows_.pop_back();
    rows_.insert(rows_.begin() + (number - 1), RequestRow{});
}

QStringList RequestTable::rowTexts(int number) const
{
    QStringList texts;
    texts.reserve(fieldCount());
    for (int c = 1; c <= fieldCount(); ++c)
        texts << text(number, columnField(c));
    return texts;
}

void RequestTable::setRowTexts(int number, const QStringList& texts)
{
    for (int c = 1; c <= fieldCount() && c <= texts.size(); ++c)
        setText(number, columnField(c), texts[c - 1]);
}

bool RequestTable::rowHoldsText(int number) const
{
    for (int c = 1; c <= fieldCount(); ++c) {
        const RequestField f = columnField(c);
        if (!isCheckBoxField(f) && !trimControl(text(number, f)).isEmpty())
            return true;
    }
    return false;
}

RequestTable::LeftOut RequestTable::rowLeftOut(int number) const
{
    if (!rowHoldsText(number))
        return LeftOut::No;
    // With addresses in rows 1 to 3 only, endRow is 4: text in row 4 gives EndsList, in row 6
    // BelowEnd. A full list gives endRow 513, so no row counts as left out.
    const int endRow = listLength() + 1;
    if (number < endRow)
        return LeftOut::No;
    return number == endRow ? LeftOut::EndsList : LeftOut::BelowEnd;
}

std::optional<RequestTable::RowsLeftOut> RequestTable::rowsLeftOut() const
{
    const int endRow = listLength() + 1;
    if (endRow > MaxRows)
        return std::nullopt;
    RowsLeftOut left{endRow, rowHoldsText(endRow), 0};
    for (int r = endRow + 1; r <= MaxRows; ++r)
        if (rowHoldsText(r))
            ++left.rowsBelow;
    if (!left.endRowHoldsText && left.rowsBelow == 0)
        return std::nullopt;
    return left;
}

PasteDecision decidePaste(const RequestTable& table, int number, bool copiedHere, int copiedCount)
{
    if (!copiedHere)
        return PasteDecision::NothingCopied;
    // A read row has 13 texts and a write row 14. Pasted across, the read row's ninth text, Max
    // Error, would land in OnChange.
    if (copiedCount != table.fieldCount())
        return PasteDecision::WrongSize;
    return table.rowHoldsText(number) ? PasteDecision::AskOverwrite : PasteDecision::Paste;
}

GridCell nextCellOnEnter(GridCell from, const std::vector<bool>& shown, int rowCount)
{
    for (int c = from.column + 1; c < int(shown.size()); ++c)
        if (shown[size_t(c)])
            return {from.row, c};
    return {from.row >= rowCount ? 1 : from.row + 1, 1};
}

QString headingHint(const QStringList& hints, const std::vector<bool>& shown, int column)
{
    if (column <= 0 || column >= int(shown.size()) || !shown[size_t(column)])
        return {};
    int shownNumber = 0;
    for (int c = 1; c <= column; ++c)
        if (shown[size_t(c)])
            ++shownNumber;
    // With columns 1, 2 and 5 shown, column 5 is number 3 and takes hints[2].
    return shownNumber - 1 < hints.size() ? hints[shownNumber - 1] : QString();
}

std::optional<UnstorableField> firstUnstorableField(const RequestTable& table)
{
    for (int r = 1; r <= RequestTable::MaxRows && !table.endsList(r); ++r)
        for (int c = 1; c <= table.fieldCount(); ++c) {
            const RequestField f = table.columnField(c);
            const QString& text = table.text(r, f);
            if (const std::optional<qsizetype> at = firstCharacterXmlCannotHold(text))
                return UnstorableField{r, f, text[*at]};
        }
    return std::nullopt;
}

} // namespace marvex
