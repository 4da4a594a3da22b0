// The simulator against slaves that answer badly. Each case states what lands in the input
// area (nothing of a bad answer: its data bytes are EE, a good answer's 03 E8 ...), what the
// record says, whether the connection is opened again, and how soon good answers resume. The
// slave counts the frames it receives, so that a request sent more often than scheduled shows.
#include "HostileSlave.h"
#include "LoopbackSocket.h"
#include "ModbusTestServer.h"
#include "SimulationTestSupport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

constexpr int kPollMs = 50;
constexpr int kTimeoutMs = 300;
constexpr int kReconnectMs = 100;
// What the event loop and the machine may add to a pause before good answers resume.
constexpr int kSlackMs = 700;

// Holding registers 0 to 3 (or from address on) into bytes 0 to 7 (or from position on), every
// 50 ms, answer timeout 300 ms.
Row readRegisters(int port, int address = 0, int position = 0)
{
    return at(readRow()
                  .set("Type", "Holding Register")
                  .set("Address_Mod", QString::number(address))
                  .set("NPoint", "4")
                  .set("Address_Profi", QString::number(position))
                  .set("PollTime", QString::number(kPollMs))
                  .set("MaxError", "0"),
              port);
}

const std::vector<std::pair<QString, QString>> kParGen = {{"TCP_TimeOut", QString::number(kTimeoutMs)}};

QByteArray goodBytes()
{
    return QByteArray::fromHex("03E803E903EA03EB");
}

// The answer PDU to registers 0 to 3 with byte count n and data bytes of EE.
QByteArray registersPdu(int byteCount, int dataBytes)
{
    return QByteArray(1, '\x03') + char(byteCount) + QByteArray(dataBytes, '\xEE');
}

struct BadAnswer {
    const char* name;
    std::function<void(const Exchange&)> answer; // what the slave does with the first request
    const char* error;                           // in the record's last error
    bool reconnects;                             // the connection is closed and opened again
    bool holdsConnection = false;                // later requests on that connection go unanswered
    bool slaveOut = false; // the slave's connection fails or it stops answering: the log tells of the slave
};

void PrintTo(const BadAnswer& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray exceptionFrame(const Exchange& e, int code)
{
    return e.frameOf(QByteArray(1, char(0x83)) + char(code));
}

std::vector<BadAnswer> badAnswers()
{
    const auto malformed = "malformed answer: ";
    std::vector<BadAnswer> cases = {
        {"MbapLength0", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), 0)); }, malformed, true},
        {"MbapLength1", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), 1)); }, malformed, true},
        {"MbapLength2", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), 2)); }, malformed, true},
        {"MbapLength65535", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), 65535)); }, malformed, true},
        {"ProtocolId1", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), -1, 1)); }, malformed, true},
        {"TransactionNeverAsked",
         [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), -1, 0, (e.transaction + 0x1234) & 0xFFFF)); },
         malformed, true},
        {"WrongUnit", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(8, 8), -1, 0, -1, e.unit + 1)); },
         malformed, true},
        {"OtherFunction",
         [](const Exchange& e) { e.reply(e.frameOf(QByteArray(1, '\x04') + char(8) + QByteArray(8, '\xEE'))); },
         malformed, true},
        {"ByteCountLargerThanData", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(10, 8))); }, malformed,
         true},
        {"ByteCountSmallerThanData", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(6, 8))); }, malformed,
         true},
        {"MoreValuesThanAsked", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(10, 10))); }, malformed, true},
        {"FewerValuesThanAsked", [](const Exchange& e) { e.reply(e.frameOf(registersPdu(6, 6))); }, malformed, true},
        {"SameAnswerTwiceInOneSegment", [](const Exchange& e) { e.reply(e.answer() + e.answer()); }, malformed, true},
        {"SameAnswerTwiceInTwoSegments",
         [](const Exchange& e) {
             e.reply(e.answer());
             e.dribble(e.answer(), 0);
         },
         malformed, true},
        // The request times out, which resets the connection under the answer still trickling
        // in; the next request waits behind it on that connection until then.
        {"DribbledSlowerThanTheTimeout", [](const Exchange& e) { e.dribble(e.answer(), 100); },
         "no answer within 300 ms", true, true, true},
        {"ResetInTheMiddleOfAFrame",
         [](const Exchange& e) {
             e.reply(e.answer().left(9));
             e.socket->abort();
         },
         "the connection to 127.0.0.1:", true, false, true},
        // The timeout resets the connection (ATimedOutRequestResetsItsConnection).
        {"NeverAnswers", [](const Exchange&) {}, "no answer within 300 ms", true, false, true},
    };
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x7F}) {
        const QByteArray name = "Exception" + QByteArray::number(code);
        static std::vector<QByteArray> names; // the names outlive the table
        names.push_back(name);
        static std::vector<QByteArray> texts;
        texts.push_back("exception " + QByteArray::number(code, 16).toUpper().rightJustified(2, '0') + ' ');
        cases.push_back({names.back().constData(), [code](const Exchange& e) { e.reply(exceptionFrame(e, code)); },
                         texts.back().constData(), false});
    }
    return cases;
}

