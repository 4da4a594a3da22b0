// marvex-cli simulate end to end, against slaves on 127.0.0.1 (pymodbus, silent servers, a
// scriptable slave) reached through address substitution.
#include "HexTexts.h"
#include "HostileSlave.h"
#include "ImageTestSupport.h"
#include "ModbusTestServer.h"
#include "SimSignalsTestSupport.h"
#include "core/tables/Csv.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/HexBytes.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// What marvex-cli simulate prints on stderr: the lines of the error log as they come, each after
// its time (what a line gives on demand indented under it, joined to it here), and the rest.
struct Stderr {
    // Each entry is one log line without its time. For "12:00:00.123  slave out" followed by "
    // read list, row 1" it holds "slave out\nread list, row 1", so the number of entries is the
    // number of logged events, not of printed lines.
    QStringList log;
    // Every line kept here ends with a newline, even if the last one of the output had none, so
    // the tests can compare it with whole texts.
    QString rest;
};

// Sorts the lines by three tests in turn: a time at the start opens a log entry, four spaces
// continue the latest entry, and what is left goes to rest. An indented line that comes before any
// log entry has nothing to join and goes to rest too.
Stderr stderrOf(const QByteArray& err)
{
    // Anchored at the start, so that a time further along in a message does not turn it into a log
    // line. The two spaces after the milliseconds belong to the match and are cut off with it.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
    Stderr parts;
    QStringList lines = QString::fromUtf8(err).split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one empty string too many, which would put a blank
    // line at the end of rest and break the exact comparisons. Empty output is one empty string
    // after the split, so both parts stay empty.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = time.match(line); m.hasMatch())
            parts.log << line.mid(m.capturedLength());
        else if (line.startsWith(QStringLiteral("    ")) && !parts.log.isEmpty())
            parts.log.last() += QLatin1Char('\n') + line.trimmed();
        else
            parts.rest += line + QLatin1Char('\n');
    }
    return parts;
}

Row plant(Row row)
{
    return row.set("IP1", "10")
        .set("IP2", "1")
        .set("IP3", "2")
        .set("IP4", "3")
        .set("Port", "502")
        .set("PollTime", "50");
}

// A configuration of two read rows (the second one's address is outside the slave's table
// unless badAddress is false) and a write row.
struct CliPlant {
    explicit CliPlant(bool badAddress)
    {
        // The input area gets 8 bytes and the output area 4. The read rows fill bytes 0 to 3 and
        // byte 4, the write row takes bytes 0 and 1, and the remaining bytes let the tests see
        // that nothing else is touched.
        config.putParGen(parGenXml({{"Profi_NB_IN", "8"}, {"Profi_NB_OUT", "4"}}));
        config.putSdo(sdoXml({plant(readRow().set("Address_Mod", "0").set("NPoint", "2")),
                              plant(readRow()
                                        .set("Type", "Coil Status")
                                        .set("Address_Mod", badAddress ? "500" : "0")
                                        .set("NPoint", "4")
                                        .set("Address_Profi", "4"))},
                             {plant(writeRow().set("Address_Mod", "80").set("Address_Profi", "0"))}));
        // Taken after both files are written, since these bytes are what expectUnchanged compares
        // with. A test that puts another file later makes them out of date.
        parGen = readFile(config.ws.ctx->configuration.parGenPath());
        sdo = readFile(config.ws.ctx->configuration.sdoPath());
    }
    // The options follow the command and the configuration's name, so each test passes only what
    // differs in its run.
    CliResult simulate(const QStringList& options) const
    {
        return runCli(config.ws.path(), QStringList{"simulate", "plant"} + options);
    }
    // The configuration files are never changed, and no image is written.
    void expectUnchanged() const
    {
        EXPECT_EQ(readFile(config.ws.ctx->configuration.parGenPath()), parGen);
        EXPECT_EQ(readFile(config.ws.ctx->configuration.sdoPath()), sdo);
        EXPECT_FALSE(QFile::exists(config.bankPath()));
    }

    ImageConfiguration config;
    QByteArray parGen;
    QByteArray sdo;
};

