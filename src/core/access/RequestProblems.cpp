#include "core/access/RequestProblems.h"

#include <algorithm>

namespace marvex {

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
    if (row < 1 || row > int(rows_.size()) || !counts_[std::size_t(row - 1)])
        return std::nullopt;
    for (const RowCheckFailure& failure : rows_[std::size_t(row - 1)])
        if (failure.field() == field)
            return failure;
    return std::nullopt;
}

} // namespace marvex