class BadFirstAnswer : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(BadFirstAnswer, LandsNothingIsAnErrorOfItsRequestAndGoodAnswersResume)
{
    const BadAnswer& c = GetParam();
    QPointer<QTcpSocket> first;
    HostileSlave slave([&c, &first](const Exchange& e) {
        if (e.index == 0) {
            first = e.socket;
            c.answer(e);
        } else if (!c.holdsConnection || e.socket != first) {
            e.reply(e.answer());
        }
    });
    SimOptions options;
    options.reconnectDelayMs = kReconnectMs;
    Simulation s({readRegisters(slave.port())}, {}, options, kParGen);
    ASSERT_TRUE(s.sim);
    bool landedBad = false;
    QObject::connect(s.sim.get(), &Simulator::answeredAfter, [&] { landedBad |= s.input(0, 8).contains('\xEE'); });
    QElapsedTimer sinceError;
    qint64 resumedAfterMs = -1;
    int connectionsAtResume = 0;
    QObject::connect(s.sim.get(), &Simulator::answeredAfter, [&] {
        if (sinceError.isValid() && resumedAfterMs < 0) {
            resumedAfterMs = sinceError.elapsed();
            connectionsAtResume = slave.connections();
        }
    });
    QString firstError;
    QObject::connect(s.sim.get(), &Simulator::errorLogged, [&](const SimLogEntry& entry) {
        if (!sinceError.isValid()) {
            sinceError.start();
            firstError = s.sim->texts().logText(entry);
        }
    });
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return resumedAfterMs >= 0; }, 5000)) << s.log.join('\n').toStdString();

    EXPECT_FALSE(landedBad);
    EXPECT_EQ(s.input(0, 8).toHex(' '), goodBytes().toHex(' '));
    EXPECT_GE(s.status(0).errors, 1);
    EXPECT_TRUE(firstError.contains(QString::fromLatin1(c.error))) << firstError.toStdString();
    EXPECT_EQ(s.status(0).state, SimState::Answered);
    EXPECT_FALSE(s.status(0).lastError) << "answered again: the error is dropped";
    // A slave that stopped answering or whose connection failed is out, its one request with it:
    // the log's lines are those of the slave; a bad answer is an error of the request's own.
    const QString again = c.slaveOut ? QStringLiteral("slave 127.0.0.1:%1 answers again after ").arg(slave.port())
                                     : QStringLiteral("read list, row 1: answered again after ");
    EXPECT_TRUE(s.log.last().startsWith(again)) << s.log.join('\n').toStdString();
    EXPECT_EQ(s.log.filter(QStringLiteral("slave 127.0.0.1")).size(), c.slaveOut ? 2 : 0)
        << s.log.join('\n').toStdString();
    EXPECT_EQ(connectionsAtResume, c.reconnects ? 2 : 1);
    EXPECT_LE(resumedAfterMs, (c.reconnects ? kReconnectMs : 0) + kPollMs + kSlackMs);
    EXPECT_LE(slave.frames(), 3) << "one sending per request until good answers resume";
    // And one sending per poll time afterwards: the bad answer left no second sending behind.
    const int framesAtResume = slave.frames();
    runFor(500);
    EXPECT_LE(slave.frames() - framesAtResume, 500 / kPollMs + 2);
}

