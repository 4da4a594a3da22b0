// The simulator against Modbus TCP slaves on 127.0.0.1: Debian's pymodbus with a data store of
// known values (read back from the store itself after writes), and servers of our own that
// stay silent or answer with a malformed frame. Slaves named elsewhere in a configuration are
// reached through address substitution only.
#include "ModbusTestServer.h"
#include "SimulationTestSupport.h"
#include "core/access/SdoFile.h"
#include "core/simulate/Simulator.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

QByteArray hex(const char* text)
{
    return hexBytes(text);
}

TEST(Simulator, ReadsEachReadFunctionIntoTheInputAreaThroughASubstitutedAddress)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    // The configuration names a plant slave; its requests go to the local server.
    const Result<SlaveSubstitution> toLocal =
        parseSlaveSubstitution(QStringLiteral("10.20.30.40:1502=127.0.0.1:%1").arg(server.port()), english());
    ASSERT_TRUE(toLocal);
    auto plant = [](Row row) {
        return row.set("IP1", "10")
            .set("IP2", "20")
            .set("IP3", "30")
            .set("IP4", "40")
            .set("Port", "1502")
            .set("PollTime", "50");
    };
    // The ten coils start at bit 3, so coils 0 and 3 land on bits 3 and 6 of byte 0 (08 + 40 = 48)
    // and coils 6 and 9 on bits 1 and 4 of byte 1 (02 + 10 = 12). Byte 2 belongs to no row and has
    // to stay 0. The one input that is on is the third of its four, giving 04 in byte 3. Register
    // 2007 is 07D7 and appears as D7 07 because of Swap.
    Simulation s({plant(readRow()
                            .set("Type", "Coil Status")
                            .set("Address_Mod", "0")
                            .set("NPoint", "10")
                            .set("Address_Profi", "0")
                            .set("Bit", "3")),
                  plant(readRow()
                            .set("Type", "Input Status")
                            .set("Address_Mod", "1")
                            .set("NPoint", "4")
                            .set("Address_Profi", "3")),
                  plant(readRow()
                            .set("Type", "Holding Register")
                            .set("Address_Mod", "5")
                            .set("NPoint", "2")
                            .set("Address_Profi", "4")),
                  plant(readRow()
                            .set("Type", "Input Register")
                            .set("Address_Mod", "7")
                            .set("NPoint", "1")
                            .set("Address_Profi", "8")
                            .set("Swap", "Y"))},
                 {}, optionsOf(false, {*toLocal}));
    ASSERT_TRUE(s.sim);
    // The target shown is the substituted one, so a user can see where requests really go before
    // anything is started.
    EXPECT_EQ(s.sim->targetText(0), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    EXPECT_EQ(s.input(0, 10), QByteArray(10, '\0')) << "bytes are 0 before the first answer";
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.allAnswered(); })) << s.log.join('\n').toStdString();
    // Coils 0..9 (1 0 0 1 0 0 1 0 0 1) from bit 3 of byte 0 into byte 1; input status 1..4
    // (0 0 1 0); holding registers 1005 and 1006 high byte first; input register 2007 swapped.
    EXPECT_EQ(s.input(0, 10).toHex(' '), hex("48 12 00 04 03 ED 03 EE D7 07").toHex(' '));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.status(i).state, SimState::Answered);
        EXPECT_EQ(s.status(i).errors, 0);
        EXPECT_GT(s.status(i).lastAnswerMs, 0);
    }
    // Polled again at its poll time.
    ASSERT_TRUE(runUntil([&] { return s.status(2).answers >= 3; }, 3000));
    // Answers leave no trace in the log, however often a request is polled; it holds problems
    // only.
    EXPECT_TRUE(s.log.isEmpty()) << s.log.join('\n').toStdString();
}

