#pragma once
// Fakes of the system services the update dialogs use: a clock that moves only when paused
// or told, a launcher that records what it would start, a scripted echo.
#include "platform/Clock.h"
#include "platform/EchoClient.h"
#include "platform/ProcessLauncher.h"
#include "core/update/DeviceUpdateServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace marvex::test {

class FakeClock : public platform::Clock {
public:
    std::uint64_t nowMs() override { return now; }
    void pause(std::uint32_t ms) override
    {
        now += ms;
        ++pauses;
    }
    std::uint64_t now = 1000000;
    int pauses = 0;
};

// The tokens a started updater gets: its arguments on POSIX; on Windows the command line
// split at blanks outside double quotes, the quotes taken off (the paths are quoted).
inline std::vector<std::string> startedTokens(const platform::LaunchCommand& command)
{
#ifdef _WIN32
    std::vector<std::string> tokens;
    std::string token;
    bool quoted = false, inToken = false;
    for (const char c : command.commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inToken = true;
        } else if (c == ' ' && !quoted) {
            if (inToken)
                tokens.push_back(token);
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    if (inToken)
        tokens.push_back(token);
    return tokens;
#else
    return command.arguments;
#endif
}

class FakeLauncher : public platform::ProcessLauncher {
public:
    void Start_Program(const platform::LaunchCommand& command) override
    {
        started.push_back(command);
        if (whileRunning)
            whileRunning();
    }
    std::vector<platform::LaunchCommand> started;
    // Runs while the "updater" runs, before Start_Program returns.
    std::function<void()> whileRunning;
};

// Answers from a script: given the attempt number (from 0) and the time at which the
// request goes out, the bytes of the reply (0 for none) or the echo's failure. An unanswered
// attempt takes the whole time-out on the clock, an answered one replyMs, a failed one none.
class ScriptedEcho : public platform::EchoClient {
public:
    using Script = std::function<platform::EchoOutcome(int, std::uint64_t)>;

    ScriptedEcho(FakeClock& clock, Script script)
        : clock_(clock)
        , script_(std::move(script))
    {
    }
    platform::EchoOutcome echo(const std::string& host, const std::string& data, std::uint32_t timeoutMs) override
    {
        hosts.push_back(host);
        this->data = data;
        timeouts.push_back(timeoutMs);
        platform::EchoOutcome bytes = script_(static_cast<int>(hosts.size()) - 1, clock_.now);
        if (!bytes)
            return bytes;
        clock_.now += *bytes > 0 ? replyMs : timeoutMs;
        if (whileWaiting)
            whileWaiting();
        return bytes;
    }
    void setScript(Script script)
    {
        script_ = std::move(script);
        hosts.clear();
        timeouts.clear();
    }
    std::vector<std::string> hosts;
    std::vector<std::uint32_t> timeouts;
    std::string data;
    std::uint32_t replyMs = 3;
    std::function<void()> whileWaiting;

private:
    FakeClock& clock_;
    Script script_;
};

struct FakeServices {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<ScriptedEcho> echo =
        std::make_shared<ScriptedEcho>(*clock, [](int, std::uint64_t) -> std::size_t { return 32; });
    std::vector<int> ports{1, 3, 12};

    DeviceUpdateServices services()
    {
        DeviceUpdateServices s;
        s.clock = clock;
        s.launcher = launcher;
        s.echo = echo;
        s.enumPorts = [this] { return ports; };
        return s;
    }
};

} // namespace marvex::test