INSTANTIATE_TEST_SUITE_P(Simulator, BadFirstAnswer, ::testing::ValuesIn(badAnswers()),
                         [](const auto& info) { return std::string(info.param.name); });

// A slave on the system's own sockets, which tell a reset from a FIN (Qt's do not). It answers
// every request until the first one for register 10 after its sixth frame, and nothing more on
// that connection from then on; it notes how that connection ends, then tries to send the
// answer of the request it kept (its data bytes EE) there. It answers every request on the
// connections that follow.
class ResetWatchingSlave {
public:
    explicit ResetWatchingSlave(const QElapsedTimer& clock)
        : clock_(clock)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { serve(); });
        poll_.start(2);
    }

    int port() const { return listener_.port(); }
    int connections() const { return int(connections_.size()); }

    qint64 keptAtMs = -1;  // when the request it keeps came
    qint64 endedAtMs = -1; // when that connection ended
    LoopbackSocket::Received::Kind ending = LoopbackSocket::Received::Kind::Nothing;
    bool lateAnswerTaken = false; // the connection still took the late answer after its end
    qint64 reopenedAtMs = -1;     // when the next connection came

private:
    struct Connection {
        LoopbackSocket socket;
        QByteArray stream;
        bool ended = false;
    };

    void serve()
    {
        if (LoopbackSocket accepted = listener_.accept(0); accepted.valid()) {
            if (!connections_.empty() && reopenedAtMs < 0)
                reopenedAtMs = clock_.elapsed();
            connections_.push_back(Connection{std::move(accepted), {}, false});
        }
        for (std::size_t k = 0; k < connections_.size(); ++k)
            read(connections_[k], k == 0);
    }

    void read(Connection& c, bool first)
    {
        while (!c.ended) {
            const LoopbackSocket::Received got = c.socket.receive(0);
            if (got.kind == LoopbackSocket::Received::Kind::Nothing)
                return;
            if (got.kind != LoopbackSocket::Received::Kind::Bytes) {
                c.ended = true;
                if (first) {
                    endedAtMs = clock_.elapsed();
                    ending = got.kind;
                    lateAnswerTaken = c.socket.send(kept_.frameOf(registersPdu(8, 8)).toStdString());
                }
                return;
            }
            c.stream += QByteArray::fromStdString(got.bytes);
            Exchange e;
            while (takeExchange(c.stream, e)) {
                if (first && keptAtMs < 0 && frames_ >= 6 && e.address == 10) {
                    keptAtMs = clock_.elapsed();
                    kept_ = e;
                }
                ++frames_;
                if (!first || keptAtMs < 0)
                    c.socket.send(e.answer().toStdString());
            }
        }
    }

    const QElapsedTimer& clock_;
    LoopbackSocket listener_ = LoopbackSocket::listening();
    std::vector<Connection> connections_;
    Exchange kept_;
    int frames_ = 0;
    QTimer poll_;
};

