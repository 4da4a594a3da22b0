// A writer killed at random moments: the file it rewrites is always one of its two contents
// whole, and the next write leaves no temporary behind. Each round has marvex_atomic_writer
// (tests/support/writer) start a process that rewrites the file for ever, kills that process
// with SIGKILL after a random delay, checks the file, then writes once more and checks the
// folder.
//
// MARVEX_KILL_SOAK=N runs N rounds instead of the suite's 300, for a longer soak;
// MARVEX_KILL_SEED=S repeats the rounds of a seed that a failure printed.
#include "TestSupport.h"
#include "foundation/Files.h"
#include "writer/AtomicWriterContent.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace marvex::test {
namespace {

unsigned environmentNumber(const char* name, unsigned fallback)
{
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// The next line the writer prints, without its line end; empty when none comes within 10 s.
QByteArray nextLine(QProcess& writer)
{
    while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(10000))
            return {};
    }
    return writer.readLine().trimmed();
}

TEST(AtomicWriteKill, TheFileIsAlwaysOldOrNewAndNoTemporaryOutlivesTheNextWrite)
{
    const unsigned rounds = environmentNumber("MARVEX_KILL_SOAK", 300);
    const unsigned seed = environmentNumber("MARVEX_KILL_SEED", std::random_device{}());
    SCOPED_TRACE(testing::Message() << "MARVEX_KILL_SEED=" << seed);
    std::mt19937 random(seed);
    // A write of 256 KiB takes a fraction of a millisecond: the kill lands anywhere in the
    // first few dozen writes.
    std::uniform_int_distribution<int> delayUs(0, 4000);

    const QByteArray contents[2] = {atomicWriterContent(0), atomicWriterContent(1)};
    // In memory where the system has such a folder: a kill leaves what the file system holds,
    // flushed to the disk or not, and the disk's flushes would only slow the rounds down.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/marvex-kill-XXXXXX"));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bank.bin"));
    ASSERT_TRUE(writeFileAtomically(path, contents[0]));

    QProcess writer;
    writer.start(QStringLiteral(MARVEX_ATOMIC_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted(10000));
    for (unsigned round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        writer.write("w");
        const int pid = nextLine(writer).toInt();
        ASSERT_GT(pid, 0) << writer.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL); // no clean-up of any kind runs
        ASSERT_EQ(nextLine(writer), "ended 9") << writer.readAllStandardError().toStdString();

        const QByteArray now = readFile(path);
        ASSERT_TRUE(now == contents[0] || now == contents[1]) << now.size() << " bytes, neither content whole";

        ASSERT_TRUE(writeFileAtomically(path, contents[round % 2]));
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(left, QStringList{QStringLiteral("bank.bin")});
    }
    writer.closeWriteChannel();
    EXPECT_TRUE(writer.waitForFinished(10000));
}

} // namespace
} // namespace marvex::test