// Write rows of every write function, with output data that differs from the store.
std::vector<Row> writeRows(int port)
{
    // Type and number of points select the function: one coil gives 5, one register 6, three coils
    // 15 and two registers 16. The rows use separate bytes of the output area (0, 2 to 3, 4 to 5,
    // 6 to 9), so a wrong value points to one row. The three coils start at bit 6 and cross into
    // byte 5.
    return {at(writeRow()
                   .set("Type", "Coil Status")
                   .set("Address_Mod", "20")
                   .set("NPoint", "1")
                   .set("Address_Profi", "0")
                   .set("Bit", "2"),
               port),
            at(writeRow()
                   .set("Type", "Holding Register")
                   .set("Address_Mod", "30")
                   .set("NPoint", "1")
                   .set("Address_Profi", "2"),
               port),
            at(writeRow()
                   .set("Type", "Coil Status")
                   .set("Address_Mod", "40")
                   .set("NPoint", "3")
                   .set("Address_Profi", "4")
                   .set("Bit", "6"),
               port),
            at(writeRow()
                   .set("Type", "Holding Register")
                   .set("Address_Mod", "50")
                   .set("NPoint", "2")
                   .set("Address_Profi", "6")
                   .set("Swap", "Y"),
               port)};
}
// Laid out for writeRows: 04 is bit 2 of byte 0, so coil 20 on; 12 34 is the single register; 40
// 01 gives bits 6 and 7 of byte 4 and bit 0 of byte 5, so 1, 0, 1; the last four bytes are swapped
// registers 5678 and 4321. The store starts with other values for each row, so a write that
// happened cannot be missed.
const char* const kOutput = "04 00 12 34 40 01 78 56 21 43";

TEST(Simulator, WritesNothingUnlessWritesAreAllowed)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    // No options are given, so this is the default behaviour: writing has to be allowed
    // explicitly.
    Simulation s({}, writeRows(server.port()));
    ASSERT_TRUE(s.sim);
    s.sim->setOutput(0, hex(kOutput));
    s.sim->start();
    // A fixed time is used because there is no event to wait for when nothing may happen.
    runFor(600);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.status(i).state, SimState::NotSent);
        EXPECT_EQ(s.status(i).answers, 0);
    }
    // Each shows the data it would send.
    EXPECT_EQ(s.status(1).data, hex("12 34"));
    // The data are shown in the order of the area, so the swapped registers 5678 and 4321 appear
    // low byte first.
    EXPECT_EQ(s.status(3).data, hex("78 56 21 43"));
    // The store itself is asked, not the simulator. Untouched holding registers hold 1000 plus
    // their address, hence 1030, 1050 and 1051.
    EXPECT_EQ(server.get("co", 20, 1), (QList<int>{0}));
    EXPECT_EQ(server.get("hr", 30, 1), (QList<int>{1030}));
    EXPECT_EQ(server.get("co", 40, 3), (QList<int>{0, 0, 1}));
    EXPECT_EQ(server.get("hr", 50, 2), (QList<int>{1050, 1051}));
}

