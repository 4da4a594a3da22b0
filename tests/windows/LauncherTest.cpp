// The launcher as a Windows program sees it: it starts the recorder program (a stand-in for
// the updaters) with the command lines that the update dialogs build, and waits by the exit
// code that the system reports.
#include "WindowsTestSupport.h"
#include "platform/ProcessLauncher.h"

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

using namespace marvex;
using namespace marvex::test;

namespace {

// A copy of the recorder under an updater's name, in a folder whose name holds blanks.
struct Updater {
    Updater()
    {
        CreateDirectoryW(folderPath().c_str(), nullptr);
        const bool copied = CopyFileW((programFolder() / L"marvex_recorder.exe").c_str(), program.c_str(), FALSE);
        EXPECT_TRUE(copied) << "the recorder program is not beside the test program";
        SetEnvironmentVariableW(L"MARVEX_RECORD", record.c_str());
        DeleteFileW(record.c_str());
    }
    ~Updater()
    {
        for (const wchar_t* name : {L"MARVEX_RECORD", L"MARVEX_RECORD_EXIT", L"MARVEX_RECORD_SLEEP_MS"})
            SetEnvironmentVariableW(name, nullptr);
    }
    std::filesystem::path folderPath() const { return folder / L"Mar vex updaters"; }

    // What the program wrote about its start: the value of "key=" in its record.
    std::string recorded(const std::string& key) const
    {
        std::istringstream lines(readFile(record));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        return std::string();
    }

    // The recorded command line after the program's own name (quoted or not).
    std::string recordedArguments() const
    {
        const std::string command = recorded("command");
        std::size_t end = 0;
        if (command.starts_with('"'))
            end = command.find('"', 1) + 1;
        else
            end = command.find(' ');
        if (end == std::string::npos || end >= command.size() || command[end] != ' ')
            return "(no arguments in: " + command + ")";
        return command.substr(end + 1);
    }

    TempFolder folder;
    std::filesystem::path program = folderPath() / L"Ser_30418_Update.exe";
    std::filesystem::path record = folder / L"record.txt";
};

platform::LaunchCommand commandFor(const Updater& updater, const std::string& commandLine, bool hidden = false)
{
    const std::u8string program = updater.program.u8string();
    return {std::string(program.begin(), program.end()), {}, commandLine, hidden};
}

// The command lines that the update dialogs build, written by updater_command_lines (the
// program of the rules that the build runs) beside this test program, one a line.
std::vector<std::string> builtCommandLines()
{
    std::istringstream lines(readFile(programFolder() / L"updater-command-lines.txt"));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            all.push_back(line);
    return all;
}

} // namespace

TEST(Launcher, UpdaterCommandLinesArriveExactlyAsBuilt)
{
    const std::vector<std::string> lines = builtCommandLines();
    ASSERT_GE(lines.size(), 4u) << "updater-command-lines.txt is missing beside the test program";
    for (const std::string& line : lines) {
        Updater updater;
        CountingClock clock;
        platform::SystemLauncher launcher(clock, {10, 60000});
        launcher.Start_Program(commandFor(updater, line));
        EXPECT_EQ(updater.recordedArguments(), line);
        EXPECT_EQ(updater.recorded("show"), std::to_string(SW_SHOWNORMAL)) << line;
    }
}

TEST(Launcher, HiddenStartHidesTheWindow)
{
    Updater updater;
    CountingClock clock;
    platform::SystemLauncher launcher(clock, {10, 60000});
    launcher.Start_Program(commandFor(updater, "COM1 FW", true));
    EXPECT_EQ(updater.recordedArguments(), "COM1 FW");
    EXPECT_EQ(updater.recorded("show"), std::to_string(SW_HIDE));
}

TEST(Launcher, MissingProgramReturnsAtOnceWithoutWaiting)
{
    Updater updater;
    CountingClock clock;
    platform::SystemLauncher launcher(clock, {10, 60000});
    platform::LaunchCommand command = commandFor(updater, "x");
    command.program += ".missing.exe";
    const std::uint64_t start = clock.nowMs();
    launcher.Start_Program(command);
    EXPECT_EQ(clock.pauses, 0);
    EXPECT_LT(clock.nowMs() - start, 5000u);
}

TEST(Launcher, EveryExitCodeButStillActiveEndsTheWait)
{
    for (const int code : {0, 1, 3, 255, 258, 260, 1000}) {
        Updater updater;
        SetEnvironmentVariableW(L"MARVEX_RECORD_EXIT", std::to_wstring(code).c_str());
        CountingClock clock;
        platform::SystemLauncher launcher(clock, {10, 60000});
        const std::uint64_t start = clock.nowMs();
        launcher.Start_Program(commandFor(updater, "x"));
        EXPECT_LT(clock.nowMs() - start, 30000u) << code;
        EXPECT_GE(clock.pauses, 1) << code; // the pause after the end
        EXPECT_FALSE(updater.recorded("pid").empty()) << code;
    }
}

TEST(Launcher, ExitCode259IsTakenAsStillRunningUntilTheBound)
{
    // 259 is what the system reports for a process that still runs: a program that ends
    // with it cannot be told from a running one, and the wait lasts to its bound.
    Updater updater;
    SetEnvironmentVariableW(L"MARVEX_RECORD_EXIT", L"259");
    CountingClock clock;
    platform::SystemLauncher launcher(clock, {10, 1500});
    const std::uint64_t start = clock.nowMs();
    launcher.Start_Program(commandFor(updater, "x"));
    const std::uint64_t waited = clock.nowMs() - start;
    EXPECT_GE(waited, 1500u);
    EXPECT_LT(waited, 1500u + 5000u); // the start under Wine takes its time on a busy machine
    EXPECT_FALSE(updater.recorded("pid").empty());
}

TEST(Launcher, ProgramThatOutlastsTheBoundIsLeftRunning)
{
    Updater updater;
    SetEnvironmentVariableW(L"MARVEX_RECORD_SLEEP_MS", L"60000");
    CountingClock clock;
    platform::SystemLauncher launcher(clock, {10, 300});
    const std::uint64_t start = clock.nowMs();
    launcher.Start_Program(commandFor(updater, "x"));
    const std::uint64_t waited = clock.nowMs() - start;
    EXPECT_GE(waited, 300u);
    EXPECT_LT(waited, 300u + 5000u); // not the program's 60 s

    // The record comes once the program has started; the program is still there.
    for (int i = 0; i < 500 && updater.recorded("pid").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const DWORD pid = static_cast<DWORD>(std::stoul(updater.recorded("pid")));
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // Stopped here by the test that started it.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}
