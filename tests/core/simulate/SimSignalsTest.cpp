// The signals of a run: decoded from the areas as the slave's answers land, in every type and
// word order; typed writes of write signals, their refusals, and what reaches the slave.
#include "SimSignalsTestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/SimSignals.h"
#include "core/simulate/Simulator.h"

#include <gtest/gtest.h>
#include <memory>

namespace marvex::test {
namespace {

// Runs a plant's signals against a local Modbus slave and checks both directions. Answers land in
// the simulator's areas, where SimSignals decodes them to text; typed text is encoded into the
// output area, from which the simulator writes registers. SignalRun joins the two and redirects
// the plant's slave address to the test server. Writing has an order: the run must be started with
// writes allowed, wait for confirmation and be confirmed before typed values reach the slave.
struct SignalRun {
    explicit SignalRun(const SignalPlant& plant, int port, bool allowWrites = false)
    {
        const Expected<SimSetup, Error> setup = simSetupOf(plant.config.ws.ctx->configuration, english());
        EXPECT_TRUE(setup) << setup.error().text.toStdString();
        SimOptions options;
        options.allowWrites = allowWrites;
        options.substitutions.push_back(
            *parseSlaveSubstitution(QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(port), english()));
        sim = std::make_unique<Simulator>(*setup, options, english());
        const auto placed = simSignalsOf(plant.config.ws.ctx->configuration, *setup, english());
        EXPECT_TRUE(placed);
        values = std::make_unique<SimSignals>(*placed, *sim, english());
    }
    const SimSignal& at(const SignalPlant& plant, const char* name) const
    {
        // A signal's index in the plant is also its position in values, which the tests rely on
        // when they mix names and indexes.
        return values->at(plant.indexOf(QString::fromLatin1(name)));
    }

    std::unique_ptr<Simulator> sim;
    std::unique_ptr<SimSignals> values;
};

QString heldHex(const char* registers)
{
    // The table groups registers with spaces, while toHex gives unbroken lower-case digits.
    return QString::fromLatin1(registers).remove(QLatin1Char(' ')).toLower();
}

TEST(SimSignals, ShowTheEngineeringValueOfEveryTypeAndWordOrderOnceTheirRequestIsAnswered)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const SignalPlant plant;
    plant.fill(server);
    SignalRun run(plant, server.port());
    // Before the first answer: no value, nothing changed; not carried: no request.
    EXPECT_FALSE(run.at(plant, "V0").raw);
    EXPECT_TRUE(run.at(plant, "V0").text.isEmpty());
    EXPECT_EQ(run.at(plant, "V0").changedMs, 0);
    EXPECT_FALSE(run.at(plant, "Unread").carried());

    run.sim->start();
    // Both requests must have answered, as the registers and the coils checked below do not come
    // from the same one.
    ASSERT_TRUE(runUntil([&] { return run.sim->status(0).answers > 0 && run.sim->status(1).answers > 0; }));
    for (std::size_t i = 0; i < heldValues().size(); ++i) {
        const HeldValue& v = heldValues()[i];
        const SimSignal& s = run.values->at(int(i));
        SCOPED_TRACE(std::string(v.type) + " " + v.order);
        EXPECT_EQ(s.text, QString::fromLatin1(v.text));
        EXPECT_EQ(QString::fromLatin1(s.held.toHex()), heldHex(v.registers));
        EXPECT_GT(s.changedMs, 0);
        EXPECT_FALSE(run.values->stale(int(i)));
    }
    // Coils 3 and 4 of the bit row that starts at bit 2 of byte 160.
    EXPECT_EQ(run.at(plant, "C3").text, QStringLiteral("true"));
    EXPECT_EQ(run.at(plant, "C4").text, QStringLiteral("false"));
    // A coil is held as one whole byte, 01 for true, wherever its bit lies in the area.
    EXPECT_EQ(run.at(plant, "C3").held.toHex(), "01");
    EXPECT_FALSE(run.at(plant, "Unread").raw);

    // A value that stays counts no change; one that changes does.
    const qint64 changes = run.at(plant, "V25").changes;
    // 0xFFFD is 65533, which as a signed 16-bit number is 65533 - 65536 = -3.
    server.set("hr", 72, {0xFFFD});
    ASSERT_TRUE(runUntil([&] { return run.at(plant, "V24").text == QLatin1String("-3"); }));
    // The first answer counts as one change and the -3 as the second; the equal answers between
    // them add nothing.
    EXPECT_EQ(run.at(plant, "V24").changes, 2);
    EXPECT_EQ(run.at(plant, "V25").changes, changes);
    run.sim->stop();
}

TEST(SimSignals, TypedValuesOfWriteSignalsReachTheSlaveAsTheirRegisters)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const SignalPlant plant;
    // Register 95 starts with bits 0 and 2 set, so the test can tell whether writing one bit keeps
    // the others.
    server.set("hr", 90, {0, 0, 0, 0, 0, 0x0005, 0, 0});
    SignalRun run(plant, server.port(), true);
    std::vector<std::pair<int, QByteArray>> written;
    run.values->setWritten([&](int position, const QByteArray& bytes) { written.emplace_back(position, bytes); });
    run.sim->start();
    // Nothing may be typed before this point: the output area is first filled from the slave's
    // registers, and writing waits for the confirmation.
    ASSERT_TRUE(runUntil([&] { return run.sim->awaitingConfirmation(); }));
    run.sim->confirmWrites();
    // The read-back filled the output area: register 95 holds 0x0005, bit 12 is false.
    run.values->updateWrites();
    EXPECT_EQ(run.at(plant, "W_BIT").text, QStringLiteral("false"));

