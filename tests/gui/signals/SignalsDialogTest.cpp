// Signals offscreen, opened from Set Access and driven by objectName: the states of carried,
// not carried and torn signals on the lists Set Access shows, edits with Undo and Redo, a
// block paste, a failing cell, the sort, OK's checks and save, Cancel's question, and CSV
// import and export through the chooser.
#include "AccessTestSupport.h"
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/signals/SignalCsv.h"
#include "core/signals/SignalFile.h"
#include "core/tables/AreaMap.h"
#include "gui/access/GuiRequestGrid.h"
#include "gui/access/UComon.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "gui/signals/USignals.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

constexpr int kState = kSignalFieldCount + 3;
constexpr int kByte = kSignalFieldCount;
constexpr int kPlc = kSignalFieldCount + 2;

Signal holding(const char* name, int address, const char* type)
{
    Signal s;
    s.name = QString::fromLatin1(name);
    s.slave = Ipv4Address::of({192, 168, 1, 10});
    s.address = address;
    s.type = *signalTypeOf(QString::fromLatin1(type));
    return s;
}

struct SignalsDialogTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant"));
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> access;
    TFSignals* dialog = nullptr;
    QString chosen; // the file the CSV chooser gives

    SignalsDialogTest()
    {
        writeParGen(ws.ctx->configuration.parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "32"}});
        // Holding registers 100..103 at byte 4 (row 1), 104..105 at byte 12 (row 2).
        RequestTable read(SdoList::Read);
        for (int r = 1; r <= 2; ++r)
            setValidRow(read, r);
        setRow(read, 1, {{R_Address_Mod, "100"}, {R_NPoint, "4"}, {R_Address_Profi, "4"}, {R_Swap, "N"}});
        setRow(read, 2, {{R_Address_Mod, "104"}, {R_NPoint, "2"}, {R_Address_Profi, "12"}, {R_Swap, "N"}});
        EXPECT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, RequestTable(SdoList::Write)));
        EXPECT_TRUE(saveSignals(
            ws.ctx->configuration.signalsPath(),
            {holding("Temperature", 101, "FLOAT32"), holding("Energy", 103, "INT32"), holding("Spare", 500, "INT16")}));
        access = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, ws.prompter);
        dialog = child<TFSignals>(*access, "TFSignals");
        dialog->setCsvFileChooser([this](QWidget*, bool, const QString&) { return chosen; });
        access->show();
        QApplication::processEvents();
    }

    // Opens Signals from Set Access's button and runs action in it once it is up.
    bool inSignals(const std::function<void(TFSignals&)>& action)
    {
        const ModalWatch watch = whenModalReady<TFSignals>(QStringLiteral("TFSignals"), [&](TFSignals& d) {
            action(d);
            if (d.isVisible()) {
                ws.prompter.answers = {true};
                d.reject();
            }
        });
        QTest::mouseClick(child<QPushButton>(*access, "Btn_Signals"), Qt::LeftButton);
        return watch.acted();
    }
    QTableView* grid() { return child<QTableView>(*dialog, "G_Signals"); }
    QVariant data(int row, int column, int role = Qt::DisplayRole)
    {
        return grid()->model()->index(row, column).data(role);
    }
    QString text(int row, SignalField field) { return data(row, int(field)).toString(); }
    QStringList names()
    {
        QStringList n;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            n << text(r, SignalField::Name);
        return n;
    }
    void setText(int row, SignalField field, const char* value)
    {
        grid()->model()->setData(grid()->model()->index(row, int(field)), QString::fromUtf8(value));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) { QTest::keyClick(grid(), k, m); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(*dialog, name), Qt::LeftButton); }
};

