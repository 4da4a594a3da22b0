// A stand-in for the updater programs: writes how it was started into the file that the
// environment variable MARVEX_RECORD names (UTF-8 lines "command=...", "show=N", "pid=N"),
// then waits MARVEX_RECORD_SLEEP_MS milliseconds and ends with the exit code
// MARVEX_RECORD_EXIT (0 when unset). The record is written to a temporary name and renamed,
// so a reader never sees half of it.
#include "platform/WinText_win32.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring environment(const wchar_t* name)
{
    wchar_t value[32768];
    const DWORD n = GetEnvironmentVariableW(name, value, 32768);
    return n > 0 && n < 32768 ? std::wstring(value, n) : std::wstring();
}

bool writeRecord(const std::wstring& path, const std::string& text)
{
    const std::wstring temporary = path + L".part";
    HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    return ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int wmain()
{
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;

    const std::wstring record = environment(L"MARVEX_RECORD");
    if (!record.empty()) {
        const std::string text = "command=" + marvex::platform::fromWide(GetCommandLineW()) + "\nshow="
                                 + std::to_string(show) + "\npid=" + std::to_string(GetCurrentProcessId()) + "\n";
        if (!writeRecord(record, text))
            return 90;
    }
    const std::wstring sleepMs = environment(L"MARVEX_RECORD_SLEEP_MS");
    if (!sleepMs.empty())
        Sleep(static_cast<DWORD>(std::wcstoul(sleepMs.c_str(), nullptr, 10)));
    const std::wstring exitCode = environment(L"MARVEX_RECORD_EXIT");
    return exitCode.empty() ? 0 : static_cast<int>(std::wcstoul(exitCode.c_str(), nullptr, 10));
}
