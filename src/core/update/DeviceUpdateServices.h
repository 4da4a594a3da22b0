#pragma once
// What the update dialogs use of the system: the clock of their waits, the launcher of the
// updaters, the echo of the ping and the list of serial ports. Tests hand in fakes.
#include "platform/Clock.h"
#include "platform/EchoClient.h"
#include "platform/ProcessLauncher.h"

#include <functional>
#include <memory>
#include <vector>

namespace marvex {

struct DeviceUpdateServices {
    std::shared_ptr<platform::Clock> clock;
    std::shared_ptr<platform::ProcessLauncher> launcher;
    std::shared_ptr<platform::EchoClient> echo;
    std::function<std::vector<int>()> enumPorts;

    // The real ones, for windows: waits that keep the event loop running.
    static DeviceUpdateServices forWindows();
};

} // namespace marvex
