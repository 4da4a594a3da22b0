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

SdoCheckResult checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    SdoCheckResult result;
    const AccessParameters params = AccessParameters::read(configuration.parGenPath());
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    const RequestTablesLoad load = loadRequestTables(configuration.sdoPath(), params.defaultPort, read, write);
    if (load.stopped()) {
        result.readable = false;
        result.error = load.error;
        return result;
    }
    for (SdoList list : {SdoList::Read, SdoList::Write})
        if (load.truncated(list))
            result.notes << rowsPastLimitNote(list, load.fileRows[size_t(list)]);
    result.lines = requestTablesFailureTexts(read, write, params, messages);
    return result;
}

} // namespace marvex
