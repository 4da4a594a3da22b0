// The byte-order finder of the simulator window, driven by objectName: the bytes selected in
// the input area as types and word orders, the line for a selection it cannot read, and Make
// Signal into signals.xml; the values against a pymodbus slave on 127.0.0.1.
#include "ImageTestSupport.h"
#include "ModbusTestServer.h"
#include "WindowTestSupport.h"
#include "core/signals/SignalFile.h"
#include "core/simulate/ByteOrderFinder.h"
#include "core/simulate/SimulatorTexts.h"
#include "gui/simulate/USimulator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Four holding registers from 0 at bytes 0..7 (Mnemonic FLOW), coils at bytes 8 and 9; 16 bytes.
struct FinderWindow : ::testing::Test {
    FinderWindow()
        : window(*config.ws.ctx, config.ws.prompter)
    {
        config.putParGen(parGenXml({{"Profi_NB_IN", "16"}, {"Profi_NB_OUT", "4"}}));
        config.putSdo(sdoXml({readRow().set("NPoint", "4").set("PollTime", "50").set("Mnemonic", "FLOW"),
                              readRow().set("Type", "Coil Status").set("NPoint", "16").set("Address_Profi", "8")},
                             {}));
    }
    // Selects bytes first..last of the input area, as a drag along a line of the grid does.
    void select(int first, int last)
    {
        QTableWidget* grid = child<QTableWidget>(window, "G_Input");
        grid->clearSelection();
        for (int byte = first; byte <= last; ++byte)
            grid->setRangeSelected(QTableWidgetSelectionRange(byte / 8, byte % 8, byte / 8, byte % 8), true);
    }
    QString line() { return child<QLabel>(window, "L_Finder")->text(); }
    QTableWidget* table() { return child<QTableWidget>(window, "G_Finder"); }
    // The cell of a number type and word order.
    QTableWidgetItem* item(DataType type, WordOrder order)
    {
        const auto row = std::find(kFinderTypes.begin(), kFinderTypes.end(), type) - kFinderTypes.begin();
        const auto column = std::find(kFinderOrders.begin(), kFinderOrders.end(), order) - kFinderOrders.begin();
        return table()->item(int(row), int(column));
    }
    QString cell(DataType type, WordOrder order) { return item(type, order)->text(); }
    void choose(DataType type, WordOrder order) { table()->setCurrentItem(item(type, order)); }
    QPushButton* make() { return child<QPushButton>(window, "Btn_Make_Signal"); }
    const MessageTable& m() const { return config.ws.ctx->messages; }

    ImageConfiguration config;
    TFSimulator window;
};

TEST_F(FinderWindow, SaysWhyASelectionCannotBeReadAndNeverShowsAnEmptyPanel)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    const SimulatorTexts& texts = window.simulator()->texts();
    EXPECT_EQ(line(), m().msg(Msg::FinderPrompt));
    // The finder shares its place with the output area and comes to the front with a selection.
    QTabWidget* tabs = child<QTabWidget>(window, "TW_Areas");
    EXPECT_EQ(tabs->currentIndex(), 0);
    const struct {
        int first, last;
        QString line;
    } cases[] = {
        {3, 3, m().msg(Msg::FinderOneByte).arg(3)},
        {1, 2, m().msg(Msg::FinderMidRegister).arg(1).arg(texts.requestName(0)).arg(0)},
        {6, 9, m().msg(Msg::FinderSeveral).arg(6).arg(9).arg(texts.requestName(0) + "; " + texts.requestName(1))},
        {8, 8, m().msg(Msg::FinderBits).arg(8).arg(texts.requestName(1))},
        {12, 13, m().msg(Msg::FinderNoRequest).arg(12)},
    };
    for (const auto& c : cases) {
        select(0, 3); // a reading first, which the refused selection then takes away
        ASSERT_EQ(cell(DataType::Int16, WordOrder::ABCD), QStringLiteral("0"));
        select(c.first, c.last);
        EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("SA_Finder"));
        EXPECT_EQ(line(), c.line);
        EXPECT_EQ(cell(DataType::Int16, WordOrder::ABCD), QString());
        EXPECT_FALSE(make()->isEnabled());
    }
    // Bytes with a gap between them.
    QTableWidget* grid = child<QTableWidget>(window, "G_Input");
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 3, 0, 3), true);
    EXPECT_EQ(line(), m().msg(Msg::FinderNotInRow));
}

