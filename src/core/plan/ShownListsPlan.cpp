/*
 * Puts the two lists handed in together with the parameters, signals, holes and pinned rows of the
 * active configuration's files, plans the result and compares it with what went in. The steps run
 * in order and the first that fails ends them, so a refused list hides a signal file that cannot
 * be read. The configuration built here serves three times: as the planner's input, as the
 * "before" side of the report and in what is returned.
 */
#include "core/plan/ShownListsPlan.h"

#include "core/lang/MessageTable.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/signals/SignalFile.h"

namespace marvex {

Expected<ShownListsPlan, Error> planShownLists(const ActiveConfiguration& configuration, const RequestTable& read,
                                               const RequestTable& write, const AccessParameters& params,
                                               const MessageTable& messages)
{
    ShownListsPlan shown;
    Configuration& before = shown.before;
    // The values the window does not show come from ParGen.xml as the image takes them; a file
    // that does not read leaves the defaults, as for the lists' checks.
    if (const Result<ParGenFile> parGen = ParGenFile::load(configuration.parGenPath()))
        before.parameters = readCommunicationParameters(*parGen).values;
    before.access = params;
    // The Read list is checked before the Write list, so with failures in both the first one of
    // Read is told.
    for (const RequestTable* table : {&read, &write}) {
        RequestListRead list = readRequestList(*table, params);
        if (!list.failures.empty())
            return fail(Error{ErrorKind::InputRefused, failureText(table->list(), list.failures.front(), messages)});
        (table->list() == SdoList::Read ? before.read : before.write) = std::move(list.requests);
    }
    Expected<SignalList, Error> signalList = loadSignals(configuration.signalsPath(), messages);
    if (!signalList)
        return fail(signalList.error());
    before.signalList = std::move(*signalList);

    const Expected<ModbusHoleList, Error> holes = loadHoles(holesPath(configuration), messages);
    if (!holes)
        return fail(holes.error());
    const Expected<std::vector<PinnedRow>, Error> pinned = loadPinnedRows(planPath(configuration), messages);
    if (!pinned)
        return fail(pinned.error());
    PlanOptions options;
    options.holes = *holes;
    options.pinned = *pinned;
    shown.plan = planRequests(before, read, write, options, messages);
    shown.pinnedRowsStay = shown.plan.pinned == *pinned;
    // Both estimates take the default round trip of 10 ms, so a difference between them comes from
    // the lists alone.
    shown.report = planReport(read, write, before, shown.plan, estimateUpdates(before),
                              estimateUpdates(shown.plan.after), messages);
    return shown;
}

} // namespace marvex
