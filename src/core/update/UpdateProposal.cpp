#include "core/update/UpdateProposal.h"

#include "core/access/RequestRules.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/params/CommunicationParameters.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/update/DevicePing.h"

#include <algorithm>

namespace marvex {

QStringList proposedUpdateAddresses(const ActiveConfiguration& configuration, const QString& lastUsed)
{
    QStringList proposed;
    const auto add = [&proposed](const QString& address) {
        QString a, b, c, d;
        if (!address.isEmpty() && Valid_IP(address, a, b, c, d)) {
            const QString joined = joinAddress(a, b, c, d);
            if (!proposed.contains(joined))
                proposed << joined;
        }
    };
    if (!configuration.folder.isEmpty()) {
        const Result<ParGenFile> file = ParGenFile::load(configuration.parGenPath());
        if (file && file->exists()) {
            const CommunicationParametersRead read = readCommunicationParameters(*file);
            const bool addressFails =
                std::any_of(read.failures.begin(), read.failures.end(),
                            [](const ParGenFailure& f) { return f.entry == ParGenEntry::MasterIp; });
            if (!addressFails)
                add(read.values.ownIp.text());
        }
    }
    add(lastUsed);
    return proposed;
}

bool hasEnabledRequests(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    if (!loadRequestTables(configuration.sdoPath(), kDefaultTcpPort, read, write, messages))
        return false;
    for (const RequestTable* table : {&read, &write})
        for (int row = 1; row <= table->listLength(); ++row)
            if (isRowEnabled(table->row(row)))
                return true;
    return false;
}

} // namespace marvex
