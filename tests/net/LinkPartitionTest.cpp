// The simulator across a real faulty link: marvex-cli simulate with writes on, in a network
// namespace of its own, against a slave in another that records every frame per connection
// with its arrival time (tests/support/recording_slave.py). The link is cut both ways for
// 10 s while the writes run, then restored: no frame of a connection of before the cut may
// arrive afterwards (the frames the system still held when their requests timed out are
// dropped with the reset of their connection), the writes resume on a new connection within
// the reconnection pause plus a connection attempt plus the poll time, and no write arrives
// twice. Needs root, ip and nft (skipped with the reason otherwise); about 20 s.
#include "ImageTestSupport.h"
#include "NetworkNamespaces.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace marvex::test {
namespace {

constexpr int kPollMs = 200;
constexpr int kTimeoutMs = 500;
constexpr int kReconnectMs = 1000; // the simulator's reconnection pause
constexpr int kBeforeCutMs = 3000;
constexpr int kCutMs = 10000;
constexpr int kAfterLiftMs = 6000;
// What a loaded machine may add to the bound (process scheduling, the nft command itself).
constexpr int kSlackMs = 1000;

// Seconds of CLOCK_MONOTONIC, the clock of the slave's log.
double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void pause(int ms)
{
    QThread::msleep(ulong(ms));
}

bool isWrite(int function)
{
    return function == 5 || function == 6 || function == 15 || function == 16;
}

struct Frame {
    int conn = 0;
    double t = 0;
    int function = 0;
    int address = 0;
    int transaction = 0;
};

struct SlaveLog {
    std::map<int, double> opened; // connection: when it was accepted
    std::vector<Frame> frames;    // in the order they arrived
};

SlaveLog readSlaveLog(const QString& path)
{
    SlaveLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString event = o["event"].toString();
        if (event == "open")
            log.opened[o["conn"].toInt()] = o["t"].toDouble();
        else if (event == "frame")
            log.frames.push_back(Frame{o["conn"].toInt(), o["t"].toDouble(), o["function"].toInt(),
                                       o["address"].toInt(), o["transaction"].toInt()});
    }
    return log;
}

std::string describe(const std::vector<Frame>& frames, double from)
{
    std::ostringstream text;
    for (const Frame& f : frames)
        text << "\n  connection " << f.conn << ", +" << (f.t - from) << " s: function " << f.function << " address "
             << f.address << " transaction " << f.transaction;
    return text.str();
}

// A row to the slave in its namespace, polled every kPollMs and never marked failed.
Row toSlave(Row row)
{
    return row.set("IP1", "10")
        .set("IP2", "213")
        .set("IP3", "0")
        .set("IP4", "2")
        .set("Port", "502")
        .set("PollTime", QString::number(kPollMs))
        .set("MaxError", "0");
}