TEST(Simulator, ReadsTheWriteTargetsFirstAndWritesEachWriteFunctionOnlyWhenConfirmed)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    SilentServer silent;
    std::vector<Row> rows = writeRows(server.port());
    // A fifth write row past the slave's tables and a sixth to a slave that never answers:
    // their targets cannot be read.
    rows.push_back(at(writeRow().set("Address_Mod", "500").set("Address_Profi", "10"), server.port()));
    rows.push_back(at(writeRow().set("Address_Profi", "12"), silent.port()));
    // The two extra rows start at bytes 10 and 12, and 14 output bytes leave room for two bytes
    // each. The timeout of 300 ms returns in the message expected for row 6.
    Simulation s({}, rows, optionsOf(true), {{"Profi_NB_OUT", "14"}, {"TCP_TimeOut", "300"}});
    ASSERT_TRUE(s.sim);
    // Filled before the start so that the read-back has something to overwrite; with an area of
    // zeros, a target that was read as off could not be told from one that was not read.
    s.sim->setOutput(0, hex(kOutput));
    int readSignals = 0;
    // Connected before start, so that no emission can be missed.
    QObject::connect(s.sim.get(), &Simulator::writeTargetsRead, [&] { ++readSignals; });
    s.sim->start();
    // True as soon as start returns, before the event loop has delivered a single answer.
    EXPECT_TRUE(s.sim->readingBack());
    ASSERT_TRUE(runUntil([&] { return s.sim->awaitingConfirmation(); })) << s.log.join('\n').toStdString();
    // One signal for the whole read-back, even though two of the targets failed. In the area, 1030
    // is 04 06, and the swapped 1050 and 1051 (041A and 041B) are 1A 04 and 1B 04; coil 42 is bit
    // 0 of byte 5.
    EXPECT_EQ(readSignals, 1);
    // The slave's values (coil 20 off; register 30 = 1030; coils 40-42 off, off, on; registers
    // 50-51 = 1050, 1051 swapped) replace what the output area held; the unreadable target
    // keeps its bytes.
    EXPECT_EQ(s.sim->output().left(10).toHex(' '), hex("00 00 04 06 00 01 1A 04 1B 04").toHex(' '));
    // The confirmation counts every write request and its slave; the summary only the targets
    // read and the slaves that answered.
    const WriteReadBack& found = s.sim->readBack();
    // Rows 1 to 5 share one slave and row 6 has its own, which makes 2. Only rows 1 to 4 could be
    // read, all from the first slave.
    EXPECT_EQ(found.requests, 6);
    EXPECT_EQ(found.slaves, 2);
    EXPECT_EQ(found.read, 4);
    EXPECT_EQ(found.readSlaves, 1);
    EXPECT_EQ(s.sim->texts().readBackText(found),
              QStringLiteral("Before the first write, the values of 4 write requests were read from 1 slave into the "
                             "output area."));
    // Kept apart because it is the part that changes: row 5 loses this ending once its bytes are
    // edited, row 6 keeps it to the end.
    const QString held = QStringLiteral("; it is not sent until its bytes of the output area are edited");
    EXPECT_EQ(s.sim->texts().unreadableTexts(found),
              (QStringList{QStringLiteral("write list, row 5: its registers or coils could not be read from the slave "
                                          "(exception 02 Illegal Data Address)")
                               + held,
                           QStringLiteral("write list, row 6: its registers or coils could not be read from the slave "
                                          "(no answer within 300 ms)")
                               + held}));
    // Time enough for a write to go out if the confirmation were not waited for.
    runFor(300);
    EXPECT_EQ(server.get("hr", 30, 1), (QList<int>{1030})) << "nothing is written before the confirmation";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.status(i).state, SimState::Held) << i;

    // The read-back has replaced these bytes, so they must be set again; confirming without this
    // would send the slave its own values. The call covers bytes 0 to 9 and therefore leaves rows
    // 5 and 6 held.
    s.sim->setOutput(0, hex(kOutput));
    s.sim->confirmWrites();
    // Waits for the first four rows only, as rows 5 and 6 stay held and would never be answered.
    ASSERT_TRUE(runUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (s.status(i).answers == 0)
                return false;
        return true;
    })) << s.log.join('\n').toStdString();
    EXPECT_EQ(server.get("co", 20, 1), (QList<int>{1}));              // function 5, bit 2 of byte 0
    EXPECT_EQ(server.get("hr", 30, 1), (QList<int>{0x1234}));         // function 6
    EXPECT_EQ(server.get("co", 40, 3), (QList<int>{1, 0, 1}));        // function 15, bit 6 of byte 4 on
    EXPECT_EQ(server.get("hr", 50, 2), (QList<int>{0x5678, 0x4321})); // function 16, swapped
    runFor(200);
    EXPECT_EQ(s.status(4).state, SimState::Held) << "held until its bytes are edited";
    // The comparison is against the count so far, because the failed read of the target may
    // already have been counted.
    const qint64 errors = s.status(4).errors;
    // Touches the bytes of row 5 and not those of row 6, so one is released and the other stays
    // held. The slave refuses address 500 for writing too, so a growing error count, not an
    // answer, is the sign that the request was sent.
    s.sim->setOutput(10, hex("00 05"));
    ASSERT_TRUE(runUntil([&] { return s.status(4).errors > errors; })) << "sent once edited";
    EXPECT_EQ(s.sim->texts().unreadableTexts(s.sim->readBack())[0],
              QStringLiteral("write list, row 5: its registers or coils could not be read from the slave (exception 02 "
                             "Illegal Data Address); it sends the bytes given for it in the output area"));
    EXPECT_TRUE(s.sim->texts().unreadableTexts(s.sim->readBack())[1].endsWith(held));
    EXPECT_EQ(s.status(5).state, SimState::Held);
}

