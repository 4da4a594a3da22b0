#pragma once
// What the Ethernet update proposes and checks before it starts: the address to look for the
// device at, and whether the configuration it would send exchanges any data.
#include <QStringList>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

// The addresses to propose, best first: the gateway's own address from the configuration's
// ParGen.xml (when the file exists and its address passes the checks), then the last address
// used, each once; the valid ones only.
QStringList proposedUpdateAddresses(const ActiveConfiguration& configuration, const QString& lastUsed);

// Whether the configuration's sdo.xml holds an enabled request in either list (a row above the
// end of its list with Enable "Y"). A file that cannot be read holds none.
bool hasEnabledRequests(const ActiveConfiguration& configuration, const MessageTable& messages);

} // namespace marvex
