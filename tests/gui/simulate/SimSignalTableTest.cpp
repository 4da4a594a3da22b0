// The signals table of the simulator window, offscreen and driven by objectName against a
// pymodbus slave on 127.0.0.1 holding known values in every type and word order.
#include "SimSignalsTestSupport.h"
#include "WindowTestSupport.h"
#include "core/tables/Csv.h"
#include "gui/simulate/SignalTrend.h"
#include "gui/simulate/SimSignalTable.h"
#include "gui/simulate/USimulator.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Positions in G_Signals, used as plain ints; their order has to follow the table's columns, or a
// check would read its neighbour's text.
enum Column { C_Name, C_Value, C_Unit, C_Raw, C_Stale, C_Changed };

// Each test fills the slave, loads the configuration, shows the window and only then calls
// start(); cells are found by signal name through the plant's list, whose order is the order of
// the table's rows.
struct SignalWindow : ::testing::Test {
    SignalWindow()
        : window(*plant.config.ws.ctx, plant.config.ws.prompter)
    {
    }
    QTableWidget* grid() { return child<QTableWidget>(window, "G_Signals"); }
    // QTableWidget::item() gives null where there is no item, so this needs a loaded configuration
    // and a name the plant's list holds.
    QString cell(const QString& name, int column) { return grid()->item(plant.indexOf(name), column)->text(); }
    // Setting the item's text raises the table's change signal as an ended edit does, but passes
    // by the editable flag; that flag is therefore checked on its own.
    void type(const QString& name, const QString& text) { grid()->item(plant.indexOf(name), C_Value)->setText(text); }
    // The output area is read as eight bytes a row: byte 10 is row 1, column 2.
    QString outputByte(int i) { return child<QTableWidget>(window, "G_Output")->item(i / 8, i % 8)->text(); }
    void start(int port)
    {
        child<QPushButton>(window, "Btn_Add_Substitution")->click();
        QTableWidget* table = child<QTableWidget>(window, "G_Substitutions");
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("10.1.2.3")));
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("127.0.0.1:%1").arg(port)));
        child<QPushButton>(window, "Btn_Start")->click();
    }

    // Declared before the window, which is built from its context and prompter: members are
    // constructed in this order and destroyed in reverse.
    SignalPlant plant;
    TFSimulator window;
};

TEST_F(SignalWindow, ShowsTheEngineeringValuesLiveAndTakesTypedValuesOfWriteSignals)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    plant.fill(server);
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    ASSERT_TRUE(child<QWidget>(window, "W_Signals")->isVisible());
    ASSERT_EQ(grid()->rowCount(), int(plant.list.size()));
    EXPECT_EQ(cell("V0", C_Unit), QStringLiteral("°C"));
    EXPECT_EQ(cell("V0", C_Value), QString());
    // A signal that no request carries says so before any run, while one that is carried stays
    // empty until its first answer.
    EXPECT_EQ(cell("Unread", C_Value), english().msg(Msg::SimSigNotCarried));
    EXPECT_FALSE(grid()->item(plant.indexOf("V0"), C_Value)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid()->item(plant.indexOf("W_I16"), C_Value)->flags() & Qt::ItemIsEditable);

    start(server.port());
    // Waits for a coil and a register value, since one of them being there does not show that the
    // other has been answered.
    ASSERT_TRUE(
        runUntil([&] { return cell("C4", C_Value) == QLatin1String("false") && !cell("V0", C_Value).isEmpty(); }));
    for (std::size_t i = 0; i < heldValues().size(); ++i) {
        const HeldValue& v = heldValues()[i];
        const QString name = QStringLiteral("V%1").arg(i);
        SCOPED_TRACE(std::string(v.type) + " " + v.order);
        EXPECT_EQ(cell(name, C_Value), QString::fromLatin1(v.text));
        // The held registers are brought to the table's form, upper case pairs with spaces: "ffec"
        // would become "FF EC".
        EXPECT_EQ(cell(name, C_Raw), QString::fromLatin1(QByteArray::fromHex(v.registers).toHex(' ')).toUpper());
        EXPECT_EQ(cell(name, C_Stale), QString());
        EXPECT_FALSE(cell(name, C_Changed).isEmpty());
    }
    EXPECT_EQ(cell("C3", C_Value), QStringLiteral("true"));

    // A typed value goes into the output area as its bytes; a refused one changes nothing.
    type("W_I16", QStringLiteral("-10.2"));
    // The cell shows what the stored register gives back, not the text typed: bytes 4 and 5 hold
    // FFEC, which is -20 as a signed 16-bit number and reads back as -10.
    EXPECT_EQ(cell("W_I16", C_Value), QStringLiteral("-10"));
    EXPECT_EQ(outputByte(4) + outputByte(5), QStringLiteral("FFEC"));
    // The grid could show bytes the run never gets, so the simulator's own output area is compared
    // too.
    EXPECT_EQ(window.simulator()->output().mid(4, 2), QByteArray::fromHex("ffec"));
    type("W_I16", QStringLiteral("abc"));
    EXPECT_EQ(cell("W_I16", C_Value), QStringLiteral("-10"));
    EXPECT_EQ(outputByte(4) + outputByte(5), QStringLiteral("FFEC"));
    // The reason for the refusal is itself a message, put into the outer one beside the signal's
    // name; the box and the label both show the whole.
    const QString refusal =
        english().msg(Msg::SimSigNotWritten).arg("W_I16", english().msg(Msg::SimSigNotNumber).arg("INT16", "abc"));
    ASSERT_FALSE(plant.config.ws.prompter.boxes.empty());
    EXPECT_EQ(plant.config.ws.prompter.boxes.back().text, refusal);
    EXPECT_EQ(child<QLabel>(window, "L_Record_State")->text(), refusal);
    type("W_BIT", QStringLiteral("true"));
    // Byte 10 is 10 and byte 11 is 00: only bit 4 of the first byte is set, which is bit 12 of the
    // big-endian register.
    EXPECT_EQ(outputByte(10) + outputByte(11), QStringLiteral("1000"));

    // A slave that stops answering leaves its values marked stale.
    server.kill();
    ASSERT_TRUE(runUntil([&] { return cell("V0", C_Stale) == english().msg(Msg::SimSigStaleMark); }));
    // Going stale keeps the last value read.
    EXPECT_EQ(cell("V0", C_Value), QStringLiteral("123.456"));
}