TEST(CliSimulate, PrintsTheAreasAndRecordsAsJsonAndWritesWithAllowWrites)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const CliPlant p(false);
    // The two --out options add up: the first sets bytes 0 and 1, the second byte 3, and byte 2 is
    // left alone. The plant address is given without a port here; the next test gives it with
    // :502, and both must reach the row's slave.
    const CliResult r = p.simulate({"--seconds", "1.5", "--json", "--allow-writes", "--out", "0=abcd", "--out", "3=07",
                                    "--slave", QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(server.port())});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The write target is read before the first write; --out then puts its bytes over it.
    EXPECT_EQ(r.err, QByteArray("Before the first write, the values of 1 write request were read from 1 slave "
                                "into the output area.\n"));
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    // When the run began, to the millisecond in UTC, and how long it ran.
    const QDateTime started = QDateTime::fromString(json["started"].toString(), Qt::ISODateWithMs);
    // A text without a zone would be parsed as local time, so the check of the time spec fails
    // unless the text itself says UTC.
    EXPECT_TRUE(started.isValid() && started.timeSpec() == Qt::UTC) << json["started"].toString().toStdString();
    // Compared with the time after the command has ended, so the difference includes the run
    // itself as well as the start of the process.
    EXPECT_LE(std::abs(started.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_GE(json["seconds"].toDouble(), 1.5);
    EXPECT_LT(json["seconds"].toDouble(), 30);
    // Registers 0 and 1 hold 1000 and 1001, which are 03e8 and 03e9. The four coils make the byte
    // 09, binary 1001, so the first and the fourth are on. No row fills the last three bytes.
    EXPECT_EQ(json["input"].toString(), QStringLiteral("03e803e909000000"));
    // abcd from the first --out, then byte 2 still at 00, then 07 from the second. Byte 3 belongs
    // to no write row, yet it shows in the area.
    EXPECT_EQ(json["output"].toString(), QStringLiteral("abcd0007"));
    const QJsonArray records = json["records"].toArray();
    // The two read rows come first and the write row after them, so index 1 is row 2 of the read
    // list and index 2 is row 1 of the write list.
    ASSERT_EQ(records.size(), 3);
    const QJsonObject coils = records[1].toObject();
    EXPECT_EQ(coils["list"].toString(), QStringLiteral("read"));
    EXPECT_EQ(coils["row"].toInt(), 2);
    // The JSON record names the slave by its address in the configuration, while the plain report
    // names the substitute on 127.0.0.1.
    EXPECT_EQ(coils["slave"].toString(), QStringLiteral("10.1.2.3:502"));
    // Modbus function 1 reads coils; the write record below has function 6, write single register.
    EXPECT_EQ(coils["function"].toInt(), 1);
    EXPECT_EQ(coils["state"].toString(), QStringLiteral("answered"));
    // At a poll time of 50 ms a run of 1.5 s has room for about 30 answers, so this only asks that
    // polling went on, not that it kept its pace.
    EXPECT_GT(coils["answers"].toInt(), 3);
    EXPECT_EQ(coils["errors"].toInt(), 0);
    // A missing key would be undefined rather than null and fail here, so the key has to be
    // present even when there was no exception. The comparison of "stale" with false below is as
    // strict.
    EXPECT_TRUE(coils["last_exception"].isNull());
    EXPECT_EQ(coils["stale"], QJsonValue(false));
    EXPECT_EQ(coils["times_failed"].toInt(), 0);
    const QJsonObject write = records[2].toObject();
    EXPECT_EQ(write["list"].toString(), QStringLiteral("write"));
    EXPECT_EQ(write["function"].toInt(), 6);
    EXPECT_EQ(write["state"].toString(), QStringLiteral("answered"));
    // The first two bytes of the output area arrive as one register, high byte first: ab cd
    // becomes 0xABCD.
    EXPECT_EQ(server.get("hr", 80, 1), (QList<int>{0xABCD}));
    p.expectUnchanged();
}

TEST(CliSimulate, NamesEachReadRequestNeverAnsweredAndWritesNothingByDefault)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    // Address 500 makes the slave refuse the coil request with exception 02, while the register
    // request to the same slave goes on being answered.
    const CliPlant p(true);
    const CliResult r = p.simulate({"--seconds", "1", "--out", "0=abcd", "--slave",
                                    QStringLiteral("10.1.2.3:502=127.0.0.1:%1").arg(server.port())});
    // One read request that was never answered is enough for exit code 1, although the other one
    // was.
    EXPECT_EQ(r.exitCode, 1);
    const Stderr err = stderrOf(r.err);
    EXPECT_EQ(err.rest, QStringLiteral("read list, row 2 was not answered: exception 02 Illegal Data Address\n"));
    // The log's line of that request, once, while its slave answers the other one.
    EXPECT_EQ(err.log, QStringList{QStringLiteral("read list, row 2: exception 02 Illegal Data Address")});
    const QString out = QString::fromUtf8(r.out);
    // The text stops before the number of answers, which changes from run to run.
    EXPECT_TRUE(out.contains(
        QStringLiteral("read list, row 1: 127.0.0.1:%1 read holding registers, Address 0, Points 2: answered, Answers ")
            .arg(server.port())))
        << out.toStdString();
    // The bytes given by --out are shown as what the row would send, with no answer and no error
    // counted, since without --allow-writes no request goes out.
    EXPECT_TRUE(
        out.contains(QStringLiteral("write list, row 1: 127.0.0.1:%1 write single register, Address 80, Points 1: "
                                    "not sent: writes are off, Answers 0, Errors 0, would send ab cd\n")
                         .arg(server.port())))
        << out.toStdString();
    // Byte 4 stays 00 here, where the answered coil request of the test above puts 09.
    EXPECT_TRUE(out.contains(QStringLiteral("Input area (filled by the read list)\n0000: 03 e8 03 e9 00 00 00 00\n")))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("0000: ab cd 00 00\n"))) << out.toStdString();
    // The register still holds the value the slave started with, 1000 plus its address.
    EXPECT_EQ(server.get("hr", 80, 1), (QList<int>{1080}));
    p.expectUnchanged();
}

