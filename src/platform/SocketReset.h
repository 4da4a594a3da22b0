#pragma once
// The end of a TCP connection by a reset instead of the orderly close: the system drops what
// it still holds to send on that connection and answers the peer with RST, so that nothing
// written before the close reaches the peer afterwards.
//
// Only the standard library here: the Windows implementation includes this header too.
#include <cstdint>

namespace marvex::platform {

// Makes the next close of the connected TCP socket (a descriptor on POSIX, a SOCKET on
// Windows) a reset: SO_LINGER on with a linger time of 0. Call it right before the socket is
// closed. False when the option could not be set (no such socket): the close is then the
// ordinary one.
bool resetOnClose(std::intptr_t socket);

} // namespace marvex::platform
