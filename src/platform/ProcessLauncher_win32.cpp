// Starting a program on Windows: the shell starts it with the one command line; its exit
// code tells whether it still runs (259, STILL_ACTIVE, while it does).
#include "platform/ProcessLauncher.h"
#include "platform/WinText_win32.h"

#include <shellapi.h>
#include <windows.h>

namespace marvex::platform {

namespace {

constexpr DWORD kStillRunning = 259;

class WinProcess : public StartedProcess {
public:
    explicit WinProcess(HANDLE process)
        : process_(process)
    {
    }
    ~WinProcess() override { CloseHandle(process_); }
    WinProcess(const WinProcess&) = delete;
    WinProcess& operator=(const WinProcess&) = delete;

    bool stillRunning() override
    {
        DWORD code = 0;
        if (!GetExitCodeProcess(process_, &code))
            return false;
        return code == kStillRunning;
    }

private:
    HANDLE process_;
};

} // namespace

std::unique_ptr<StartedProcess> startProcess(const LaunchCommand& command)
{
    const std::wstring file = toWide(command.program);
    const std::wstring parameters = toWide(command.commandLine);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = nullptr;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = command.hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr)
        return nullptr;
    return std::make_unique<WinProcess>(info.hProcess);
}

} // namespace marvex::platform