    const int f32 = plant.indexOf(QStringLiteral("W_F32"));
    ASSERT_TRUE(run.values->write(f32, QStringLiteral("123.456")));
    ASSERT_TRUE(run.values->write(plant.indexOf(QStringLiteral("W_I16")), QStringLiteral("-10.2"))); // -20.4 -> -20
    ASSERT_TRUE(run.values->write(plant.indexOf(QStringLiteral("W_TXT")), QStringLiteral("OK")));
    ASSERT_TRUE(run.values->write(plant.indexOf(QStringLiteral("W_BIT")), QStringLiteral("true")));
    // No events are processed since the writes, so the text comes from the output area and not
    // from an answer. W_I16 shows the rounded value: raw -20 at half a unit each is -10, not the
    // typed -10.2.
    EXPECT_EQ(run.at(plant, "W_F32").text, QStringLiteral("123.456"));
    EXPECT_EQ(run.at(plant, "W_I16").text, QStringLiteral("-10"));
    // As a float 123.456 is 0x42F6E979; this signal puts the low word first, giving E979 42F6.
    EXPECT_EQ(written.front(), std::pair(0, QByteArray::fromHex("e97942f6")));
    // After the float come -20 as FFEC, "OK" as 4F4B with a zero register filling its four bytes,
    // and 0005 with bit 12 added, 1005. The last two registers stay 0.
    const QList<int> expected{0xE979, 0x42F6, 0xFFEC, 0x4F4B, 0x0000, 0x1005, 0, 0};
    ASSERT_TRUE(runUntil([&] { return server.get("hr", 90, 8) == expected; })) << server.get("hr", 90, 8).size();
    run.sim->stop();
}

TEST(SimSignals, RefuseWhatTheTypeCannotHoldAndChangeNothing)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const SignalPlant plant;
    SignalRun run(plant, server.port());
    // The simulator is not started in this test, so a difference at the end could only come from a
    // refused write.
    const QByteArray before = run.sim->output();
    const MessageTable& m = english();
    // Range checks apply to the raw value: 16384 at half a unit each is 32768, one above the INT16
    // maximum, and the message names that figure. Infinity fails the range check, while nan is
    // refused as not whole. V0 belongs to a read list and is refused although 1 is a valid number.
    const struct {
        const char* signal;
        const char* text;
        QString reason;
    } cases[] = {
        {"W_I16", "abc", m.msg(Msg::SimSigNotNumber).arg("INT16", "abc")},
        {"W_I16", "12,5", m.msg(Msg::SimSigNotNumber).arg("INT16", "12,5")},
        {"W_I16", "16384", m.msg(Msg::SignalValueOutOfRange).arg("32768", "INT16", "-32768", "32767")},
        {"W_I16", "nan", m.msg(Msg::SignalValueNotWhole).arg("nan", "INT16")},
        {"W_I16", "inf", m.msg(Msg::SignalValueOutOfRange).arg("inf", "INT16", "-32768", "32767")},
        {"W_F32", "1e39", m.msg(Msg::SignalValueOutOfRange).arg("1e+39", "FLOAT32", "-3.4028235e+38", "3.4028235e+38")},
        {"W_TXT", "PUMP-07", m.msg(Msg::SignalTextTooLong).arg("PUMP-07").arg(7).arg("STRING(2)").arg(4)},
        {"W_BIT", "1", m.msg(Msg::SimSigNotBool).arg("BOOL", "1")},
        {"V0", "1", m.msg(Msg::SimSigReadList)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.text);
        const Result<> written =
            run.values->write(plant.indexOf(QString::fromLatin1(c.signal)), QString::fromLatin1(c.text));
        ASSERT_FALSE(written);
        // The reason is wrapped in a message naming the signal, and the whole text must match.
        EXPECT_EQ(written.error(), m.msg(Msg::SimSigNotWritten).arg(QString::fromLatin1(c.signal), c.reason));
    }
    EXPECT_EQ(run.sim->output(), before);
}

} // namespace
} // namespace marvex::test