TEST(Simulator, SendsAnOnChangeWriteOnlyAfterItsBytesChangedAndAgainWhenItsConnectionIsBack)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    // The port is chosen here and not by the server, because the second server must be reachable
    // at the address the running simulator already uses.
    const int port = freeLocalPort();
    auto server = std::make_unique<PyModbusServer>(100, port);
    ASSERT_TRUE(server->ready());
    // The two rows differ in OnChange, register and position. The cyclic one serves as a clock for
    // the other.
    auto row = [&](const char* onChange, int address, int position) {
        return at(writeRow()
                      .set("OnChange", onChange)
                      .set("PollTime", "30")
                      .set("Address_Mod", QString::number(address))
                      .set("Address_Profi", QString::number(position)),
                  port);
    };
    Simulation s({}, {row("Y", 60, 0), row("N", 61, 2)}, optionsOf(true));
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.sim->awaitingConfirmation(); }));
    s.sim->confirmWrites();
    // The read-back is its last sending: no change, no write; the write is up to date, which
    // a held write (whose target could not be read) is not.
    ASSERT_TRUE(runUntil([&] { return s.status(1).answers > 5; }));
    // By now the cyclic row, with the same poll time and slave, has been answered more than five
    // times, so the on-change row had its chances to be sent and did not take them.
    EXPECT_EQ(s.status(0).answers, 0);
    EXPECT_EQ(s.status(0).state, SimState::UpToDate);
    EXPECT_EQ(s.sim->texts().stateText(s.status(0)), QStringLiteral("up to date"));
    EXPECT_FALSE(s.sim->stale(0));
    s.sim->setOutput(0, hex("00 01"));
    ASSERT_TRUE(runUntil([&] { return server->get("hr", 60, 1) == QList<int>{1}; }));
    // Changed in the store behind the simulator's back: if the unchanged write were repeated, 999
    // would turn back into 1.
    server->set("hr", 60, {999});
    runFor(300);
    EXPECT_EQ(server->get("hr", 60, 1), (QList<int>{999})) << "unchanged bytes are not written again";
    EXPECT_EQ(s.status(0).answers, 1);
    EXPECT_EQ(s.status(0).state, SimState::UpToDate);
    s.sim->setOutput(0, hex("00 02"));
    ASSERT_TRUE(runUntil([&] { return server->get("hr", 60, 1) == QList<int>{2}; }));

    // The slave restarts with its own values: once the connection is back, the on-change write
    // goes out again.
    server->kill();
    ASSERT_TRUE(
        runUntil([&] { return s.status(0).state != SimState::Answered || s.status(1).state != SimState::Answered; }));
    runFor(200);
    // The new server starts with 1060 in register 60. The output bytes are not edited after the
    // restart, so a 2 can only come from the write being sent again by itself.
    server = std::make_unique<PyModbusServer>(100, port);
    ASSERT_TRUE(server->ready());
    ASSERT_TRUE(runUntil([&] { return server->get("hr", 60, 1) == QList<int>{2}; })) << s.log.join('\n').toStdString();
}

TEST(Simulator, ShowsAnExceptionAnswerWithItsCodeAndName)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server(100);
    ASSERT_TRUE(server.ready());
    // Address 500 lies past the slave's tables. Both rows go to the same slave, which shows that a
    // failing request does not keep its neighbour from being answered.
    Simulation s({at(readRow().set("Address_Mod", "500").set("PollTime", "50"), server.port()),
                  at(readRow().set("Address_Mod", "1").set("PollTime", "50").set("Address_Profi", "2"), server.port())},
                 {});
    ASSERT_TRUE(s.sim);
    s.sim->start();
    // At least two errors are needed here, since the single log line checked at the end proves
    // nothing until the error has been repeated.
    ASSERT_TRUE(runUntil([&] { return s.status(0).errors >= 2 && s.status(1).answers >= 2; }));
    EXPECT_EQ(s.status(0).state, SimState::Error);
    EXPECT_EQ(s.status(0).lastException, 2);
    EXPECT_EQ(s.lastError(0), QStringLiteral("exception 02 Illegal Data Address"));
    EXPECT_EQ(s.sim->texts().stateText(s.status(0)), QStringLiteral("error"));
    // Register 1 holds 1001, which is 03 E9, in bytes 2 and 3.
    EXPECT_EQ(s.input(0, 4), hex("00 00 03 E9")) << "the failing row's bytes stay 0";
    // One line in the log while the error stays the same.
    EXPECT_EQ(s.log, QStringList{QStringLiteral("read list, row 1: exception 02 Illegal Data Address")});
}