// A request that times out resets its connection: the slave sees a reset, not a FIN, so that
// nothing the connection still held is delivered; the request on its way with it is cut and
// counts the reset, the one that timed out counts its timeout, and neither counts anything
// twice. The connection is opened again after the pause, and the late answer of the request
// that timed out never lands.
TEST(HostileSlave, ATimedOutRequestResetsItsConnection)
{
    QElapsedTimer clock;
    clock.start();
    ResetWatchingSlave slave(clock);
    ASSERT_GT(slave.port(), 0);
    SimOptions options;
    options.reconnectDelayMs = kReconnectMs;
    Simulation s({readRegisters(slave.port()), readRegisters(slave.port(), 10, 8)}, {}, options, kParGen);
    ASSERT_TRUE(s.sim);
    bool landedBad = false;
    QObject::connect(s.sim.get(), &Simulator::answeredAfter, [&] { landedBad |= s.input(0, 16).contains('\xEE'); });
    s.sim->start();
    ASSERT_TRUE(
        runUntil([&] { return s.status(0).answers > 0 && s.status(1).answers > 0 && slave.endedAtMs >= 0; }, 5000))
        << s.log.join('\n').toStdString();

#ifdef _WIN32
    // Wine tells the reading side of a reset that the stream ended; the late answer refused
    // shows the reset there.
    EXPECT_NE(int(slave.ending), int(LoopbackSocket::Received::Kind::Nothing));
#else
    EXPECT_EQ(int(slave.ending), int(LoopbackSocket::Received::Kind::Reset)) << "2: a FIN";
#endif
    EXPECT_FALSE(slave.lateAnswerTaken) << "after a FIN the connection would still take it";
    EXPECT_GE(slave.endedAtMs - slave.keptAtMs, kTimeoutMs - 50) << "not before the answer timeout";
    EXPECT_LE(slave.endedAtMs - slave.keptAtMs, kTimeoutMs + kSlackMs);

    ASSERT_TRUE(runUntil([&] { return s.status(1).state == SimState::Answered; }, 3000))
        << s.log.join('\n').toStdString();
    EXPECT_EQ(slave.connections(), 2);
    EXPECT_GE(slave.reopenedAtMs - slave.endedAtMs, kReconnectMs - 50) << "after the reconnection pause";
    runFor(300);
    EXPECT_FALSE(landedBad);
    EXPECT_EQ(s.input(8, 8), QByteArray::fromHex("03F203F303F403F5"));
    EXPECT_EQ(s.status(1).errors, 1);
    EXPECT_EQ(s.status(0).errors, 1);
    const QString port = QString::number(slave.port());
    EXPECT_EQ(s.log.filter(QStringLiteral(": no answer")),
              QStringList{QStringLiteral("read list, row 2: no answer within 300 ms")});
    EXPECT_EQ(s.log.filter(QStringLiteral("closed")),
              QStringList{QStringLiteral("read list, row 1: the connection to 127.0.0.1:%1 was closed: reset after a "
                                         "request had no answer within 300 ms")
                              .arg(port)});
    EXPECT_EQ(s.status(0).state, SimState::Answered);
}

// The log follows the errors, not their texts: in a language whose text of an exception names
// neither code nor name, the change from one exception to another is still a line of its own.
TEST(HostileSlave, TheLogFollowsTheErrorsWhateverTheirTexts)
{
    int answers = 0;
    HostileSlave slave([&answers](const Exchange& e) { e.reply(exceptionFrame(e, answers++ < 3 ? 0x07 : 0x0C)); });
    Simulation s({readRegisters(slave.port())}, {}, {}, kParGen);
    ASSERT_TRUE(s.sim);
    MessageTable alike;
    alike.replace(int(Msg::SimException), QStringLiteral("exception"));
    Simulator sim(s.sim->setup(), s.sim->options(), alike);
    QStringList log;
    QObject::connect(&sim, &Simulator::errorLogged,
                     [&](const SimLogEntry& entry) { log << sim.texts().logText(entry); });
    sim.start();
    ASSERT_TRUE(runUntil([&] { return sim.status(0).lastException == 0x0C; }, 3000));
    sim.stop();
    EXPECT_EQ(log, QStringList(2, QStringLiteral("read list, row 1: exception")));
}

// A slave that answers every request twice: each request is still sent once per poll time,
// reads and writes alike.
TEST(HostileSlave, AnAnswerSentTwiceNeverMultipliesTheRequests)
{
    HostileSlave slave([](const Exchange& e) { e.reply(e.answer() + e.answer()); });
    SimOptions options;
    options.allowWrites = true;
    options.reconnectDelayMs = kReconnectMs;
    Simulation s({readRegisters(slave.port())},
                 {at(writeRow()
                         .set("Type", "Holding Register")
                         .set("Address_Mod", "10")
                         .set("NPoint", "2")
                         .set("Address_Profi", "0")
                         .set("PollTime", "100")
                         .set("OnChange", "N"),
                     slave.port())},
                 options, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.sim->awaitingConfirmation(); }));
    s.sim->confirmWrites();
    // Its read-back may have been cut by the doubled answer of the read: its bytes are given.
    s.sim->setOutput(0, QByteArray::fromHex("00010002"));
    runFor(2000);
    s.sim->stop();
    // At most one sending every poll time; every doubled answer costs a reconnection.
    EXPECT_LE(slave.framesOf(3), 2000 / kPollMs + 2);
    EXPECT_LE(slave.framesOf(16), 2000 / 100 + 2);
    EXPECT_GE(slave.framesOf(3), 3);
    EXPECT_GE(slave.framesOf(16), 3);
    EXPECT_GT(s.status(0).answers, 0);
    EXPECT_TRUE(s.log.join('\n').contains(QStringLiteral("read list, row 1: malformed answer: ")))
        << s.log.join('\n').toStdString();
}

