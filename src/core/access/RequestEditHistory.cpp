/*
 * Two stacks of replaced lists share one move between them. A step popped from one stack tells by
 * its own lists which current ones it replaces, and those go onto the other stack. A new edit
 * pushes onto the undo stack and empties the redo stack.
 */
#include "core/access/RequestEditHistory.h"

#include <utility>

namespace marvex {

void RequestEditHistory::record(const RequestTable& before)
{
    keep(undo_, {before});
    redo_.clear();
}

void RequestEditHistory::recordBoth(const RequestTable& readBefore, const RequestTable& writeBefore)
{
    keep(undo_, {readBefore, writeBefore});
    redo_.clear();
}

std::vector<RequestTable> RequestEditHistory::undo(const RequestTable& read, const RequestTable& write)
{
    return step(undo_, redo_, read, write);
}

std::vector<RequestTable> RequestEditHistory::redo(const RequestTable& read, const RequestTable& write)
{
    return step(redo_, undo_, read, write);
}

void RequestEditHistory::clear()
{
    undo_.clear();
    redo_.clear();
}

RequestEditHistory::Step RequestEditHistory::step(std::vector<Step>& from, std::vector<Step>& to,
                                                  const RequestTable& read, const RequestTable& write)
{
    if (from.empty())
        return {};
    Step tables = std::move(from.back());
    from.pop_back();
    Step replaced;
    // A step of the read list alone saves only read, so the opposite step leaves the write list as
    // it is.
    for (const RequestTable& table : tables)
        replaced.push_back(table.list() == SdoList::Read ? read : write);
    keep(to, std::move(replaced));
    return tables;
}

void RequestEditHistory::keep(std::vector<Step>& steps, Step tables)
{
    steps.push_back(std::move(tables));
    // One push adds one step, so dropping one is enough: the 201st push removes the oldest.
    if (steps.size() > MaxSteps)
        steps.erase(steps.begin());
}

} // namespace marvex
