#pragma once
// Address substitution: the requests of one slave sent to another host and port, so that a
// configuration can be tried against slave simulators on the engineer's own computer. The
// configuration is not changed by it.
#include "foundation/Result.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace marvex {

class MessageTable;

struct SlaveSubstitution {
    std::uint32_t slaveIp = 0; // the slave as the image names it
    int slavePort = 502;
    QString host; // where its requests go instead
    int port = 502;
};

// Reads "A.B.C.D[:PORT]=HOST:PORT" (the slave's port 502 when left out). Anything else is
// refused with Msg::SimSubstitutionForm naming the text.
Result<SlaveSubstitution> parseSlaveSubstitution(const QString& text, const MessageTable& messages);

// Where the requests to slaveIp:port go: the first substitution of that slave, or the slave
// itself.
struct SlaveTarget {
    QString host;
    int port = 502;
    bool operator==(const SlaveTarget&) const = default;
    // "HOST:PORT", as the window, the log and marvex-cli name it.
    QString text() const { return QStringLiteral("%1:%2").arg(host).arg(port); }
};
SlaveTarget targetOf(std::uint32_t slaveIp, int port, const std::vector<SlaveSubstitution>& substitutions);

// "A.B.C.D:PORT=HOST:PORT", the form parseSlaveSubstitution reads.
QString substitutionText(const SlaveSubstitution& substitution);
// The substitutions a configuration's simulator used last, one a line in its folder
// (substitutions.txt): read back as parseSlaveSubstitution reads them, a line it refuses left out.
// A missing file gives none.
std::vector<SlaveSubstitution> loadSubstitutions(const QString& path, const MessageTable& messages);
Result<> saveSubstitutions(const QString& path, const std::vector<SlaveSubstitution>& substitutions);

} // namespace marvex