// An on-change write whose sending went unanswered may have been carried out or not: it is
// sent again at its next turn, even with the bytes the slave held before, and it is up to date
// only once a sending of its bytes was answered.
TEST(HostileSlave, AnOnChangeWriteLeftUnansweredIsSentAgainWhateverItsBytes)
{
    QList<int> written;
    HostileSlave slave([&written](const Exchange& e) {
        if (e.function == 6) {
            written << ((quint8(e.frame[10]) << 8) | quint8(e.frame[11]));
            if (written.size() == 1)
                return; // the first write goes unanswered
        }
        e.reply(e.answer());
    });
    SimOptions options;
    options.allowWrites = true;
    options.reconnectDelayMs = kReconnectMs;
    Simulation s({},
                 {at(writeRow()
                         .set("Address_Mod", "10")
                         .set("Address_Profi", "0")
                         .set("PollTime", QString::number(kPollMs))
                         .set("OnChange", "Y"),
                     slave.port())},
                 options, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.sim->awaitingConfirmation(); }));
    const QByteArray readBack = s.sim->output().left(2);
    EXPECT_EQ(readBack, QByteArray::fromHex("03F2"));
    s.sim->confirmWrites();
    ASSERT_TRUE(runUntil([&] { return s.status(0).state == SimState::UpToDate; }));
    s.sim->setOutput(0, QByteArray::fromHex("0001"));
    ASSERT_TRUE(runUntil([&] { return written.size() == 1; }));
    // Back to the bytes of the read-back while that write is on its way.
    s.sim->setOutput(0, readBack);
    ASSERT_TRUE(runUntil([&] { return written.size() == 2; }, 3000)) << s.log.join('\n').toStdString();
    EXPECT_EQ(written, (QList<int>{0x0001, 0x03F2}));
    ASSERT_TRUE(runUntil([&] { return s.status(0).state == SimState::UpToDate; }));
    EXPECT_EQ(s.status(0).answers, 1);
    runFor(300);
    EXPECT_EQ(written.size(), 2) << "once answered, unchanged bytes are not sent again";
}

// A slave that goes silent for a while: its request's bytes are stale from its poll time plus
// the answer timeout after the last answer, and live again with the next answer; the log
// tells of the slave, out and back.
TEST(HostileSlave, BytesOfASilentSlaveAreStaleUntilItAnswersAgain)
{
    bool silent = false;
    HostileSlave slave([&silent](const Exchange& e) {
        if (!silent)
            e.reply(e.answer());
    });
    Simulation s({readRegisters(slave.port())}, {}, {}, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(0).answers >= 2; }));
    EXPECT_FALSE(s.sim->stale(0));
    silent = true;
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(runUntil([&] { return s.sim->stale(0); }, 3000));
    EXPECT_GE(quiet.elapsed(), kPollMs + kTimeoutMs - kPollMs) << "not before poll time plus timeout";
    EXPECT_EQ(s.input(0, 8), goodBytes()) << "the last values stay, marked";
    silent = false;
    ASSERT_TRUE(runUntil([&] { return !s.sim->stale(0); }, 3000));
    EXPECT_EQ(s.status(0).state, SimState::Answered);
    EXPECT_TRUE(s.log.last().startsWith(QStringLiteral("slave 127.0.0.1:%1 answers again after ").arg(slave.port())))
        << s.log.last().toStdString();
    s.sim->stop();
    EXPECT_FALSE(s.sim->stale(0)) << "as at the stop";
}

