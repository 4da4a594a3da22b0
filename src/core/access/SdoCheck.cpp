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

SdoCheckResult checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    SdoCheckResult result;
    const AccessParameters params = AccessParameters::read(configuration.parGenPath());
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    const RequestTablesLoad load = loadRequestTables(configuration.sdoPath(), params.defaultPort, read, write, messages);
    if (load.stopped()) {
        result.readable = false;
        result.error = load.error;
        return result;
    }
    for (SdoList list : {SdoList::Read, SdoList::Write})
        if (load.truncated(list))
            result.notes << rowsPastLimitNote(list, load.fileRows[size_t(list)], messages);
    result.lines = requestTablesFailureTexts(read, write, params, messages);
    return result;
}

} // namespace marvex
