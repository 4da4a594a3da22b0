// Starting a program on POSIX: posix_spawn, then waitpid without blocking. A program that
// outlasts the wait is reaped by a detached thread once it ends, so none stays a zombie.
#include "platform/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace marvex::platform {

namespace {

class PosixProcess : public StartedProcess {
public:
    explicit PosixProcess(pid_t pid)
        : pid_(pid)
    {
    }
    ~PosixProcess() override
    {
        if (!stillRunning())
            return;
        // Still running: leave it running and collect its exit status when it comes.
        const pid_t pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    }

    bool stillRunning() override
    {
        if (ended_)
            return false;
        int status = 0;
        pid_t r;
        do
            r = waitpid(pid_, &status, WNOHANG);
        while (r == -1 && errno == EINTR);
        if (r == 0)
            return true;
        ended_ = true; // reaped now, or no longer our child to wait for
        return false;
    }

private:
    pid_t pid_;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<StartedProcess> startProcess(const LaunchCommand& command)
{
    std::vector<char*> argv;
    argv.reserve(command.arguments.size() + 2);
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& a : command.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child starts with no blocked signals, whatever the caller had blocked.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return nullptr;
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, command.program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        return nullptr;
    return std::make_unique<PosixProcess>(pid);
}

} // namespace marvex::platform