// A slave that goes away (stopped, then started again on its port) or stays connected and
// answers nothing for a while has one line when it goes out, naming the requests it stopped,
// and one when it answers again, however often its requests failed meanwhile; their errors
// are still counted.
TEST(HostileSlave, ASlaveOutAndBackHasOneLineEachForAllItsRequests)
{
    const struct {
        const char* name;
        bool stopped;       // the slave goes away; else it keeps its connections and answers nothing
        const char* reason; // the start of the reason of its outage
    } cases[] = {
        {"stopped", true, "the connection to 127.0.0.1:%1 was closed: "},
        {"silent", false, "no answer within 300 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool silent = false;
        const auto script = [&silent](const Exchange& e) {
            if (!silent)
                e.reply(e.answer());
        };
        auto slave = std::make_unique<HostileSlave>(script);
        const int port = slave->port();
        SimOptions options;
        options.reconnectDelayMs = kReconnectMs;
        Simulation s({readRegisters(port), readRegisters(port, 10, 8)}, {}, options, kParGen);
        ASSERT_TRUE(s.sim);
        std::vector<SimLogEntry> entries;
        QObject::connect(s.sim.get(), &Simulator::errorLogged,
                         [&entries](const SimLogEntry& entry) { entries.push_back(entry); });
        s.sim->start();
        ASSERT_TRUE(runUntil([&] { return s.status(0).answers > 0 && s.status(1).answers > 0; }, 3000));
        if (c.stopped)
            slave.reset();
        else
            silent = true;
        // Long enough for several attempts at the connection, or several answer timeouts.
        runFor(3 * kTimeoutMs + 2 * kReconnectMs);
        const qint64 errors = s.status(0).errors + s.status(1).errors;
        EXPECT_GE(errors, 3) << "each failure is still an error of its request";
        ASSERT_EQ(s.log.size(), 1) << s.log.join('\n').toStdString();
        EXPECT_TRUE(s.log[0].startsWith(QStringLiteral("slave 127.0.0.1:%1 out, 2 requests stopped: ").arg(port)
                                        + QString::fromLatin1(c.reason).arg(port)))
            << s.log[0].toStdString();
        EXPECT_EQ(s.sim->texts().logDetails(entries[0]),
                  (QStringList{"The requests it stopped:", "read list, row 1", "read list, row 2"}));
        if (c.stopped)
            slave = std::make_unique<HostileSlave>(script, port);
        silent = false;
        const qint64 answers = s.status(0).answers + s.status(1).answers;
        ASSERT_TRUE(runUntil(
            [&] {
                return s.status(0).state == SimState::Answered && s.status(1).state == SimState::Answered
                       && s.status(0).answers + s.status(1).answers > answers + 2;
            },
            3000))
            << s.log.join('\n').toStdString();
        ASSERT_EQ(s.log.size(), 2) << s.log.join('\n').toStdString();
        EXPECT_TRUE(s.log[1].startsWith(QStringLiteral("slave 127.0.0.1:%1 answers again after ").arg(port)))
            << s.log[1].toStdString();
        EXPECT_TRUE(s.sim->texts().logDetails(entries[1]).isEmpty());
        EXPECT_FALSE(s.status(0).lastError) << "answered again: the error is dropped";
    }
}

// A request its slave never answers while the slave answers its other requests is an error of
// its own: its lines are those of the request, and the slave is never out.
TEST(HostileSlave, ARequestUnansweredWhileItsSlaveAnswersKeepsItsOwnLines)
{
    HostileSlave slave([](const Exchange& e) {
        if (e.address != 10)
            e.reply(e.answer());
    });
    Simulation s({readRegisters(slave.port()), readRegisters(slave.port(), 10, 8)}, {}, {}, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(1).errors >= 3; }, 5000)) << s.log.join('\n').toStdString();
    EXPECT_GT(s.status(0).answers, 0);
    EXPECT_EQ(s.log.filter(QStringLiteral("read list, row 2: no answer within 300 ms")).size(), 1)
        << s.log.join('\n').toStdString();
    EXPECT_TRUE(s.log.filter(QStringLiteral("slave ")).isEmpty()) << s.log.join('\n').toStdString();
}

