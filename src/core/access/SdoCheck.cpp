/*
 * Loads the sdo.xml of a configuration into two local tables, taking the port default from its
 * ParGen.xml, and turns their failing checks into report lines; a load that stops gives its error
 * text instead of a report.
 */
#include "core/access/SdoCheck.h"

#include "core/access/RequestRules.h"
#include "core/access/RequestTableFile.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"

namespace marvex {

Result<SdoCheckReport> checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const AccessParameters params = AccessParameters::read(configuration.parGenPath()).value_or(AccessParameters{});
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    const Expected<RequestTablesLoad, Error> load =
        loadRequestTables(configuration.sdoPath(), params.defaultPort, read, write, messages);
    // A load that stopped part-way leaves partly filled tables, so they are dropped here
    // unchecked.
    if (!load)
        return fail(load.error().text);
    SdoCheckReport report;
    report.notes = rowsPastLimitNotes(*load, messages);
    report.lines = requestTablesFailureTexts(read, write, params, messages);
    return report;
}

} // namespace marvex
