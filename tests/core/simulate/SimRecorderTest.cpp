// The recording of a run to CSV: its columns, its times on the period's grid or per change,
// its bounds and a file that stops taking lines; read back with the project's CSV reader.
#include "PlcTestSupport.h"
#include "SimSignalsTestSupport.h"
#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/SimRecorder.h"
#include "core/simulate/SimSignals.h"
#include "core/tables/Csv.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace marvex::test {
namespace {

// Runs a SimRecorder beside a Simulator that polls a local Modbus slave, then reads the CSV back
// to check it. RecordedPlant builds the chain: the simulator fills its areas from the slave's
// answers, SimSignals decodes them, and the recorder writes the texts as lines and reports its end
// through a signal collected in a list. The on-change test builds the same chain without signals,
// so plain registers become columns. The file must start with a UTF-8 byte order mark and end in
// CRLF, so a line cut off at the end fails whichever test reads it.
std::vector<QStringList> recordsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const auto records = csv::readRecords(bytes, english());
    EXPECT_TRUE(records) << (records ? std::string() : records.error().toStdString());
    std::vector<QStringList> lines;
    // Bytes that cannot be parsed yield an empty list; the callers compare its size with the lines
    // written plus one for the header, so they fail there.
    if (records)
        for (const csv::Record& r : *records)
            lines.push_back(r.fields);
    return lines;
}

QDateTime timeOf(const QString& text)
{
    // Milliseconds and a numeric offset such as +02:00 are required; a time ending in Z or without
    // a zone fails here, although Qt could parse it.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// A bound left out keeps the default of RecordOptions, so a test can tighten one without touching
// the other.
RecordOptions every(int periodMs, qint64 maxBytes = RecordOptions{}.maxBytes, qint64 maxMs = RecordOptions{}.maxMs)
{
    RecordOptions options;
    options.periodMs = periodMs;
    options.maxBytes = maxBytes;
    options.maxMs = maxMs;
    return options;
}

// The plant's signals run against a slave, recorded.
struct RecordedPlant {
    explicit RecordedPlant(int port)
    {
        const Expected<SimSetup, Error> setup = simSetupOf(plant.config.ws.ctx->configuration, english());
        EXPECT_TRUE(setup);
        SimOptions options;
        options.substitutions.push_back(
            *parseSlaveSubstitution(QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(port), english()));
        sim = std::make_unique<Simulator>(*setup, options, english());
        values = std::make_unique<SimSignals>(*simSignalsOf(plant.config.ws.ctx->configuration, *setup, english()),
                                              *sim, english());
    }
    std::unique_ptr<SimRecorder> recorder(RecordOptions options)
    {
        // Recorders of one plant share this path, so a later one replaces the earlier file. The
        // returned recorder works on values and sim and its signal handler captures this, so it
        // must be destroyed before the plant.
        options.path = dir.filePath(QStringLiteral("run.csv"));
        auto r = std::make_unique<SimRecorder>(*values, *sim, options, english());
        QObject::connect(r.get(), &SimRecorder::ended, [this](const QString& text) { ended << text; });
        return r;
    }

    SignalPlant plant;
    QTemporaryDir dir;
    // Declared before values, which is built on it, so that values is destroyed first.
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<SimSignals> values;
    QStringList ended;
};

TEST(SimRecorder, WritesASignalAColumnAndALineAPeriodWhoseTimesRiseByThePeriod)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    RecordedPlant run(server.port());
    run.plant.fill(server);
    auto recorder = run.recorder(every(100));
    // Recording starts before the run does, which guarantees a first line without slave values.
    ASSERT_TRUE(recorder->start());
    run.sim->start();
    ASSERT_TRUE(runUntil([&] { return recorder->lines() >= 8; }));
    recorder->stop();
    run.sim->stop();
    EXPECT_EQ(run.ended, QStringList{english()
                                         .msg(Msg::SimRecordEnded)
                                         .arg(recorder->lines())
                                         .arg(QDir::toNativeSeparators(run.dir.filePath("run.csv")))});

    const std::vector<QStringList> lines = recordsOf(run.dir.filePath(QStringLiteral("run.csv")));
    ASSERT_EQ(qsizetype(lines.size()), recorder->lines() + 1);
    // V0 is the one held value whose header carries a unit, so the loop below starts at 1.
    QStringList header{QStringLiteral("Time"), QStringLiteral("V0 (°C)")};
    for (std::size_t i = 1; i < heldValues().size(); ++i)
        header << QStringLiteral("V%1").arg(i);
    header << "C3"
           << "C4"
           << "Unread"
           << "W_F32"
           << "W_I16"
           << "W_TXT"
           << "W_BIT";
    EXPECT_EQ(lines[0], header);
    const QDateTime first = timeOf(lines[1][0]);
    for (std::size_t n = 1; n < lines.size(); ++n) {
        ASSERT_EQ(lines[n].size(), header.size()) << n;
        EXPECT_EQ(first.msecsTo(timeOf(lines[n][0])), 100 * qint64(n - 1)) << n;
    }
    // The first line lies before the first answer; the last one holds the values.
    EXPECT_EQ(lines[1][1], QString());
    const QStringList& last = lines.back();
    for (std::size_t i = 0; i < heldValues().size(); ++i)
        EXPECT_EQ(last[qsizetype(i) + 1], QString::fromLatin1(heldValues()[i].text)) << i;
    EXPECT_EQ(last.mid(header.indexOf("C3"), 2), (QStringList{"true", "false"}));
    // No request carries this signal, so its column stays empty even after the slave has answered.
    EXPECT_EQ(last[header.indexOf("Unread")], QString());
    EXPECT_EQ(last[header.indexOf("W_F32")], QStringLiteral("0"));

    // A spreadsheet opens it with the same columns: the header whole, every line as wide.
    const Expected<QByteArray, QString> calc = csvAsCalcOpensIt(run.dir.filePath(QStringLiteral("run.csv")));
    ASSERT_TRUE(calc) << calc.error().toStdString();
    const auto opened = csv::readRecords(*calc, english());
    ASSERT_TRUE(opened) << opened.error().toStdString();
    ASSERT_EQ(opened->size(), lines.size());
    EXPECT_EQ((*opened)[0].fields, header);
    for (std::size_t n = 1; n < opened->size(); ++n)
        EXPECT_EQ((*opened)[n].fields.size(), header.size()) << n;
    // Calc reads true as a boolean and exports it as TRUE, hence the upper case.
    EXPECT_EQ(opened->back().fields[header.indexOf("C3")], lines.back()[header.indexOf("C3")].toUpper());
}

