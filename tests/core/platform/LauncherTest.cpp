// The launcher with real programs: shell scripts written into a temporary folder.
#include "CountingClock.h"
#include "TestSupport.h"
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace marvex;
using namespace marvex::test;

namespace {

// Starts real shell scripts through SystemLauncher and checks when Start_Program returns and what
// becomes of the process. Each script is written into a temporary folder and leaves a file there,
// its arguments or its process id, which the test reads back. CountingClock shows how often the
// launcher paused, and /proc shows whether the process runs, is a zombie or is gone.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    QString path = dir.filePath(name);
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

bool processExists(long pid)
{
    // A zombie keeps its /proc entry until its parent waits for it, so this is true for one as
    // well.
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

char processState(long pid)
{
    // /proc/PID/stat: "pid (name) S ..."
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name may itself hold a parenthesis, so the last one ends it. In "42 (sleep) S 1" it is
    // at index 9 and the state at 11.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
}

} // namespace

TEST(Launcher, MissingProgramReturnsAtOnceWithoutWaiting)
{
    CountingClock clock;
    platform::SystemLauncher launcher(clock);
    launcher.Start_Program({"/nonexistent/folder/Ser_30418_Update.exe", {"x"}, "", false});
    EXPECT_EQ(clock.pauses, 0);
}

TEST(Launcher, ProgramThatEndsAtOnceGetsItsArgumentsAsGiven)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    const QString script =
        writeScript(dir, QStringLiteral("updater with blank.sh"),
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    CountingClock clock;
    // A generous bound: the call must end because the program ended, long before it.
    platform::SystemLauncher launcher(clock, {10, 60000});
    const std::uint64_t start = clock.nowMs();
    launcher.Start_Program({script.toStdString(), {"\\\\.\\COM3", "two words", "\"quoted\"", "/a b/bin/"}, "", false});
    EXPECT_LT(clock.nowMs() - start, 60000u);
    EXPECT_GE(clock.pauses, 1); // the pause after the end
    EXPECT_EQ(readFile(out), QByteArray("\\\\.\\COM3\ntwo words\n\"quoted\"\n/a b/bin/\n"));
}

TEST(Launcher, ProgramThatOutlastsTheBoundRunsOnAndIsReapedWhenItEnds)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // exec keeps the process id that echo wrote, so the signal sent below reaches sleep itself.
    const QString script = writeScript(dir, QStringLiteral("slow.sh"), "echo $$ > \"$1\"\nexec sleep 30\n");
    CountingClock clock;
    platform::SystemLauncher launcher(clock, {10, 200});
    launcher.Start_Program({script.toStdString(), {pidFile.toStdString()}, "", false});
    EXPECT_GE(clock.pauses, 5);

    // The launcher may return before the script has written its id; this waits up to 500 times 10
    // ms.
    for (int i = 0; i < 500 && QFileInfo(pidFile).size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long pid = readFile(pidFile).trimmed().toLong();
    // Text that is no number gives 0, and kill with 0 would signal the test's own process group.
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(processExists(pid));
    EXPECT_NE(processState(pid), 'Z');

    // Once it ends (stopped here by the test that started it), nothing is left behind.
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    for (int i = 0; i < 500 && processExists(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(processExists(pid)) << "left as a zombie";
}