TEST(LinkPartition, NoFrameArrivesLateAndTheWritesResumeOnANewConnection)
{
    LinkedNamespaces link;
    if (!link.unavailable().isEmpty())
        GTEST_SKIP() << link.unavailable().toStdString();

    ImageConfiguration config;
    config.putParGen(
        parGenXml({{"TCP_TimeOut", QString::number(kTimeoutMs)}, {"Profi_NB_IN", "8"}, {"Profi_NB_OUT", "8"}}));
    config.putSdo(sdoXml({toSlave(readRow().set("Address_Mod", "0").set("NPoint", "2"))},
                         {toSlave(writeRow().set("Address_Mod", "100").set("NPoint", "2").set("Address_Profi", "0")),
                          toSlave(writeRow().set("Address_Mod", "200").set("Address_Profi", "4"))}));
    QTemporaryDir logs;
    const QString framesLog = logs.filePath(QStringLiteral("frames.jsonl"));

    QProcess slave;
    const QStringList slaveCommand =
        link.inSlave(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(MARVEX_TEST_DATA "/support/recording_slave.py"),
                      QString::fromLatin1(LinkedNamespaces::kSlaveAddress), QStringLiteral("502"), framesLog});
    slave.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    slave.start(slaveCommand.first(), slaveCommand.mid(1));
    ASSERT_TRUE(slave.waitForReadyRead(20000) && slave.readLine().trimmed() == "ready") << "the slave did not start";

    const int runMs = kBeforeCutMs + kCutMs + kAfterLiftMs;
    QProcess simulator;
    const QStringList simulate = link.inSimulator(
        QStringLiteral(MARVEX_CLI), {"--workspace", config.ws.path(), "simulate", "plant", "--allow-writes", "--json",
                                     "--seconds", QString::number(runMs / 1000.0), "--out", "0=0102030405060708"});
    const double started = now();
    simulator.start(simulate.first(), simulate.mid(1));
    ASSERT_TRUE(simulator.waitForStarted(10000));

    pause(kBeforeCutMs);
    ASSERT_EQ(link.cut().toStdString(), "");
    const double cutAt = now();
    pause(kCutMs);
    const double liftAt = now();
    ASSERT_EQ(link.lift().toStdString(), "");

    ASSERT_TRUE(simulator.waitForFinished(runMs + 30000));
    const QByteArray err = simulator.readAllStandardError();
    EXPECT_EQ(simulator.exitCode(), 0) << err.toStdString();
    slave.kill();
    slave.waitForFinished(5000);
    const SlaveLog log = readSlaveLog(framesLog);
    const double endedAt = now();

    std::vector<Frame> writes;
    std::copy_if(log.frames.begin(), log.frames.end(), std::back_inserter(writes),
                 [](const Frame& f) { return isWrite(f.function); });
    ASSERT_GE(std::count_if(writes.begin(), writes.end(), [&](const Frame& f) { return f.t < cutAt; }), 4)
        << "writes ran before the cut" << describe(log.frames, started);

    // Nothing of a connection of before the lift (none could be made during the cut) arrives
    // after it.
    std::vector<Frame> late;
    std::copy_if(log.frames.begin(), log.frames.end(), std::back_inserter(late), [&](const Frame& f) {
        const auto opened = log.opened.find(f.conn);
        return f.t > liftAt && (opened == log.opened.end() || opened->second < liftAt);
    });
    EXPECT_TRUE(late.empty()) << "frames of a connection of before the cut arrived after it was lifted:"
                              << describe(late, liftAt);

    // The writes resume on a new connection within the reconnection pause, a connection attempt
    // cut short by the link (the answer timeout) and the poll time.
    const auto firstAfter = std::find_if(writes.begin(), writes.end(), [&](const Frame& f) { return f.t > liftAt; });
    ASSERT_NE(firstAfter, writes.end()) << "no write after the cut was lifted";
    EXPECT_LE(firstAfter->t - liftAt, (kReconnectMs + kTimeoutMs + kPollMs + kSlackMs) / 1000.0)
        << "the first write after the lift:" << describe({*firstAfter}, liftAt);

    // Each write request's frames arrive one per scheduled sending: at least half a poll time
    // apart (a frame held back and delivered late would come right before or after another),
    // and no more of them after the lift than the poll time allows.
    const QJsonArray records = QJsonDocument::fromJson(simulator.readAllStandardOutput()).object()["records"].toArray();
    int writeRecords = 0;
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        if (record["list"].toString() != QStringLiteral("write"))
            continue;
        ++writeRecords;
        const int address = record["address"].toInt();
        std::vector<Frame> own;
        std::copy_if(writes.begin(), writes.end(), std::back_inserter(own),
                     [&](const Frame& f) { return f.address == address; });
        std::vector<Frame> close;
        for (std::size_t k = 1; k < own.size(); ++k) {
            if (own[k].t - own[k - 1].t < kPollMs / 2000.0)
                close.insert(close.end(), {own[k - 1], own[k]});
        }
        EXPECT_TRUE(close.empty()) << "writes to address " << address
                                   << " less than half a poll time apart:" << describe(close, liftAt);
        const auto afterLift = std::count_if(own.begin(), own.end(), [&](const Frame& f) { return f.t > liftAt; });
        EXPECT_LE(afterLift, (endedAt - liftAt) * 1000 / kPollMs + 2) << "address " << address;
        // Every answered sending was received once; none was received without being sent.
        EXPECT_GE(qint64(own.size()), record["answers"].toInteger()) << "address " << address;
        EXPECT_LE(qint64(own.size()), record["answers"].toInteger() + record["errors"].toInteger())
            << "address " << address;
    }
    EXPECT_EQ(writeRecords, 2) << err.toStdString();
}

} // namespace
} // namespace marvex::test
