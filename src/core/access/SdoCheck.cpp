#include "core/access/SdoCheck.h"

#include "core/access/RequestRules.h"
#include "core/access/RequestTableFile.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"

namespace marvex {

namespace {

QString rowsPastLimitNote(SdoList list, int fileRows, const MessageTable& messages)
{
    return messages.msg(Msg::SdoRowsPastLimit)
        .arg(QLatin1String(sdoListElement(list)), QString::number(fileRows), QString::number(RequestTable::MaxRows));
}

} // namespace

Result<SdoCheckReport> checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const AccessParameters params = AccessParameters::read(configuration.parGenPath()).value_or(AccessParameters{});
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    const Result<RequestTablesLoad> load =
        loadRequestTables(configuration.sdoPath(), params.defaultPort, read, write, messages);
    if (!load)
        return fail(load.error());
    if (load->stopped())
        return fail(load->stopReason);
    SdoCheckReport report;
    for (SdoList list : {SdoList::Read, SdoList::Write})
        if (load->truncated(list))
            report.notes << rowsPastLimitNote(list, load->fileRows[size_t(list)], messages);
    report.lines = requestTablesFailureTexts(read, write, params, messages);
    return report;
}

} // namespace marvex