// The plant slave 10.1.2.D.
// The report's words come from the workspace's language, as the window's do.
TEST(CliSimulate, ReportsInTheWorkspacesLanguage)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const CliPlant p(true);
    // The language has to be set before the command runs, since the command is a process of its
    // own that is only given the workspace's path.
    p.config.ws.speak("German");
    const CliResult r =
        p.simulate({"--seconds", "1", "--slave", QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(server.port())});
    EXPECT_EQ(r.exitCode, 1);
    const Stderr err = stderrOf(r.err);
    EXPECT_EQ(err.rest.toStdString(),
              "Leseliste, Zeile 2 wurde nicht beantwortet: Ausnahme 02 Unzulässige Datenadresse\n");
    EXPECT_EQ(err.log, QStringList{QStringLiteral("Leseliste, Zeile 2: Ausnahme 02 Unzulässige Datenadresse")});
    const std::string out = r.out.toStdString();
    // The parts leave out the counts, which vary. Without --out the output area is zero, so the
    // write row would send 00 00.
    for (const QString& part :
         {QStringLiteral("Leseliste, Zeile 1: 127.0.0.1:%1 ").arg(server.port()),
          QStringLiteral(", Adresse 0, Punkte 2: beantwortet, Antworten "),
          QStringLiteral(": nicht gesendet: Schreiben ist aus, Antworten 0, Fehler 0, würde 00 00 senden\n")})
        EXPECT_NE(out.find(part.toStdString()), std::string::npos) << part.toStdString() << "\n" << out;
}

// plant sets IP4 to 3, so the last part of the address has to be set after it; the other way round
// every row would go to 10.1.2.3.
Row plantSlave(Row row, int d)
{
    return plant(std::move(row)).set("IP4", QString::number(d));
}