TEST_F(SignalWindow, FeedsTheTrendWithTheNumbersOfTheRunsSignals)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    plant.fill(server);
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    auto* list = child<QListWidget>(*window.trendWindow(), "LB_Signals");
    EXPECT_EQ(list->count(), 0);
    start(server.port());
    // The checks that a signal is absent mean something only once the list has been filled, as an
    // empty list would pass them all.
    ASSERT_TRUE(runUntil([&] { return !list->findItems(QStringLiteral("V0"), Qt::MatchStartsWith).isEmpty(); }));
    // Numbers and BOOLs reach the trend; texts and signals no request carries do not.
    EXPECT_FALSE(list->findItems(QStringLiteral("C3"), Qt::MatchStartsWith).isEmpty());
    EXPECT_TRUE(list->findItems(QStringLiteral("Unread"), Qt::MatchStartsWith).isEmpty());
    EXPECT_TRUE(list->findItems(QStringLiteral("W_TXT"), Qt::MatchStartsWith).isEmpty());
    for (std::size_t i = 0; i < heldValues().size(); ++i) {
        if (QByteArray(heldValues()[i].type).startsWith("STRING")) {
            // Matched exactly, since the prefix V1 would also find a name such as V10.
            EXPECT_TRUE(list->findItems(QStringLiteral("V%1").arg(i), Qt::MatchExactly).isEmpty());
        }
    }
}

TEST_F(SignalWindow, RecordsTheSignalsToTheFileChosenUntilStoppedOrTheRunEnds)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    plant.fill(server);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("signals.csv"));
    auto* table = child<SimSignalTable>(window, "W_Signals");
    QString caption;
    // Stands in for the file dialog, which would block the test. It captures locals by reference
    // while the window outlives them, so it must not be called after this body ends.
    table->setFileChooser([&](QWidget*, const QString& asked) {
        caption = asked;
        return QString(path);
    });
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    QPushButton* record = child<QPushButton>(window, "Btn_Record");
    EXPECT_FALSE(record->isEnabled()); // nothing runs
    start(server.port());
    ASSERT_TRUE(runUntil([&] { return record->isEnabled(); }));
    record->click();
    EXPECT_EQ(caption, english().msg(Msg::FileTitleRecording));
    EXPECT_EQ(record->text(), english().msg(Msg::SimRecordStop));
    runFor(1100); // two lines, a second apart
    // The run is stopped, not the recording, which has to end with it.
    child<QPushButton>(window, "Btn_Stop")->click();
    const QString ended = child<QLabel>(window, "L_Record_State")->text();
    // Only the text before the message's first placeholder is compared, so what is filled in does
    // not matter.
    EXPECT_TRUE(ended.startsWith(english().msg(Msg::SimRecordEnded).section('%', 0, 0))) << ended.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto records = csv::readRecords(file.readAll(), english());
    ASSERT_TRUE(records);
    // The header and at least the two lines recorded.
    ASSERT_GE(records->size(), 3U);
    EXPECT_EQ(records->front().fields[1], QStringLiteral("V0 (°C)"));
    EXPECT_EQ(records->back().fields[1], QStringLiteral("123.456"));
    // The button's caption is waited for, as it need not be back at the moment Stop returns.
    ASSERT_TRUE(runUntil([&] { return record->text() == english().msg(Msg::SimRecord); }));

    // Without signals.xml the window is as it was: no table.
    QFile::remove(plant.config.ws.ctx->configuration.signalsPath());
    ASSERT_TRUE(window.Load_Configuration());
    // The pointer was taken before the reload, so this relies on the same widget being hidden, not
    // replaced.
    EXPECT_FALSE(table->isVisible());
}

} // namespace
} // namespace marvex::test
