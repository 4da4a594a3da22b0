// The timing marvex-cli simulate reports, against slaves on 127.0.0.1: a scriptable slave
// that answers after a known delay and one that never answers.
#include "HostileSlave.h"
#include "ImageTestSupport.h"
#include "ModbusTestServer.h"
#include "core/simulate/SimTiming.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Has to stay below the poll time of 60 ms, so that an answer comes before the next request is
// due, and well below the timeout of 200 ms, so that the slow slave never counts as silent.
constexpr int kDelayMs = 40;

// Sets the plant address 10.1.2.d and the poll time of 60 ms, which the period checks and the
// "poll time 60 ms" of the plain report rely on.
Row plantSlave(Row row, int d)
{
    return row.set("IP1", "10").set("IP2", "1").set("IP3", "2").set("IP4", QString::number(d)).set("PollTime", "60");
}

// Two read rows to slave .3, which answers after kDelayMs, and one to .4, which never does.
struct TimedPlant {
    TimedPlant()
        : slow([](const Exchange& e) {
            // The timer delays the answer without blocking, so other requests are served
            // meanwhile. The exchange is captured by copy, since the reference passed in need not
            // last until the timer fires, and the QPointer becomes null if the socket is destroyed
            // first, in which case no reply is tried.
            QTimer::singleShot(kDelayMs, [socket = QPointer<QTcpSocket>(e.socket), e] {
                if (socket)
                    e.reply(e.answer());
            });
        })
    {
        // The timeout of 200 ms is what the plain report shows as "now 200 ms" beside its
        // proposal.
        config.putParGen(parGenXml({{"Profi_NB_IN", "8"}, {"Profi_NB_OUT", "2"}, {"TCP_TimeOut", "200"}}));
        config.putSdo(sdoXml({plantSlave(readRow().set("NPoint", "2"), 3),
                              plantSlave(readRow().set("Type", "Coil Status").set("Address_Profi", "4"), 3),
                              plantSlave(readRow().set("Address_Profi", "6"), 4)},
                             {}));
    }
    // Runs marvex-cli while this process's slaves answer.
    std::pair<QByteArray, QByteArray> simulate(const QStringList& options)
    {
        // The slaves run in this process and need its event loop, so the end of the command is
        // awaited with runUntil rather than with a blocking wait.
        QProcess cli;
        cli.start(QStringLiteral(MARVEX_CLI),
                  QStringList{"--workspace", config.ws.path(), "simulate", "plant", "--seconds", "1.5", "--slave",
                              QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(slow.port()), "--slave",
                              QStringLiteral("10.1.2.4=127.0.0.1:%1").arg(silent.port())}
                      + options);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return one.
        EXPECT_TRUE(cli.waitForStarted(10000));
        EXPECT_TRUE(runUntil([&] { return cli.state() == QProcess::NotRunning; }, 30000));
        return {cli.readAllStandardOutput(), cli.readAllStandardError()};
    }

    ImageConfiguration config;
    HostileSlave slow;
    SilentServer silent;
};