TEST(Simulator, MarksARequestFailedAfterMaxErrorsInARowAndLetsItRest)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server(100);
    ASSERT_TRUE(server.ready());
    SimOptions options;
    // Clearly longer than the 700 ms watched below, so that the whole check falls within the rest.
    options.failurePauseMs = 1500;
    // Both rows ask for the same address that does not exist and differ in Max Error, 3 against 0,
    // so the limit alone explains the different outcome.
    Simulation s(
        {at(readRow().set("Address_Mod", "500").set("PollTime", "20").set("MaxError", "3"), server.port()),
         at(readRow().set("Address_Mod", "500").set("PollTime", "20").set("MaxError", "0").set("Address_Profi", "2"),
            server.port())},
        {}, options);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(0).state == SimState::Failed; }));
    // The third error in a row is the one that marks it; there is no fourth attempt before the
    // rest.
    EXPECT_EQ(s.status(0).errors, 3);
    // At a poll time of 20 ms a request that did not rest would be sent many times over in this
    // span.
    runFor(700);
    EXPECT_EQ(s.status(0).errors, 3) << "resting";
    EXPECT_EQ(s.status(1).state, SimState::Error) << "Max Error 0 never fails";
    EXPECT_GT(s.status(1).errors, 10);
    // timesFailed counts how often the request was marked failed, so 2 means it was tried after
    // the pause and reached the state again. The limit of 5 seconds leaves room for the pause of
    // 1.5.
    ASSERT_TRUE(runUntil([&] { return s.status(0).timesFailed >= 2; }, 5000)) << "tried again after the pause";
    EXPECT_EQ(s.status(0).state, SimState::Failed);
    EXPECT_EQ(s.sim->texts().stateText(s.status(0)), QStringLiteral("failed (2 times)"));
    // One line when it becomes failed, none for each repeat while it rests and fails again.
    EXPECT_EQ(s.log.filter(QStringLiteral("marked failed")),
              QStringList{QStringLiteral(
                  "read list, row 1: 3 errors in a row; the request is marked failed and rests for 1500 ms")});
    // The exception occurs in both rounds, yet it is logged once, because the error has not
    // changed.
    EXPECT_EQ(s.log.filter(QStringLiteral("read list, row 1: exception 02")).size(), 1);
}

TEST(Simulator, ASilentOrMalformedSlaveIsAnErrorOfItsRequestsOnly)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    SilentServer silent;
    MalformedServer malformed;
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    // Three rows for three different slaves, each with its own two bytes of the input area, so
    // that the effect of one slave on another would show.
    Simulation s({at(readRow().set("PollTime", "50"), silent.port()),
                  at(readRow().set("PollTime", "50").set("Address_Profi", "2"), malformed.port()),
                  at(readRow().set("PollTime", "50").set("Address_Profi", "4"), server.port())},
                 {}, {}, {{"TCP_TimeOut", "200"}});
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(0).errors >= 2 && s.status(1).errors >= 2; }));
    EXPECT_EQ(s.lastError(0), QStringLiteral("no answer within 200 ms"));
    EXPECT_EQ(s.status(0).answers, 0);
    EXPECT_EQ(s.status(0).data, hex("00 00")) << "its bytes of the area, as they are before an answer";
    // Only the beginning is compared; what follows depends on how the frame is malformed.
    EXPECT_TRUE(s.lastError(1).startsWith(QStringLiteral("malformed answer: "))) << s.lastError(1).toStdString();
    EXPECT_EQ(s.status(1).answers, 0);
    EXPECT_EQ(s.status(2).state, SimState::Answered);
    // Two timeouts of 200 ms take 400 ms, in which a poll time of 50 ms allows about eight
    // answers. If the slaves were served one after another, there would be about one answer for
    // each timeout.
    EXPECT_GT(s.status(2).answers, 5) << "requests to other slaves are not held up";
    EXPECT_EQ(s.input(0, 6), hex("00 00 00 00 03 E8"));
}

