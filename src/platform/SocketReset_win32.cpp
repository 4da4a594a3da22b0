// The reset on Windows: SO_LINGER on a SOCKET.
#include "platform/SocketReset.h"

#include <winsock2.h>

namespace marvex::platform {

bool resetOnClose(std::intptr_t socket)
{
    const auto s = static_cast<SOCKET>(socket);
    if (s == INVALID_SOCKET)
        return false;
    const linger reset{1, 0};
    return ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset) == 0;
}

} // namespace marvex::platform
