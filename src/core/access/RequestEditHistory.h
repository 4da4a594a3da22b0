#pragma once
// The edits of the two request lists of the access dialog, each kept as the list it replaced:
// Undo puts back the list as it was before its latest edit and keeps the list it takes away,
// which Redo puts back again, step by step in both directions. A new edit drops every step
// left to redo, since it replaces what they would put back.
#include "core/access/RequestTable.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace marvex {

class RequestEditHistory {
public:
    // Steps kept in each direction; the oldest goes first. Each list shares its texts with the
    // one shown until they change, so a step costs little.
    static constexpr std::size_t MaxSteps = 200;

    // A new edit of the list: before is the list as it was.
    void record(const RequestTable& before);
    // A new edit of both lists at once (a plan of the requests), one step: both as they were.
    void recordBoth(const RequestTable& readBefore, const RequestTable& writeBefore);
    // The lists to show in place of their current form (read or write, whichever the step is
    // of; both for a step of both), which are kept for the other direction; nothing when there
    // is no step to take.
    std::vector<RequestTable> undo(const RequestTable& read, const RequestTable& write);
    std::vector<RequestTable> redo(const RequestTable& read, const RequestTable& write);
    void clear();

private:
    // The lists one step puts back: one, or both.
    using Step = std::vector<RequestTable>;
    // Takes the latest step of from, keeps the lists it replaces in to.
    static Step step(std::vector<Step>& from, std::vector<Step>& to, const RequestTable& read,
                     const RequestTable& write);
    static void keep(std::vector<Step>& steps, Step tables);

    std::vector<Step> undo_; // lists before their edits, the latest last
    std::vector<Step> redo_; // lists that Undo took away, the latest last
};

} // namespace marvex