// A frame split over several segments within the timeout is one good answer.
TEST(HostileSlave, AFrameSplitOverSegmentsIsOneAnswer)
{
    HostileSlave slave([](const Exchange& e) { e.dribble(e.answer(), 10); });
    Simulation s({readRegisters(slave.port())}, {}, {}, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(0).answers >= 3; }, 5000));
    EXPECT_EQ(s.status(0).errors, 0) << s.lastError(0).toStdString();
    EXPECT_EQ(s.input(0, 8), goodBytes());
    EXPECT_EQ(slave.connections(), 1);
}

// Megabytes of bytes nobody asked for, sent on accepting: the connection is dropped at the
// first frame header and good answers resume on the next one.
TEST(HostileSlave, AFloodOfUnaskedBytesIsCutAtTheFirstFrame)
{
    HostileSlave slave;
    slave.onAccept([&slave](QTcpSocket* socket) {
        if (slave.connections() == 1)
            socket->write(QByteArray(4 << 20, '\xEE'));
    });
    SimOptions options;
    options.reconnectDelayMs = kReconnectMs;
    Simulation s({readRegisters(slave.port())}, {}, options, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(0).answers >= 1; }, 5000)) << s.log.join('\n').toStdString();
    EXPECT_EQ(s.input(0, 8), goodBytes());
    EXPECT_EQ(slave.connections(), 2);
    EXPECT_GE(s.status(0).errors, 1);
    EXPECT_TRUE(s.log.join('\n').contains(QStringLiteral("malformed answer: protocol id 61166")))
        << s.log.join('\n').toStdString();
}

// A slave that closes every connection right after accepting it: each attempt is an error,
// the next one waits for the reconnection pause, and answers come once it accepts again.
TEST(HostileSlave, ASlaveThatClosesOnAcceptIsTriedAgainAfterThePause)
{
    HostileSlave slave;
    bool closing = true;
    slave.onAccept([&closing](QTcpSocket* socket) {
        if (closing)
            socket->abort();
    });
    SimOptions options;
    options.reconnectDelayMs = 200;
    Simulation s({readRegisters(slave.port())}, {}, options, kParGen);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    runFor(1000);
    EXPECT_GE(slave.connections(), 2);
    EXPECT_LE(slave.connections(), 6) << "one attempt per reconnection pause";
    EXPECT_EQ(s.status(0).state, SimState::Error);
    EXPECT_GE(s.status(0).errors, 2);
    EXPECT_EQ(s.status(0).answers, 0);
    closing = false;
    ASSERT_TRUE(runUntil([&] { return s.status(0).answers >= 1; }, 2000));
    EXPECT_EQ(s.input(0, 8), goodBytes());
}

// 100 rows to one slave, the answers of each burst sent back in the reverse order of the
// requests: every answer lands in its own row's bytes.
TEST(HostileSlave, AnswersOutOfOrderLandInTheirOwnRows)
{
    HostileSlave slave;
    std::vector<Exchange> held;
    slave.setScript([&held](const Exchange& e) {
        held.push_back(e);
        if (held.size() == 10) {
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                it->reply(it->answer());
            held.clear();
        }
    });
    std::vector<Row> rows;
    rows.reserve(100);
    for (int k = 0; k < 100; ++k)
        rows.push_back(at(readRow()
                              .set("Type", "Holding Register")
                              .set("Address_Mod", QString::number(k))
                              .set("NPoint", "1")
                              .set("Address_Profi", QString::number(2 * k))
                              .set("PollTime", "1000")
                              .set("MaxError", "0"),
                          slave.port()));
    Simulation s(rows, {}, {}, {{"TCP_TimeOut", "2000"}});
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.allAnswered(); }, 5000)) << s.log.join('\n').toStdString();
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(s.input(2 * k, 2), QByteArray::fromHex(QByteArray::number(1000 + k, 16).rightJustified(4, '0'))) << k;
        EXPECT_EQ(s.status(k).errors, 0) << k;
    }
    EXPECT_EQ(slave.connections(), 1);
}

} // namespace
} // namespace marvex::test
