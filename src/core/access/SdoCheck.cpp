#include "core/access/SdoCheck.h"

#include "core/access/RequestRules.h"
#include "core/access/RequestTableFile.h"
#include "core/shell/ActiveConfiguration.h"

namespace marvex {

namespace {

QString rowsPastLimitNote(SdoList list, int fileRows)
{
    return QStringLiteral("sdo.xml: %1 holds %2 rows; only the first %3 are used")
        .arg(QString::fromLatin1(sdoListElement(list)))
        .arg(fileRows)
        .arg(RequestTable::MaxRows);
}

} // namespace

Result<SdoCheckReport> checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const AccessParameters params = AccessParameters::read(configuration.parGenPath()).value_or(AccessParameters{});
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    const Result<RequestTablesLoad> load = loadRequestTables(configuration.sdoPath(), params.defaultPort, read, write);
    if (!load)
        return fail(load.error());
    if (load->stopped())
        return fail(load->stopReason);
    SdoCheckReport report;
    for (SdoList list : {SdoList::Read, SdoList::Write})
        if (load->truncated(list))
            report.notes << rowsPastLimitNote(list, load->fileRows[size_t(list)]);
    report.lines = requestTablesFailureTexts(read, write, params, messages);
    return report;
}

} // namespace marvex