TEST(CliSimulateTiming, ReportsTheTimingOfEachRequestAndSlaveAndTheProposedTimeout)
{
    TimedPlant p;
    const auto [out, err] = p.simulate({"--json"});
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    ASSERT_FALSE(json.isEmpty()) << out.toStdString() << err.toStdString();
    // The keys there were before stay.
    for (const char* key : {"input", "output", "records"})
        EXPECT_TRUE(json.contains(QLatin1String(key))) << key;
    const QJsonArray records = json["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    const char* const figures[] = {"rtt_ms_min", "rtt_ms_median", "rtt_ms_p99", "rtt_ms_max"};
    // Records 0 and 1 are the rows of the slow slave. Each figure has to lie from 39 ms to below
    // 190 ms: the delay less 1 ms of tolerance, plus up to 150 ms for a busy machine.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject timing = records[i].toObject()["timing"].toObject();
        for (const char* key : figures) {
            EXPECT_GE(timing[QLatin1String(key)].toDouble(), kDelayMs - 1) << i << key;
            EXPECT_LT(timing[QLatin1String(key)].toDouble(), kDelayMs + 150) << i << key;
        }
        EXPECT_LE(timing["rtt_ms_min"].toDouble(), timing["rtt_ms_median"].toDouble());
        EXPECT_LE(timing["rtt_ms_p99"].toDouble(), timing["rtt_ms_max"].toDouble());
        // Sent every 60 ms, the answer coming within it.
        EXPECT_GE(timing["period_ms_median"].toDouble(), 59) << i;
        EXPECT_LT(timing["period_ms_median"].toDouble(), 90) << i;
    }
    // Never answered: nothing measured of its round trip.
    const QJsonObject never = records[2].toObject()["timing"].toObject();
    for (const char* key : figures)
        EXPECT_TRUE(never[QLatin1String(key)].isNull()) << key;

    const QJsonArray slaves = json["slaves"].toArray();
    // Three rows but two slaves: rows 1 and 2 share an address, so their figures are combined.
    ASSERT_EQ(slaves.size(), 2);
    const QJsonObject slow = slaves[0].toObject();
    EXPECT_EQ(slow["slave"].toString(), QStringLiteral("127.0.0.1:%1").arg(p.slow.port()));
    EXPECT_EQ(slow["timeouts"].toInt(), 0);
    // The slave's figures cover both of its rows, so their answers are added up. The sum is also
    // what the proposal is worked out from below.
    const int answers = records[0].toObject()["answers"].toInt() + records[1].toObject()["answers"].toInt();
    EXPECT_GE(answers, 30);
    // Two requests every 60 ms for 1.5 s.
    EXPECT_GT(slow["answers_per_s"].toDouble(), 25);
    EXPECT_LT(slow["answers_per_s"].toDouble(), 36);
    EXPECT_GE(slow["rtt_ms_p99"].toDouble(), kDelayMs - 1);
    const QJsonObject dumb = slaves[1].toObject();
    EXPECT_EQ(dumb["slave"].toString(), QStringLiteral("127.0.0.1:%1").arg(p.silent.port()));
    EXPECT_GE(dumb["timeouts"].toInt(), 1);
    // With no answer there is no round trip to report, so the median is null, while the rate is a
    // real 0.
    EXPECT_TRUE(dumb["rtt_ms_median"].isNull());
    EXPECT_EQ(dumb["answers_per_s"].toDouble(), 0);

    // Three times the slow slave's 99th percentile, up to the next 10 ms: 130 ms or a little more.
    const qint64 p99Us = std::llround(slow["rtt_ms_p99"].toDouble() * 1000);
    ASSERT_TRUE(json["proposed_answer_timeout_ms"].isDouble()) << out.toStdString();
    // Worked out again with the program's own function from the reported figures, the 99th
    // percentile turned back into microseconds. For 41.2 ms, three times is 123.6 and the next 10
    // ms is 130; 43.4 ms would give 140.
    EXPECT_EQ(json["proposed_answer_timeout_ms"].toInt(), *proposeAnswerTimeoutMs(answers, p99Us));
    EXPECT_GE(json["proposed_answer_timeout_ms"].toInt(), 130);

    // The plain report: a block of timing lines after the request lines, before the areas.
    const QString text = QString::fromUtf8(p.simulate({}).first);
    const qsizetype heading =
        text.indexOf(QStringLiteral("Timing (round trip min / median / p99 / max, median period)\n"));
    ASSERT_GE(heading, 0) << text.toStdString();
    // Row 3 is the last request line. The timing lines name the row without an address, so this
    // text can only match the line above the heading.
    EXPECT_LT(text.indexOf(QStringLiteral("read list, row 3: 127.0.0.1")), heading);
    EXPECT_GT(text.indexOf(QStringLiteral("Input area")), heading);
    // Two digits before the point ask for at least 10 ms, which rules out a round trip measured
    // without the delay. Row 3 has dashes for its round trip, but its period may be a dash or a
    // number, as requests can go out without being answered. The proposal has to end in 0.
    for (const QString& pattern :
         {QStringLiteral("\nread list, row 1: \\d\\d+\\.\\d\\d / \\d\\d+\\.\\d\\d / \\d+\\.\\d\\d / \\d+\\.\\d\\d ms, "
                         "period \\d\\d\\.\\d\\d ms \\(poll time 60 ms\\)\n"),
          QStringLiteral("\nread list, row 3: - / - / - / - ms, period (-|\\d+\\.\\d\\d) ms \\(poll time 60 ms\\)\n"),
          QStringLiteral("\n127.0.0.1:%1: Answers/s \\d\\d\\.\\d, Timeouts 0, \\d\\d+\\.\\d\\d / ").arg(p.slow.port()),
          QStringLiteral("\n127.0.0.1:%1: Answers/s 0\\.0, Timeouts \\d+, - / - / - / - ms").arg(p.silent.port()),
          QStringLiteral("\nProposed answer timeout: \\d+0 ms \\(now 200 ms\\)\n")})
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << pattern.toStdString() << "\n" << text.toStdString();
}

} // namespace
} // namespace marvex::test