TEST(Simulator, ARefusedConnectionIsTriedAgainUntilTheSlaveIsThere)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    // Nothing listens on this port yet, so the first attempts are refused at once and do not run
    // into the timeout.
    const int port = freeLocalPort();
    Simulation s({at(readRow().set("PollTime", "50"), port)}, {});
    ASSERT_TRUE(s.sim);
    s.sim->start();
    // The second error shows that the simulator tries again by itself after the first refusal.
    ASSERT_TRUE(runUntil([&] { return s.status(0).errors >= 2; }));
    EXPECT_TRUE(s.lastError(0).startsWith(QStringLiteral("no connection to 127.0.0.1:%1: ").arg(port)))
        << s.lastError(0).toStdString();
    EXPECT_EQ(s.status(0).state, SimState::Error);

    // The slave comes up, then drops: the connection is opened again each time.
    auto server = std::make_unique<PyModbusServer>(100, port);
    ASSERT_TRUE(server->ready());
    ASSERT_TRUE(runUntil([&] { return s.status(0).answers > 0; }));
    EXPECT_EQ(s.input(0, 2), hex("03 E8"));
    server->kill();
    // The simulator closes its end, so that the port is free again.
    ASSERT_TRUE(runUntil([&] { return s.status(0).state == SimState::Error; })) << "the drop is an error";
    runFor(300);
    server = std::make_unique<PyModbusServer>(100, port);
    ASSERT_TRUE(server->ready());
    // The restarted slave would give 1000 again, and a new answer could not be told from the bytes
    // left from before the drop. With 7 in the register, 00 07 proves a fresh one.
    server->set("hr", 0, {7});
    ASSERT_TRUE(runUntil([&] { return s.input(0, 2) == hex("00 07"); })) << s.log.join('\n').toStdString();
    EXPECT_EQ(s.status(0).state, SimState::Answered);
}

TEST(Simulator, ARequestFailedOnItsConnectionStaysFailedUntilItIsAnswered)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    const int port = freeLocalPort();
    SimOptions options;
    options.failurePauseMs = 600;
    // There is no server yet, so the two errors that reach Max Error are failed connections: they
    // count like errors of the slave.
    Simulation s({at(readRow().set("PollTime", "20").set("MaxError", "2"), port)}, {}, options);
    ASSERT_TRUE(s.sim);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.status(0).state == SimState::Failed; }));
    EXPECT_EQ(s.status(0).errors, 2);
    // Started only after the request has failed, so the answer must come from an attempt made
    // after the pause, without a restart of the simulator.
    PyModbusServer server(100, port);
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(runUntil([&] { return s.status(0).answers > 0; })) << s.log.join('\n').toStdString();
    EXPECT_EQ(s.status(0).state, SimState::Answered);
    EXPECT_EQ(s.input(0, 2), hex("03 E8"));
    // Answered, it is polled at its poll time again, not after another pause.
    const qint64 first = s.status(0).answers;
    // Five answers at 20 ms fit easily into 500 ms, while a request still bound to the pause of
    // 600 ms would not give even one.
    EXPECT_TRUE(runUntil([&] { return s.status(0).answers >= first + 5; }, 500));
}