TEST(SimRecorder, OnChangeWritesALineWhenARegisterOfARowWithoutSignalsChanges)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    Simulation s({at(readRow().set("Address_Mod", "5").set("NPoint", "2").set("PollTime", "20"), server.port())}, {});
    SimSignals values({}, *s.sim, english());
    QTemporaryDir dir;
    RecordOptions options;
    options.path = dir.filePath(QStringLiteral("run.csv"));
    options.onChange = true;
    SimRecorder recorder(values, *s.sim, options, english());
    ASSERT_TRUE(recorder.start());
    s.sim->start();
    // Line one is written at the start with empty cells, line two when the first answer brings
    // 1005 and 1006.
    ASSERT_TRUE(runUntil([&] { return recorder.lines() == 2; }));
    runFor(200); // answered ten times over, unchanged
    EXPECT_EQ(recorder.lines(), 2);
    // Changing register 6 alone must still give a complete line, with 1005 repeated for register
    // 5.
    server.set("hr", 6, {7});
    ASSERT_TRUE(runUntil([&] { return recorder.lines() == 3; }));
    recorder.stop();
    const std::vector<QStringList> lines = recordsOf(options.path);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0], (QStringList{"Time", "read list, row 1 register 5", "read list, row 1 register 6"}));
    EXPECT_EQ(lines[1].mid(1), (QStringList{"", ""}));
    EXPECT_EQ(lines[2].mid(1), (QStringList{"1005", "1006"}));
    EXPECT_EQ(lines[3].mid(1), (QStringList{"1005", "7"}));
    EXPECT_LE(timeOf(lines[2][0]), timeOf(lines[3][0]));
}

TEST(SimRecorder, StopsAtItsBoundsAndOnAFileThatTakesNoMoreWhileTheRunGoesOn)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    RecordedPlant run(server.port());
    const QString shown = QDir::toNativeSeparators(run.dir.filePath(QStringLiteral("run.csv")));
    run.sim->start();
    {
        auto recorder = run.recorder(every(20, 2000));
        ASSERT_TRUE(recorder->start());
        ASSERT_TRUE(runUntil([&] { return !recorder->recording(); }));
        EXPECT_EQ(run.ended.last(), english().msg(Msg::SimRecordSizeReached).arg(shown).arg(2000));
        // The line that would pass the bound is left out whole, so the file may end below 2000
        // bytes but not above.
        EXPECT_LE(QFileInfo(run.dir.filePath("run.csv")).size(), 2000);
        EXPECT_EQ(qsizetype(recordsOf(run.dir.filePath("run.csv")).size()), recorder->lines() + 1);
    }
    {
        auto recorder = run.recorder(every(20, RecordOptions{}.maxBytes, 150));
        ASSERT_TRUE(recorder->start());
        ASSERT_TRUE(runUntil([&] { return !recorder->recording(); }));
        // The bound is set in milliseconds but reported in seconds: 150 becomes 0.15.
        EXPECT_EQ(run.ended.last(), english().msg(Msg::SimRecordTimeReached).arg(shown).arg(0.15));
        // The grid has 8 points from 0 to 140 ms; asking for 6 leaves some room.
        EXPECT_GE(recorder->lines(), 6);
    }
#ifdef Q_OS_LINUX
    {
        // A file that takes no byte past 3000, as a full disk: the lines before stay whole.
        auto recorder = run.recorder(every(10));
        ASSERT_TRUE(recorder->start());
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error the recorder can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Lowering just the soft limit allows it to be raised again without privileges.
        small.rlim_cur = 3000;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool stopped = runUntil([&] { return !recorder->recording(); });
        // Limit and signal handler apply to the whole process, so both are restored before the
        // assertion, which would leave the test on failure.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        ASSERT_TRUE(stopped);
        // Compared up to the first parenthesis, so the system's own error text does not matter.
        EXPECT_TRUE(run.ended.last().startsWith(english().msg(Msg::SimRecordFailed).arg(shown).section('(', 0, 0)))
            << run.ended.last().toStdString();
        EXPECT_EQ(qsizetype(recordsOf(run.dir.filePath("run.csv")).size()), recorder->lines() + 1);
    }
    // A file that cannot be opened refuses the start.
    RecordOptions denied;
    denied.path = run.dir.filePath(QStringLiteral("no/such/folder/run.csv"));
    SimRecorder none(*run.values, *run.sim, denied, english());
    const Result<> started = none.start();
    ASSERT_FALSE(started);
    // The message is still a template here, so only the text before its first placeholder can be
    // compared.
    EXPECT_TRUE(started.error().startsWith(english().msg(Msg::SimRecordNotOpened).section('%', 0, 0)));
#endif
    // Three recordings have ended by now, one of them on a write error, and none may have stopped
    // the simulator.
    EXPECT_TRUE(run.sim->running());
    run.sim->stop();
}

} // namespace
} // namespace marvex::test
