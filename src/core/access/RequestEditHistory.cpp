#include "core/access/RequestEditHistory.h"

#include <utility>

namespace marvex {

void RequestEditHistory::record(const RequestTable& before)
{
    keep(undo_, before);
    redo_.clear();
}

std::optional<RequestTable> RequestEditHistory::undo(const RequestTable& read, const RequestTable& write)
{
    return step(undo_, redo_, read, write);
}

std::optional<RequestTable> RequestEditHistory::redo(const RequestTable& read, const RequestTable& write)
{
    return step(redo_, undo_, read, write);
}

void RequestEditHistory::clear()
{
    undo_.clear();
    redo_.clear();
}

std::optional<RequestTable> RequestEditHistory::step(std::vector<RequestTable>& from, std::vector<RequestTable>& to,
                                                     const RequestTable& read, const RequestTable& write)
{
    if (from.empty())
        return std::nullopt;
    RequestTable table = std::move(from.back());
    from.pop_back();
    keep(to, table.list() == SdoList::Read ? read : write);
    return table;
}

void RequestEditHistory::keep(std::vector<RequestTable>& steps, RequestTable table)
{
    steps.push_back(std::move(table));
    if (steps.size() > MaxSteps)
        steps.erase(steps.begin());
}

} // namespace marvex