TEST_F(SignalsDialogTest, OpensFromSetAccessWithEachSignalsPlaceAndState)
{
    ASSERT_TRUE(inSignals([&](TFSignals& d) {
        EXPECT_EQ(&d, dialog);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Spare"}));
        EXPECT_FALSE(child<QLabel>(d, "L_NotPlaced")->isVisibleTo(&d));
        EXPECT_EQ(data(0, kByte).toInt(), 6);
        EXPECT_EQ(data(0, kPlc).toString(), QStringLiteral("%IW3"));
        EXPECT_EQ(data(0, kState).toString(), QStringLiteral("carried by row 1"));
        EXPECT_EQ(data(0, kState, Qt::BackgroundRole).value<QColor>(), QColor(QRgb(rowColour(1))));
        EXPECT_EQ(data(1, kState).toString(), QStringLiteral("torn: rows 1, 2"));
        EXPECT_FALSE(data(1, kByte).isValid());
        EXPECT_EQ(data(2, kState).toString(), QStringLiteral("not carried"));
        EXPECT_FALSE(data(2, kState, Qt::BackgroundRole).isValid());
        auto* warnings = child<QListWidget>(d, "LB_Warnings");
        ASSERT_EQ(warnings->count(), 1);
        EXPECT_TRUE(warnings->item(0)->text().contains(QStringLiteral("Spare")));

        // The torn signal refuses OK, the one not carried does not.
        click("Btn_OK");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        const QString refusal = ws.prompter.errors().front();
        EXPECT_TRUE(refusal.startsWith(ws.ctx->msg(Msg::SigWinNotSaved) + QLatin1Char('\n')));
        EXPECT_TRUE(refusal.contains(QStringLiteral("Energy")));
        EXPECT_FALSE(refusal.contains(QStringLiteral("Spare")));
        EXPECT_TRUE(d.isVisible());
    }));

    // Lists of Set Access that fail their checks, unsaved: nothing is placed, and it says so.
    auto* read = child<QTableView>(*access, "ACG_Modbus_Read");
    read->model()->setData(read->model()->index(0, requestModel(read)->table().fieldColumn(R_Address_Profi)),
                           QStringLiteral("31"));
    ASSERT_TRUE(inSignals([&](TFSignals& d) {
        EXPECT_TRUE(child<QLabel>(d, "L_NotPlaced")->isVisibleTo(&d));
        EXPECT_EQ(child<QLabel>(d, "L_NotPlaced")->text(), ws.ctx->msg(Msg::SigWinNotPlaced));
        EXPECT_FALSE(data(0, kState).isValid());
        EXPECT_FALSE(child<QListWidget>(d, "LB_Warnings")->isVisibleTo(&d));
    }));
}

TEST_F(SignalsDialogTest, EditsPasteAndSortAreUndoneAndRedoneAndAFailingCellSaysWhy)
{
    ASSERT_TRUE(inSignals([&](TFSignals&) {
        setText(2, SignalField::Address, "x");
        EXPECT_EQ(data(2, int(SignalField::Address), Qt::ToolTipRole).toString(),
                  QStringLiteral("\"x\" is not an address: 0 to 65535"));
        EXPECT_TRUE(data(2, int(SignalField::Address), Qt::BackgroundRole).isValid());
        EXPECT_FALSE(data(2, int(SignalField::Name), Qt::BackgroundRole).isValid());
        EXPECT_FALSE(data(2, kState).isValid());

        // A block of two lines pasted from the current cell on, the second a new row.
        QGuiApplication::clipboard()->setText(QStringLiteral("Level\tread\nFlow\tread\n"));
        grid()->setCurrentIndex(grid()->model()->index(2, 0));
        key(Qt::Key_V);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Level", "Flow"}));
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("x"));

        // A click on a heading sorts; again, the other way.
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        EXPECT_EQ(names(), (QStringList{"Energy", "Flow", "Level", "Temperature"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        EXPECT_EQ(names(), (QStringList{"Temperature", "Level", "Flow", "Energy"}));

        // Copy of a block.
        grid()->selectionModel()->select(
            QItemSelection(grid()->model()->index(0, 0), grid()->model()->index(1, int(SignalField::List))),
            QItemSelectionModel::ClearAndSelect);
        key(Qt::Key_C);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Temperature\tread\nLevel\tread\n"));

        key(Qt::Key_Z);
        key(Qt::Key_Z);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Level", "Flow"}));
        key(Qt::Key_Z);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Spare"}));
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("x"));
        key(Qt::Key_Z);
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("500"));
        EXPECT_FALSE(data(2, int(SignalField::Address), Qt::BackgroundRole).isValid());
        key(Qt::Key_Y);
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("x"));
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Level", "Flow"}));
    }));
}

