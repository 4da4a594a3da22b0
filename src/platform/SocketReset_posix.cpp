// The reset on POSIX: SO_LINGER on a descriptor.
#include "platform/SocketReset.h"

#include <sys/socket.h>

namespace marvex::platform {

bool resetOnClose(std::intptr_t socket)
{
    if (socket < 0)
        return false;
    const linger reset{1, 0};
    return ::setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0;
}

} // namespace marvex::platform
