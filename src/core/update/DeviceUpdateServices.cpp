/*
 * Builds the set of system services for the windows, with one event loop clock shared by the
 * callers' waits and the launcher.
 */
#include "core/update/DeviceUpdateServices.h"

#include "platform/SerialPorts.h"
#include "core/update/EventLoopClock.h"

namespace marvex {

DeviceUpdateServices DeviceUpdateServices::forWindows()
{
    DeviceUpdateServices services;
    auto clock = std::make_shared<EventLoopClock>();
    services.clock = clock;
    // The launcher keeps the clock alive through the shared pointer it captures.
    struct OwningLauncher : platform::SystemLauncher {
        // The base is initialised before the member, so it binds to the clock while c still holds
        // it; the move then keeps that clock alive.
        explicit OwningLauncher(std::shared_ptr<platform::Clock> c)
            : platform::SystemLauncher(*c)
            , clock(std::move(c))
        {
        }
        std::shared_ptr<platform::Clock> clock;
    };
    services.launcher = std::make_shared<OwningLauncher>(clock);
    services.echo = std::make_shared<platform::SystemEchoClient>(processPendingEvents);
    services.enumPorts = platform::EnumPorts;
    return services;
}

} // namespace marvex