TEST(Simulator, NeverSendsAFrameOutsideWhatModbusCarries)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    // Requests as an image can hold them (a hand-edited one, or an older layout) but no Modbus
    // frame can carry: each is not run, with its reason, and nothing of it goes on the network.
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    auto request = [&](SdoList list, int function, int address, int points) {
        SimRequest r;
        r.list = list;
        r.row = 1;
        r.slaveIp = 0x7F000001;
        r.port = server.port();
        r.function = function;
        r.address = address;
        r.points = points;
        return r;
    };
    SimSetup setup;
    // Most cases are just past a limit: 126 registers against 125, 2001 coils against 2000, 124
    // written registers against 123. Two points from 65535 would need address 65536, whereas two
    // from 65534 end exactly at 65535 and are allowed.
    setup.requests = {
        request(SdoList::Read, 3, 0, 126),   request(SdoList::Read, 3, 0, 65535),  request(SdoList::Read, 1, 0, 2001),
        request(SdoList::Read, 2, 65535, 2), request(SdoList::Write, 15, 0, 2048), request(SdoList::Write, 16, 0, 124),
        request(SdoList::Read, 4, 65534, 2), // the last two addresses: sent
    };
    SimOptions options;
    // Without this the two write requests would be left unsent for lack of permission, and the
    // test would not reach the check of their size.
    options.allowWrites = true;
    Simulator sim(setup, options, english());
    sim.start();
    // An error is as good as an answer here: either shows that the frame was sent, whether or not
    // the slave has these addresses.
    ASSERT_TRUE(runUntil([&] { return sim.status(6).answers > 0 || sim.status(6).errors > 0; }));
    runFor(200);
    // In the order of the requests, with no entry for the seventh. They are compared as beginnings
    // of the text, so an entry may stop early, as the second one does.
    const char* reasons[] = {
        "126 points from address 0 cannot be sent with function code 3: Modbus carries 1 to 125 points",
        "65535 points from address 0 cannot be sent with function code 3",
        "2001 points from address 0 cannot be sent with function code 1: Modbus carries 1 to 2000 points",
        "2 points from address 65535 cannot be sent with function code 2: Modbus carries 1 to 2000 points, up to address 65535",
        "2048 points from address 0 cannot be sent with function code 15: Modbus carries 1 to 1968 points",
        "124 points from address 0 cannot be sent with function code 16: Modbus carries 1 to 123 points",
    };
    for (std::size_t i = 0; i < std::size(reasons); ++i) {
        const SimStatus& status = sim.status(int(i));
        EXPECT_EQ(status.state, SimState::NotRun) << i;
        // Neither an answer nor an error is counted, since a request that is not run makes no
        // attempt.
        EXPECT_EQ(status.answers + status.errors, 0) << i;
        const QString reason = sim.texts().errorText(status.lastError);
        EXPECT_TRUE(reason.startsWith(QLatin1String(reasons[i]))) << reason.toStdString();
    }
    EXPECT_NE(sim.status(6).state, SimState::NotRun);
    sim.stop();
}

TEST(Simulator, RunsTheOlderLayoutOnPort502Unit1)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const Result<SlaveSubstitution> toLocal =
        parseSlaveSubstitution(QStringLiteral("127.0.0.1=127.0.0.1:%1").arg(server.port()), english());
    ASSERT_TRUE(toLocal);
    // Port, unit, start bit and swap of the rows are not in the older image.
    Simulation s(
        {at(readRow().set("Address_Mod", "3").set("NPoint", "2").set("Swap", "Y").set("Slave_ID", "9"), 9999),
         at(readRow().set("Type", "Coil Status").set("NPoint", "4").set("Address_Profi", "4").set("Bit", "5"), 9999)},
        {at(writeRow().set("Address_Mod", "70").set("Address_Profi", "0"), 9999)}, optionsOf(true, {*toLocal}),
        {{"Device_Type", "0"}, {"TCP_CyclicT", "20"}, {"TCP_Write_on_Data", "1"}});
    ASSERT_TRUE(s.sim);
    EXPECT_EQ(s.sim->setup().layout, DeviceImage::Layout::Older);
    s.sim->start();
    ASSERT_TRUE(runUntil([&] { return s.sim->awaitingConfirmation(); }));
    // Register 70 starts as 1070, which is 04 2E.
    EXPECT_EQ(s.sim->output().left(2), hex("04 2E")) << "register 70 read back";
    // Must differ from the value read back: this write is on change, and the read-back counts as
    // its last sending.
    s.sim->setOutput(0, hex("AB CD"));
    s.sim->confirmWrites();
    ASSERT_TRUE(runUntil([&] { return s.allAnswered(); })) << s.log.join('\n').toStdString();
    // Registers 3 and 4 are 1003 and 1004, high byte first although the row asks for Swap. Coils 0
    // to 3 are 1 0 0 1, which from bit 0 gives 09; with the row's start bit 5 the byte would be
    // 20.
    EXPECT_EQ(s.input(0, 5), hex("03 EB 03 EC 09"));
    EXPECT_EQ(server.get("hr", 70, 1), (QList<int>{0xABCD}));
    // Paced by the cyclic delay; the write waits for a change (write-on-change of the image).
    runFor(400);
    // There is no poll time in this layout, so the pace comes from TCP_CyclicT, 20 ms here.
    EXPECT_GT(s.status(0).answers, 5);
    // Index 2 is the write row, after the two read rows. Its single answer shows that the cyclic
    // delay does not repeat a write whose bytes are unchanged.
    EXPECT_EQ(s.status(2).answers, 1);
}

} // namespace
} // namespace marvex::test
