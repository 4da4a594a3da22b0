/*
 * Keeps the failed checks of the rows of a request list and, apart from them, a flag for each row
 * telling whether it counts. Changed rows are checked again one by one, while the flags are
 * rebuilt at each call; failures() and cellFailure() pass over rows whose flag is not set. They
 * give nothing until recheck or recheckRows has run. typedFailure works on a copy of the table and
 * uses none of the stored results.
 */
#include "core/access/RequestProblems.h"

#include <algorithm>

namespace marvex {

namespace {

// The first of the failures that reads the field.
std::optional<RowCheckFailure> firstOfField(const std::vector<RowCheckFailure>& failures, RequestField field)
{
    for (const RowCheckFailure& failure : failures)
        if (failure.field() == field)
            return failure;
    return std::nullopt;
}

} // namespace

void RequestProblems::recheck(const RequestTable& table, const AccessParameters& params)
{
    rows_.assign(std::size_t(RequestTable::MaxRows), {});
    recheckRows(table, params, 1, RequestTable::MaxRows);
}

void RequestProblems::recheckRows(const RequestTable& table, const AccessParameters& params, int first, int last)
{
    if (rows_.size() != std::size_t(RequestTable::MaxRows))
        rows_.assign(std::size_t(RequestTable::MaxRows), {});
    for (int row = std::max(first, 1); row <= std::min(last, RequestTable::MaxRows); ++row)
        rows_[std::size_t(row - 1)] = checkRequestRow(table, row, params);
    // Failures stay stored for rows that do not count. When an edit of row 5 brings rows 6 to 9
    // into the list, their flags change here and their failures are already known.
    const int length = table.listLength();
    counts_.assign(std::size_t(RequestTable::MaxRows), false);
    for (int row = 1; row <= length; ++row)
        counts_[std::size_t(row - 1)] = isRowChecked(table, row, params);
}

std::vector<RowCheckFailure> RequestProblems::failures() const
{
    std::vector<RowCheckFailure> all;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (counts_[i])
            all.insert(all.end(), rows_[i].begin(), rows_[i].end());
    return all;
}

std::optional<RowCheckFailure> RequestProblems::cellFailure(int row, RequestField field) const
{
    // Before the first check both vectors are empty, so the size test also protects the access to
    // counts_.
    if (row < 1 || row > int(rows_.size()) || !counts_[std::size_t(row - 1)])
        return std::nullopt;
    return firstOfField(rows_[std::size_t(row - 1)], field);
}

std::optional<RowCheckFailure> RequestProblems::typedFailure(const RequestTable& table, const AccessParameters& params,
                                                             GridCell cell, const QString& text)
{
    if (cell.row < 1 || cell.row > RequestTable::MaxRows || cell.column < 1 || cell.column > table.fieldCount())
        return std::nullopt;
    RequestTable typed = table;
    const RequestField field = typed.columnField(cell.column);
    typed.setText(cell.row, field, text);
    // The copy is asked, with the text already in it, because the text itself can lengthen the
    // list or enable the row.
    if (cell.row > typed.listLength() || !isRowChecked(typed, cell.row, params))
        return std::nullopt;
    return firstOfField(checkRequestRow(typed, cell.row, params), field);
}

} // namespace marvex
