#pragma once
// Starting an external program (the updaters) and waiting for it: the program is started
// with its command line, its state is polled every pollMs, and the wait ends when it has
// ended or after limitMs. The program is never stopped and nothing is reported.
//
// Only the standard library here: the Windows implementation includes this header too.
#include "platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace marvex::platform {

// What to start. Texts are UTF-8.
struct LaunchCommand {
    std::string program;                // full path of the program
    std::vector<std::string> arguments; // POSIX: each one argument, exactly as given
    std::string commandLine;            // Windows: the whole command line after the program
    bool hidden = false;                // Windows: start with the window hidden (tipo not 0)
};

// A program that was started; asked without blocking whether it still runs.
class StartedProcess {
public:
    virtual ~StartedProcess() = default;
    virtual bool stillRunning() = 0;
};

// Starts the program; nullptr when it cannot be started. Implemented once per platform.
std::unique_ptr<StartedProcess> startProcess(const LaunchCommand& command);

struct LaunchBounds {
    std::uint32_t pollMs = 10;
    std::uint32_t limitMs = 150000;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program and returns when it has ended or the wait gives up; no result.
    virtual void Start_Program(const LaunchCommand& command) = 0;
};

// The launcher on the real system, with the clock (and its pause) and bounds it is given.
class SystemLauncher : public ProcessLauncher {
public:
    explicit SystemLauncher(Clock& clock, LaunchBounds bounds = {})
        : clock_(clock)
        , bounds_(bounds)
    {
    }
    void Start_Program(const LaunchCommand& command) override;

private:
    Clock& clock_;
    LaunchBounds bounds_;
};

} // namespace marvex::platform