TEST_F(FinderWindow, MakesTheSignalOfTheChosenCellIntoTheConfiguration)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    select(2, 5);
    EXPECT_TRUE(line().startsWith(
        m().msg(Msg::FinderShows)
            .arg(2)
            .arg(5)
            .arg(1)
            .arg(2)
            .arg(window.simulator()->texts().requestName(0), window.simulator()->texts().functionText(3))))
        << line().toStdString();
    EXPECT_TRUE(line().endsWith(m().msg(Msg::FinderNotAnswered)));
    EXPECT_EQ(cell(DataType::Float32, WordOrder::CDAB), QStringLiteral("0"));
    EXPECT_EQ(cell(DataType::Int64, WordOrder::ABCD), QStringLiteral("\u2014"));
    EXPECT_EQ(child<QLineEdit>(window, "LE_Finder_Name")->text(), QStringLiteral("FLOW_1"));
    EXPECT_FALSE(make()->isEnabled());
    choose(DataType::Int64, WordOrder::ABCD); // does not fit: nothing to make
    EXPECT_FALSE(make()->isEnabled());
    choose(DataType::Float32, WordOrder::CDAB);
    ASSERT_TRUE(make()->isEnabled());
    make()->click();
    EXPECT_TRUE(config.ws.prompter.boxes.empty());
    EXPECT_EQ(child<QLabel>(window, "L_Finder_Made")->text(),
              m().msg(Msg::FinderMade)
                  .arg(QStringLiteral("FLOW_1"), QStringLiteral("FLOAT32"), QStringLiteral("CDAB"))
                  .arg(1));
    const Expected<SignalList, Error> file = loadSignals(config.ws.ctx->configuration.signalsPath(), m());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 1u);
    EXPECT_EQ(file->front().name, QStringLiteral("FLOW_1"));
    EXPECT_EQ(file->front().address, 1);
    EXPECT_EQ(file->front().type, SignalType{DataType::Float32});
    EXPECT_EQ(file->front().order, WordOrder::CDAB);

    // The same name again is refused with the reason, the file as it was.
    make()->click();
    ASSERT_EQ(config.ws.prompter.boxes.size(), 1u);
    EXPECT_EQ(config.ws.prompter.boxes.front().kind, RecordingPrompter::Box::Error);
    EXPECT_TRUE(config.ws.prompter.boxes.front().text.contains(
        m().msg(Msg::FinderNameTaken).arg(QDir::toNativeSeparators(config.ws.ctx->configuration.signalsPath()))));
    const Expected<SignalList, Error> again = loadSignals(config.ws.ctx->configuration.signalsPath(), m());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 1u);
}

TEST_F(FinderWindow, ShowsTheSlavesValueInEachTypeAndOrderWhileItRuns)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    server.set("hr", 0, {0xE979, 0x42F6}); // 123.456 as FLOAT32, low word first
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    child<QPushButton>(window, "Btn_Add_Substitution")->click();
    QTableWidget* substitutions = child<QTableWidget>(window, "G_Substitutions");
    substitutions->setItem(0, 0, new QTableWidgetItem(QStringLiteral("10.1.2.3")));
    substitutions->setItem(0, 1, new QTableWidgetItem(QStringLiteral("127.0.0.1:%1").arg(server.port())));
    select(0, 3);
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(runUntil([&] { return cell(DataType::Float32, WordOrder::CDAB) == QLatin1String("123.456"); }))
        << cell(DataType::Float32, WordOrder::CDAB).toStdString() << " / " << line().toStdString();
    EXPECT_FALSE(line().endsWith(m().msg(Msg::FinderNotAnswered)));
    EXPECT_EQ(cell(DataType::Int32, WordOrder::ABCD), QStringLiteral("-377928970"));
    EXPECT_EQ(cell(DataType::UInt16, WordOrder::ABCD), QStringLiteral("59769"));
    // The slave's value changes: the table follows.
    server.set("hr", 0, {0x42F6, 0xE979});
    ASSERT_TRUE(runUntil([&] { return cell(DataType::Float32, WordOrder::ABCD) == QLatin1String("123.456"); }));
    child<QPushButton>(window, "Btn_Stop")->click();
}

} // namespace
} // namespace marvex::test