// A read row and four write rows over three plant slaves: .3 and .5 (which substitution sends
// to one pymodbus slave) and .4 (sent to a silent one). The first two writes are on change.
struct ReadBackPlant {
    ReadBackPlant()
    {
        // The timeout of 200 ms is the one the expected messages quote, so changing it here means
        // changing those texts too.
        config.putParGen(parGenXml({{"Profi_NB_IN", "2"}, {"Profi_NB_OUT", "8"}, {"TCP_TimeOut", "200"}}));
        // The four write rows take two bytes each at 0, 2, 4 and 6 of the output area. Rows 1 and
        // 2 aim at registers 80 and 81, rows 3 and 4 at the silent slave, which the read row polls
        // as well.
        config.putSdo(
            sdoXml({plantSlave(readRow(), 4)},
                   {plantSlave(writeRow().set("Address_Mod", "80").set("OnChange", "Y"), 3),
                    plantSlave(writeRow().set("Address_Mod", "81").set("Address_Profi", "2").set("OnChange", "Y"), 5),
                    plantSlave(writeRow().set("Address_Profi", "4"), 4),
                    plantSlave(writeRow().set("Address_Profi", "6"), 4)}));
    }
    // Takes the ports of the two substitutes. Passing the same silent port for both makes every
    // target unreadable, which the last part of the test uses.
    CliResult simulate(int answering, int silent, const QStringList& options) const
    {
        QStringList args{"simulate", "plant", "--seconds", "0.8", "--allow-writes"};
        // Only the first pair spells out its type; the braced ones after it take the same. Plant
        // slaves 3 and 5 get the same port, so two addresses of the configuration end at one
        // slave.
        for (const auto& [d, port] : {std::pair{3, answering}, {4, silent}, {5, answering}})
            args << "--slave" << QStringLiteral("10.1.2.%1=127.0.0.1:%2").arg(d).arg(port);
        return runCli(config.ws.path(), args + options);
    }

    ImageConfiguration config;
};

// The read-back's summary counts the targets read and the slaves that answered; each unreadable
// target is named with what happens to it; a write whose slave holds its bytes is up to date.
TEST(CliSimulate, TellsWhatTheReadBackFoundAndWhatBecameOfEachWrite)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    SilentServer silent;
    const ReadBackPlant p;
    // The first arg call fills in the row and the second what becomes of the write, because arg
    // replaces the lowest numbered place marker that is left. The calls below have to keep that
    // order.
    const QString unreadable = QStringLiteral(
        "write list, row %1: its registers or coils could not be read from the slave (no answer within 200 ms); %2\n");
    const QString held = QStringLiteral("it is not sent until its bytes of the output area are edited");

    // --out edits the bytes of row 4, not those of row 3.
    const CliResult r = p.simulate(server.port(), silent.port(), {"--out", "6=1234"});
    EXPECT_EQ(r.exitCode, 1);
    const Stderr err = stderrOf(r.err);
    // The silent slave is out once, with the read request and the two writes it stopped.
    EXPECT_EQ(err.log,
              QStringList{QStringLiteral("slave 127.0.0.1:%1 out, 3 requests stopped: no answer within 200 ms\n"
                                         "The requests it stopped:\nread list, row 1\nwrite list, row 3\n"
                                         "write list, row 4")
                              .arg(silent.port())});
    EXPECT_EQ(err.rest.toStdString(),
              (QStringLiteral("Before the first write, the values of 2 write requests were read from 1 slave into the "
                              "output area.\n")
               + unreadable.arg(3).arg(held)
               + unreadable.arg(4).arg(QStringLiteral("it sends the bytes given for it in the output area"))
               + QStringLiteral("read list, row 1 was not answered: no answer within 200 ms\n"))
                  .toStdString());
    const QString out = QString::fromUtf8(r.out);
    // These rows are on change, and the read-back put the slave's own values into their bytes.
    // Nothing differs, so nothing is sent and both counts stay at 0.
    for (const QString& line :
         {QStringLiteral("write list, row 1: 127.0.0.1:%1 write single register, Address 80, Points 1: up to date, "
                         "Answers 0, Errors 0\n"),
          QStringLiteral("write list, row 2: 127.0.0.1:%1 write single register, Address 81, Points 1: up to date, "
                         "Answers 0, Errors 0\n")})
        EXPECT_TRUE(out.contains(line.arg(server.port()))) << out.toStdString();
    // Row 3 is the write that is held in this run: its bytes were neither read back nor given by
    // --out.
    EXPECT_TRUE(out.contains(QStringLiteral("Points 1: held, Answers 0, Errors 1, no answer within 200 ms\n")))
        << out.toStdString();
    // Writes were allowed, yet the registers keep their starting values 1080 and 1081. Without the
    // read-back the zeros of the output area could have gone out.
    EXPECT_EQ(server.get("hr", 80, 2), (QList<int>{1080, 1081}));

    // The same run without --out, so row 4 is no longer edited and is held like row 3.
    const CliResult json = p.simulate(server.port(), silent.port(), {"--json"});
    const QJsonArray records = QJsonDocument::fromJson(json.out).object()["records"].toArray();
    // Record 0 is the read row, so write row i is record i and is compared with entry i of the
    // states below.
    ASSERT_EQ(records.size(), 5) << json.out.toStdString();
    const QJsonObject never = records[0].toObject();
    EXPECT_EQ(never["answers"].toInt(), 0);
    EXPECT_EQ(never["data"].toString(), QStringLiteral("0000")) << "its bytes of the area, never answered";
    const char* const states[] = {"waiting", "up-to-date", "up-to-date", "held", "held"};
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(records[i].toObject()["state"].toString().toStdString(), states[i]) << i;
    // 0438 is 1080, what register 80 holds, so the value came from the slave and not from an
    // option.
    EXPECT_EQ(records[1].toObject()["data"].toString(), QStringLiteral("0438")) << "the value read back";

    // No slave answers: nothing was read, and each target says so.
    const CliResult none = p.simulate(silent.port(), silent.port(), {});
    const QStringList lines = stderrOf(none.err).rest.split('\n');
    // The summary and one line for each of the four write rows must be there before the lines are
    // looked at one by one.
    ASSERT_GE(lines.size(), 5) << none.err.toStdString();
    EXPECT_EQ(lines[0].toStdString(), "Before the first write, no write target could be read from its slave.");
    EXPECT_EQ(lines.filter(held).size(), 4) << none.err.toStdString();
}

