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
    // The list to show in place of its current form (read or write, whichever the step is of),
    // which is kept for the other direction; nothing when there is no step to take.
    std::optional<RequestTable> undo(const RequestTable& read, const RequestTable& write);
    std::optional<RequestTable> redo(const RequestTable& read, const RequestTable& write);
    void clear();

private:
    // Takes the latest step of from, keeps the list it replaces in to.
    static std::optional<RequestTable> step(std::vector<RequestTable>& from, std::vector<RequestTable>& to,
                                            const RequestTable& read, const RequestTable& write);
    static void keep(std::vector<RequestTable>& steps, RequestTable table);

    std::vector<RequestTable> undo_; // lists before their edits, the latest last
    std::vector<RequestTable> redo_; // lists that Undo took away, the latest last
};

} // namespace marvex
