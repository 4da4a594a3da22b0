/*
 * Blocks the caller in a polling loop that owns the process object and releases it on return.
 */
#include "platform/ProcessLauncher.h"

namespace marvex::platform {

void SystemLauncher::Start_Program(const LaunchCommand& command)
{
    const std::unique_ptr<StartedProcess> process = startProcess(command);
    if (!process)
        return;
    const std::uint64_t start = clock_.nowMs();
    for (;;) {
        if (!process->stillRunning()) {
            clock_.pause(bounds_.pollMs);
            return;
        }
        // Checked after the state, so even a limitMs of 0 polls once before giving up.
        if (clock_.nowMs() - start >= bounds_.limitMs)
            return; // the program runs on; it is not stopped
        clock_.pause(bounds_.pollMs);
    }
}

} // namespace marvex::platform