// --seconds N: the run lasts N seconds from its first request, here one that goes out only
// after the reconnection pause, the slave not listening yet when the run starts.
TEST(CliSimulate, RunsTheSecondsGivenFromTheFirstRequest)
{
    ImageConfiguration config;
    config.putParGen(parGenXml({}));
    config.putSdo(sdoXml({plant(readRow())}, {}));
    // The port is chosen before anything listens on it, so that the command can be told the
    // address while its connections still fail.
    const int port = freeLocalPort();
    QProcess cli;
    cli.start(QStringLiteral(MARVEX_CLI), {"--workspace", config.ws.path(), "simulate", "plant", "--seconds", "2.5",
                                           "--slave", QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(cli.waitForStarted(10000));
    // Gives the command time to start and to try the connection before the slave exists. With the
    // slave listening from the start there would be no pause and no outage to see.
    runFor(300);
    // Both moments are taken on this one clock, in the slave's process, so the time the command
    // needs to start does not count.
    QElapsedTimer clock;
    clock.start();
    // -1 stands for not seen yet. The slave's handlers hold the clock and these two by reference,
    // so they are declared before the slave and outlive it.
    qint64 first = -1;
    qint64 closed = -1;
    HostileSlave slave(
        [&](const Exchange& e) {
            // Only the first request sets the time; later polls are just answered.
            if (first < 0)
                first = clock.elapsed();
            e.reply(e.answer());
        },
        port);
    slave.onAccept([&](QTcpSocket* socket) {
        // Each disconnection overwrites the time, so what remains is the last one, when the
        // command closes its connection at the end of the run.
        QObject::connect(socket, &QTcpSocket::disconnected, [&] { closed = clock.elapsed(); });
    });
    // The slave answers from this process, so its events have to be handled while the command
    // runs; a plain blocking wait would leave the requests unanswered.
    ASSERT_TRUE(runUntil([&] { return cli.state() == QProcess::NotRunning; }, 20000));
    const QByteArray err = cli.readAllStandardError();
    EXPECT_EQ(cli.exitCode(), 0) << err.toStdString();
    // The slave not listening yet is out from the start, in one line however often the
    // connection is tried, and back with its first answer.
    const QStringList log = stderrOf(err).log;
    // Windows tries a refused connection again for about a second, by which time the slave
    // listens: there the run may see no outage at all.
#ifdef Q_OS_WIN
    constexpr bool kRefusedAtOnce = false;
#else
    constexpr bool kRefusedAtOnce = true;
#endif
    // An empty log is accepted only on Windows. If an outage was logged there, it has to have the
    // same two entries as elsewhere.
    if (kRefusedAtOnce || !log.isEmpty()) {
        ASSERT_EQ(log.size(), 2) << err.toStdString();
        // The same port fills both markers. The reason for the failed connection comes after this
        // text and depends on the system, so only the start and the end of the entry are compared.
        EXPECT_TRUE(log[0].startsWith(
            QStringLiteral("slave 127.0.0.1:%1 out, 1 request stopped: no connection to 127.0.0.1:%1: ").arg(port)))
            << err.toStdString();
        EXPECT_TRUE(log[0].endsWith(QStringLiteral("\nThe requests it stopped:\nread list, row 1")))
            << err.toStdString();
        EXPECT_TRUE(log[1].startsWith(QStringLiteral("slave 127.0.0.1:%1 answers again after ").arg(port)))
            << err.toStdString();
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(closed, 0);
    // The first request is timed when it arrives, a little after it was sent, so the span seen
    // here may fall slightly short of 2500 ms. The bounds are 2480 and 3000 ms.
    EXPECT_GE(closed - first, 2500 - 20);
    EXPECT_LE(closed - first, 2500 + 500);
}

TEST(CliSimulate, PrintsTheSignalsInEngineeringValuesAndRecordsThem)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const SignalPlant plant;
    // The values have to be in the slave before the run, as the command reads them from there.
    plant.fill(server);
    const QString record = plant.config.ws.path() + QStringLiteral("/run.csv");
    const CliResult r = runCli(plant.config.ws.path(), {"simulate", "plant", "--seconds", "0.6", "--json", "--slave",
                                                        QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(server.port()),
                                                        "--record", record, "--record-period", "100"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    // QJsonObject gives its keys in sorted order, so this is the complete list in that order, and
    // a key added to the report has to be added here in its place.
    EXPECT_EQ(json.keys(), (QStringList{"input", "output", "proposed_answer_timeout_ms", "records", "seconds",
                                        "signals", "slaves", "started"}));
    const QJsonArray signalArray = json["signals"].toArray();
    ASSERT_EQ(signalArray.size(), qsizetype(plant.list.size()));
    // Signal i of the list is V followed by i and belongs to held value i. Signals beyond those,
    // such as Unread, are found by name.
    for (std::size_t i = 0; i < heldValues().size(); ++i) {
        const HeldValue& v = heldValues()[i];
        const QJsonObject s = signalArray[qsizetype(i)].toObject();
        SCOPED_TRACE(std::string(v.type) + " " + v.order);
        EXPECT_EQ(s.keys(), (QStringList{"name", "raw", "stale", "text", "value"}));
        EXPECT_EQ(s["name"].toString(), QStringLiteral("V%1").arg(i));
        EXPECT_EQ(s["raw"].toString(), QString::fromLatin1(v.registers).remove(' ').toLower());
        EXPECT_FALSE(s["stale"].toBool());
        EXPECT_EQ(s["text"].toString(), QString::fromLatin1(v.text));
        const QJsonValue value = s["value"];
        const QString type = QString::fromLatin1(v.type);
        // The kind of JSON value follows from the type. UINT64 has to be tested before the general
        // UINT prefix, because its value is above the largest signed 64-bit integer, about
        // 9.22e18, and toInteger could not return it.
        if (type == "BOOL")
            EXPECT_EQ(value, QJsonValue(true));
        else if (type.startsWith("STRING"))
            EXPECT_EQ(value, QJsonValue(QString::fromLatin1(v.text)));
        else if (type == "UINT64") // beyond what JSON numbers of Qt hold exactly
            EXPECT_EQ(value.toDouble(), 12345678901234567890.0);
        else if (type.startsWith("INT") || type.startsWith("UINT"))
            EXPECT_EQ(value.toInteger(), QString::fromLatin1(v.text).toLongLong());
        else
            EXPECT_EQ(value.toDouble(), QString::fromLatin1(v.text).toDouble());
    }
    const QJsonObject unread = signalArray[plant.indexOf("Unread")].toObject();
    // A signal that was never read has null here, not 0 or an empty text, so it cannot be mistaken
    // for a real reading.
    EXPECT_TRUE(unread["value"].isNull());
    EXPECT_TRUE(unread["raw"].isNull());
    // The recording ran with the run, a line every 100 ms.
    const auto lines = csv::readRecords(readFile(record), english());
    ASSERT_TRUE(lines);
    // The heading and at least five lines of values; 0.6 s at 100 ms leaves room for about six.
    EXPECT_GE(lines->size(), 6U);
    EXPECT_EQ(lines->back().fields[1], QStringLiteral("123.456"));
    // The message counts the lines of values without the heading, hence one less than the records
    // in the file.
    EXPECT_TRUE(r.err.contains(english().msg(Msg::SimRecordEnded).arg(lines->size() - 1).arg(record).toUtf8()))
        << r.err.toStdString();
}

TEST(CliSimulate, RefusesUsageErrorsBuildErrorsAndUnknownConfigurations)
{
    // One refused command line: its options, its exit code and a piece of text that its error
    // output must contain.
    struct Case {
        QStringList args;
        int exitCode;
        const char* err;
    };
    // Each case breaks one rule: a substitution without a port or with a name for the plant
    // address, a time of zero, half a byte in 3=abc, a period that is out of range or not whole,
    // and recording options that conflict or lack their file.
    const Case cases[] = {
        {{"--slave", "10.1.2.3=127.0.0.1"},
         2,
         "10.1.2.3=127.0.0.1 is not a substitution of the form A.B.C.D[:PORT]=HOST:PORT"},
        {{"--slave", "plant=127.0.0.1:502"}, 2, "is not a substitution of the form"},
        {{"--seconds", "0"}, 2, "--seconds takes a number of seconds above 0"},
        {{"--seconds", "x"}, 2, "--seconds takes a number of seconds above 0"},
        {{"--out", "3=abc"}, 2, "--out takes POS=HEXBYTES"},
        {{"--out", "x=00"}, 2, "--out takes POS=HEXBYTES"},
        {{"--json", "extra"}, 2, "unexpected argument extra"},
        {{"--record", "r.csv", "--record-period", "9"}, 2, "--record-period takes a whole number of milliseconds"},
        {{"--record", "r.csv", "--record-period", "3600001"}, 2, "--record-period takes a whole number"},
        {{"--record", "r.csv", "--record-period", "1.5"}, 2, "--record-period takes a whole number"},
        {{"--record", "r.csv", "--record-period", "100", "--record-on-change"}, 2, "exclude each other"},
        {{"--record-on-change"}, 2, "go with --record FILE"},
    };
    const CliPlant p(false);
    for (const Case& c : cases) {
        const CliResult r = p.simulate(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // A refused command prints no report at all, so a script reading its output never gets a
        // partial one.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Bytes the output area's one reading refuses, with its reason; the window's cells refuse
    // the same texts.
    for (const QString& text : kTextsOfNoBytes) {
        // The expected reason is taken from readHexBytes for the same text, so a text added to the
        // list has to be one that it refuses.
        const CliResult r = p.simulate({"--out", "0=" + text});
        EXPECT_EQ(r.exitCode, 2) << text.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.err), "marvex-cli simulate: "
                                                + withReason(english().msg(Msg::SimOutForm).arg("0=" + text),
                                                             readHexBytes(text, english()).error())
                                                + '\n');
    }

    // A configuration that does not build: the builder's error, no simulation.
    p.config.putSdo(sdoXml({readRow().drop("NPoint")}, {}));
    // A file that can be read but not built gives exit code 1, while the XML below, whose element
    // is never closed, gives 2.
    const CliResult broken = p.simulate({"--seconds", "0.1"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err,
              p.config.ws.ctx->msg(Msg::SdoRowAttributeMissing).arg("1", "ProfiBUS_IN", "NPoint").toUtf8() + '\n');
    EXPECT_TRUE(broken.out.isEmpty());
    p.config.putSdo("<Serial_to_ProfiBus>");
    EXPECT_EQ(p.simulate({"--seconds", "0.1"}).exitCode, 2);

    // An unknown configuration gives 1, not the 2 of a usage error, and the message has to name
    // it.
    const CliResult unknown = runCli(p.config.ws.path(), {"simulate", "nowhere"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("nowhere")) << unknown.err.toStdString();
}

} // namespace
} // namespace marvex::test