TEST_F(SignalsDialogTest, OkSavesWhenEverySignalReadsAndCancelAsksAfterAnEdit)
{
    const QString path = ws.ctx->configuration.signalsPath();
    const QByteArray stored = readFile(path);
    ASSERT_TRUE(inSignals([&](TFSignals&) {
        click("Btn_Cancel");
        EXPECT_TRUE(ws.prompter.boxes.empty()) << "nothing changed: no question";
        EXPECT_FALSE(dialog->isVisible());
    }));

    ASSERT_TRUE(inSignals([&](TFSignals&) {
        grid()->setCurrentIndex(grid()->model()->index(1, 0));
        click("Btn_DeleteRow");
        EXPECT_EQ(names(), (QStringList{"Temperature", "Spare"}));
        ws.prompter.answers = {false};
        click("Btn_Cancel");
        EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::ExitWithoutSaving)});
        EXPECT_TRUE(dialog->isVisible());

        // A blank row added is no signal; a row that does not read refuses with its cell.
        click("Btn_AddRow");
        EXPECT_EQ(names(), (QStringList{"Temperature", "Spare", ""}));
        click("Btn_AddRow");
        setText(3, SignalField::Name, "Half");
        ws.prompter.clear();
        click("Btn_OK");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        EXPECT_TRUE(ws.prompter.errors().front().contains(QStringLiteral("Row 4, List: ")))
            << ws.prompter.errors().front().toStdString();
        EXPECT_EQ(readFile(path), stored);

        key(Qt::Key_Z);
        key(Qt::Key_Z);
        ws.prompter.clear();
        click("Btn_OK");
        EXPECT_TRUE(ws.prompter.errors().isEmpty()) << ws.prompter.errors().join('\n').toStdString();
        EXPECT_FALSE(dialog->isVisible());
    }));
    const Expected<SignalList, Error> saved = loadSignals(path, english());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (SignalList{holding("Temperature", 101, "FLOAT32"), holding("Spare", 500, "INT16")}));
}

TEST_F(SignalsDialogTest, ImportAndExportGoThroughTheChooser)
{
    ASSERT_TRUE(inSignals([&](TFSignals&) {
        chosen = ws.path(QStringLiteral("signals out"));
        click("Btn_Export");
        const QString written = chosen + QStringLiteral(".csv");
        EXPECT_EQ(ws.prompter.informations(),
                  QStringList{ws.ctx->msg(Msg::FileWritten).arg(QDir::toNativeSeparators(written))});
        EXPECT_EQ(readFile(written), signalListCsv({holding("Temperature", 101, "FLOAT32"),
                                                    holding("Energy", 103, "INT32"), holding("Spare", 500, "INT16")}));

        // A file of another header is refused with its reasons; the rows stay.
        chosen = ws.path(QStringLiteral("other.csv"));
        writeFile(chosen, "Tag,Register\r\nA,40001\r\n");
        ws.prompter.clear();
        click("Btn_Import");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        EXPECT_TRUE(ws.prompter.errors().front().startsWith(
            ws.ctx->msg(Msg::CsvNotImported).arg(QDir::toNativeSeparators(chosen)) + QLatin1Char('\n')));
        EXPECT_EQ(names().size(), 3);

        chosen = ws.path(QStringLiteral("mine.csv"));
        writeFile(chosen, signalListCsv({holding("Pressure", 102, "INT16")}));
        click("Btn_Import");
        EXPECT_EQ(names(), QStringList{"Pressure"});
        EXPECT_EQ(data(0, kByte).toInt(), 8);
        key(Qt::Key_Z);
        EXPECT_EQ(names().size(), 3);

        // An export of rows that do not read is refused before any file is asked for.
        setText(0, SignalField::Type, "REAL");
        chosen = ws.path(QStringLiteral("never.csv"));
        ws.prompter.clear();
        click("Btn_Export");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        EXPECT_TRUE(ws.prompter.errors().front().startsWith(ws.ctx->msg(Msg::SigWinNotExported)));
        EXPECT_FALSE(QFile::exists(chosen));
    }));
}

} // namespace
} // namespace marvex::test
