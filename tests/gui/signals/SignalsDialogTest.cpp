// Signals offscreen, opened from Set Access and driven by objectName: the states of carried,
// not carried and torn signals on the lists Set Access shows, edits with Undo and Redo, a
// block paste, a failing cell, the sort, OK's checks and save, Cancel's question, CSV import
// and export through the chooser, the mapping of another header's columns, and device
// templates saved and applied.
#include "AccessTestSupport.h"
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/signals/SignalCsv.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalTemplates.h"
#include "core/tables/AreaMap.h"
#include "gui/access/GuiRequestGrid.h"
#include "gui/access/UComon.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "gui/signals/USignalColumns.h"
#include "gui/signals/USignalTemplates.h"
#include "gui/signals/USignals.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The grid shows the fields of a signal first, with the SignalField value as column number, and
// the derived columns after them. These constants count from kSignalFieldCount, so they move along
// when a field is added.
constexpr int kState = kSignalFieldCount + 3;
constexpr int kByte = kSignalFieldCount;
constexpr int kPlc = kSignalFieldCount + 2;

Signal holding(const char* name, int address, const char* type)
{
    Signal s;
    s.name = QString::fromLatin1(name);
    s.slave = Ipv4Address::of({192, 168, 1, 10});
    s.address = address;
    // The result of signalTypeOf is dereferenced unchecked, so type must be a name it knows. The
    // members not set here keep their defaults, which the comparisons with loaded signals rely on.
    s.type = *signalTypeOf(QString::fromLatin1(type));
    return s;
}

// Builds a configuration with two read requests and three signals, opens Set Access on it and
// drives the Signals dialog from there. Every test starts from the rows Temperature, Energy and
// Spare: one carried, one torn and one not carried.
struct SignalsDialogTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant"));
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> access;
    // Not owned here: the dialog is a child of access and is the same object at each opening.
    TFSignals* dialog = nullptr;
    // Read at the moment the chooser is called, so a test sets it before it clicks Import or
    // Export.
    QString chosen;     // the file the CSV chooser gives
    QStringList titles; // the titles of its file dialogs

    SignalsDialogTest()
    {
        writeParGen(ws.ctx->configuration.parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "32"}});
        // Holding registers 100..103 at byte 4 (row 1), 104..105 at byte 12 (row 2).
        RequestTable read(SdoList::Read);
        // Fills the whole row with valid values first; setRow below then overrides just the fields
        // that matter here.
        for (int r = 1; r <= 2; ++r)
            setValidRow(read, r);
        setRow(read, 1, {{R_Address_Mod, "100"}, {R_NPoint, "4"}, {R_Address_Profi, "4"}, {R_Swap, "N"}});
        setRow(read, 2, {{R_Address_Mod, "104"}, {R_NPoint, "2"}, {R_Address_Profi, "12"}, {R_Swap, "N"}});
        EXPECT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, RequestTable(SdoList::Write)));
        // A register takes two bytes. Temperature covers registers 101 and 102, both in row 1.
        // Energy covers 103 and 104, the last of row 1 and the first of row 2, so it is torn. No
        // request reads 500, so Spare is not carried.
        EXPECT_TRUE(saveSignals(
            ws.ctx->configuration.signalsPath(),
            {holding("Temperature", 101, "FLOAT32"), holding("Energy", 103, "INT32"), holding("Spare", 500, "INT16")}));
        // Created after the three files are on disk, so that the window finds them when it loads
        // the configuration.
        access = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, ws.prompter);
        dialog = child<TFSignals>(*access, "TFSignals");
        // Stands in for the file dialog, which would wait for a user. The flag is ignored, and the
        // titles tell an export from an import.
        dialog->setCsvFileChooser([this](QWidget*, bool, const QString& title) {
            titles << title;
            return chosen;
        });
        access->show();
        QApplication::processEvents();
    }

    // Opens Signals from Set Access's button and runs action in it once it is up.
    bool inSignals(const std::function<void(TFSignals&)>& action)
    {
        // Has to be set before the click: the dialog is modal, so the click returns only once the
        // dialog has closed.
        const ModalWatch watch = whenModalReady<TFSignals>(QStringLiteral("TFSignals"), [&](TFSignals& d) {
            action(d);
            // An action may leave the dialog open, also when a failed ASSERT returns from it
            // early. The reject, with Yes ready for the question about unsaved edits, ends the
            // modal loop; otherwise the click below would not return.
            if (d.isVisible()) {
                ws.prompter.answers = {true};
                d.reject();
            }
        });
        QTest::mouseClick(child<QPushButton>(*access, "Btn_Signals"), Qt::LeftButton);
        // False when the dialog never came up. Callers assert on it, as the checks inside action
        // would otherwise be skipped without a failure.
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
        // Goes through the model as typing in the cell does, so it counts as one edit for Undo,
        // and a text that does not read is kept in the cell.
        grid()->model()->setData(grid()->model()->index(row, int(field)), QString::fromUtf8(value));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) { QTest::keyClick(grid(), k, m); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(*dialog, name), Qt::LeftButton); }
    static void click(QWidget& window, const char* name)
    {
        QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
    }
    // Clicks the button of the Signals window and runs action in the step of type W it opens.
    template <typename W>
    bool inStep(const char* button, const char* objectName, const std::function<void(W&)>& action)
    {
        // The step is modal on top of Signals, so click returns only after it closes. Unlike
        // inSignals, nothing closes it here: action has to end it with OK, Import or Cancel.
        const ModalWatch watch = whenModalReady<W>(QString::fromLatin1(objectName), action);
        click(button);
        // The window's keys work again once it is active.
        if (!watch.acted())
            return false;
        dialog->activateWindow();
        return QTest::qWaitForWindowActive(dialog);
    }
    // Relies on the heading messages being numbered one after the other in the order of
    // SignalField.
    QString heading(SignalField field) const { return ws.ctx->msg(Msg::SigWinHeading + int(field)); }
};

TEST_F(SignalsDialogTest, OpensFromSetAccessWithEachSignalsPlaceAndState)
{
    ASSERT_TRUE(inSignals([&](TFSignals& d) {
        EXPECT_EQ(&d, dialog);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Spare"}));
        EXPECT_FALSE(child<QLabel>(d, "L_NotPlaced")->isVisibleTo(&d));
        // Register 101 is one past the start of row 1, so its byte is 4 + 1 * 2 = 6; as a word
        // address that is 6 / 2 = 3, hence %IW3.
        EXPECT_EQ(data(0, kByte).toInt(), 6);
        EXPECT_EQ(data(0, kPlc).toString(), QStringLiteral("%IW3"));
        EXPECT_EQ(data(0, kState).toString(), QStringLiteral("carried by row 1"));
        // The state cell takes the colour of the request row that carries the signal, so the grid
        // can be matched with the lists of Set Access.
        EXPECT_EQ(data(0, kState, Qt::BackgroundRole).value<QColor>(), QColor(QRgb(rowColour(1))));
        EXPECT_EQ(data(1, kState).toString(), QStringLiteral("torn: rows 1, 2"));
        // A torn signal has no single place, so its byte cell stays empty.
        EXPECT_FALSE(data(1, kByte).isValid());
        EXPECT_EQ(data(2, kState).toString(), QStringLiteral("not carried"));
        EXPECT_FALSE(data(2, kState, Qt::BackgroundRole).isValid());
        auto* warnings = child<QListWidget>(d, "LB_Warnings");
        // Just the signal that is not carried is listed as a warning; the torn one is held back
        // for OK, which refuses it.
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
    // Four registers from byte 31 on would need bytes 31 to 38, past the 32 input bytes set in
    // ParGen, so the row fails its check. Signals works on the edited list of Set Access, without
    // a save in between.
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
        // The first of four edits in this test: this text, the paste and two sorts. The undo steps
        // further down take them back in reverse order.
        setText(2, SignalField::Address, "x");
        EXPECT_EQ(data(2, int(SignalField::Address), Qt::ToolTipRole).toString(),
                  QStringLiteral("\"x\" is not an address: 0 to 65535"));
        EXPECT_TRUE(data(2, int(SignalField::Address), Qt::BackgroundRole).isValid());
        EXPECT_FALSE(data(2, int(SignalField::Name), Qt::BackgroundRole).isValid());
        // A signal with a failing cell can't be placed, so its state is empty rather than "not
        // carried".
        EXPECT_FALSE(data(2, kState).isValid());

        // A block of two lines pasted from the current cell on, the second a new row.
        QGuiApplication::clipboard()->setText(QStringLiteral("Level\tread\nFlow\tread\n"));
        // The paste starts at row 2, so its first line replaces Spare's name and list and its
        // second line is appended. The block is two columns wide, which is why the failing address
        // stays.
        grid()->setCurrentIndex(grid()->model()->index(2, 0));
        key(Qt::Key_V);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Level", "Flow"}));
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("x"));

        // A click on a heading sorts; again, the other way.
        QHeaderView* header = grid()->horizontalHeader();
        // The click lands 5 px inside the section of the first column, so it hits the heading
        // itself.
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

        // Two undos take back the two sorts. The copy in between changed nothing and takes up no
        // step.
        key(Qt::Key_Z);
        key(Qt::Key_Z);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Level", "Flow"}));
        // The whole paste is one step: the new row goes and Spare's name returns together.
        key(Qt::Key_Z);
        EXPECT_EQ(names(), (QStringList{"Temperature", "Energy", "Spare"}));
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("x"));
        key(Qt::Key_Z);
        EXPECT_EQ(text(2, SignalField::Address), QStringLiteral("500"));
        EXPECT_FALSE(data(2, int(SignalField::Address), Qt::BackgroundRole).isValid());
        // Ctrl+Y brings back the failing address, and Ctrl+Shift+Z below redoes the next step, the
        // paste.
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
        // Row 1 is Energy. With the torn signal deleted, OK at the end of this test has no reason
        // left to refuse.
        grid()->setCurrentIndex(grid()->model()->index(1, 0));
        click("Btn_DeleteRow");
        EXPECT_EQ(names(), (QStringList{"Temperature", "Spare"}));
        // No to the question keeps the dialog open with its edits.
        ws.prompter.answers = {false};
        click("Btn_Cancel");
        EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::ExitWithoutSaving)});
        EXPECT_TRUE(dialog->isVisible());

        // A blank row added is no signal; a row that does not read refuses with its cell.
        click("Btn_AddRow");
        EXPECT_EQ(names(), (QStringList{"Temperature", "Spare", ""}));
        click("Btn_AddRow");
        // Just the name is filled in, so List is the first field that fails. The message counts
        // rows from 1, so model row 3 is reported as Row 4.
        setText(3, SignalField::Name, "Half");
        ws.prompter.clear();
        click("Btn_OK");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        EXPECT_TRUE(ws.prompter.errors().front().contains(QStringLiteral("Row 4, List: ")))
            << ws.prompter.errors().front().toStdString();
        EXPECT_EQ(readFile(path), stored);

        // The two undos take back the name and the second added row. The first blank row is still
        // there when OK saves, and the file loaded below holds two signals, so blank rows are left
        // out.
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
        // Given without an extension: the export adds .csv, and the message names the completed
        // path.
        chosen = ws.path(QStringLiteral("signals out"));
        click("Btn_Export");
        const QString written = chosen + QStringLiteral(".csv");
        EXPECT_EQ(ws.prompter.informations(),
                  QStringList{ws.ctx->msg(Msg::FileWritten).arg(QDir::toNativeSeparators(written))});
        // The torn signal and the one not carried are exported too: the rows need to read, not to
        // be placed.
        EXPECT_EQ(readFile(written), signalListCsv({holding("Temperature", 101, "FLOAT32"),
                                                    holding("Energy", 103, "INT32"), holding("Spare", 500, "INT16")}));

        // A file that does not read as CSV is refused with its reason; the rows stay.
        chosen = ws.path(QStringLiteral("other.csv"));
        // The quote before List is never closed, so the text fails as CSV before its columns are
        // looked at.
        writeFile(chosen, "Name,\"List\r\nA,read\r\n");
        ws.prompter.clear();
        click("Btn_Import");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        EXPECT_TRUE(ws.prompter.errors().front().startsWith(
            ws.ctx->msg(Msg::CsvNotImported).arg(QDir::toNativeSeparators(chosen)) + QLatin1Char('\n')));
        EXPECT_EQ(names().size(), 3);
        EXPECT_EQ(titles,
                  QStringList({ws.ctx->msg(Msg::FileTitleExportSignals), ws.ctx->msg(Msg::FileTitleImportSignals)}));

        chosen = ws.path(QStringLiteral("mine.csv"));
        writeFile(chosen, signalListCsv({holding("Pressure", 102, "INT16")}));
        click("Btn_Import");
        // An import replaces the whole list instead of adding to it, and the single undo below
        // brings all three rows back.
        EXPECT_EQ(names(), QStringList{"Pressure"});
        // Register 102 is two past the start of row 1: 4 + 2 * 2 = 8.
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

TEST_F(SignalsDialogTest, AnotherHeadersColumnsAreMappedBeforeTheImport)
{
    chosen = ws.path(QStringLiteral("device.csv"));
    // The separator is a semicolon and the registers are written as numbers: 40103 stands for
    // holding register address 40103 - 40001 = 102, and 40104 for 103.
    writeFile(chosen, "Tag;Direction;Device;Unit;Register;Area;Format;Access\r\n"
                      "Level;read;192.168.1.10;1;40103;holding register;INT16;R\r\n"
                      "Flow;read;192.168.1.10;1;40104;holding register;UINT16;R\r\n");
    const QString shown = QDir::toNativeSeparators(chosen);
    ASSERT_TRUE(inSignals([&](TFSignals&) {
        ASSERT_TRUE(inStep<TFSignalColumns>("Btn_Import", "TFSignalColumns", [&](TFSignalColumns& step) {
            EXPECT_EQ(child<QLabel>(step, "L_Intro")->text(), ws.ctx->msg(Msg::SigMapIntro).arg(shown));
            auto* columns = child<QTableWidget>(step, "G_Columns");
            ASSERT_EQ(columns->rowCount(), 8);
            EXPECT_EQ(columns->item(0, 0)->text(), QStringLiteral("Tag"));
            EXPECT_EQ(columns->item(0, 1)->text(), QStringLiteral("Level | Flow"));
            auto field = [&](int column) {
                // The boxes are numbered from 1 in the order of the file's columns, while the
                // table rows count from 0: Tag is row 0 of the table and CB_Field1.
                return child<QComboBox>(step, QStringLiteral("CB_Field%1").arg(column).toLatin1().constData());
            };
            // Only the header that names a field is proposed; without an Address no form shows.
            EXPECT_EQ(field(4)->currentText(), heading(SignalField::Unit));
            EXPECT_EQ(field(1)->currentText(), ws.ctx->msg(Msg::SigMapNotUsed));
            // Each choice can be read in full.
            EXPECT_GT(columns->columnWidth(2),
                      field(1)->fontMetrics().horizontalAdvance(heading(SignalField::Description)));
            auto* form = child<QLabel>(step, "L_Form");
            EXPECT_EQ(form->text(), ws.ctx->msg(Msg::SigMapFormUnknown));
            // File column and the field it is mapped to. Unit, column 4, is already proposed;
            // Type, column 7, is left out on purpose so that the first import is refused.
            const std::pair<int, SignalField> chosenFields[] = {
                {1, SignalField::Name},    {2, SignalField::List},  {3, SignalField::Slave},
                {5, SignalField::Address}, {6, SignalField::Table},
            };
            for (const auto& [column, f] : chosenFields)
                field(column)->setCurrentIndex(field(column)->findText(heading(f)));
            // The form of the addresses is worked out again as the choices change: it was unknown
            // until the columns for address and table were known.
            EXPECT_EQ(form->text(), ws.ctx->msg(Msg::SigMapForm).arg(ws.ctx->msg(Msg::SignalAddressesRegisterNumbers)));

            // Without the Type the file is refused whole, the step stays and the rows too.
            click(step, "Btn_Import");
            ASSERT_EQ(ws.prompter.errors().size(), 1);
            EXPECT_EQ(ws.prompter.errors().front(), ws.ctx->msg(Msg::CsvNotImported).arg(shown)
                                                        + QStringLiteral("\nLine 1: the column Type is missing"));
            EXPECT_TRUE(step.isVisible());
            EXPECT_EQ(names().size(), 3);

            // Completes the mapping in the same step, which shows that the refusal lost none of
            // the earlier choices. Column 8, Access, stays unused.
            field(7)->setCurrentIndex(field(7)->findText(heading(SignalField::Type)));
            ws.prompter.clear();
            click(step, "Btn_Import");
            EXPECT_TRUE(ws.prompter.errors().isEmpty()) << ws.prompter.errors().join('\n').toStdString();
            EXPECT_FALSE(step.isVisible());
        }));
        EXPECT_EQ(names(), (QStringList{"Level", "Flow"}));
        EXPECT_EQ(text(0, SignalField::Address), QStringLiteral("102"));
        // Flow is register 103, the last of row 1: 4 + 3 * 2 = 10.
        EXPECT_EQ(data(1, kByte).toInt(), 10);
        EXPECT_EQ(ws.prompter.informations(),
                  QStringList{ws.ctx->msg(Msg::SignalsImported)
                                  .arg(QStringLiteral("2"), shown, ws.ctx->msg(Msg::SignalAddressesRegisterNumbers))});
        key(Qt::Key_Z);
        EXPECT_EQ(names().size(), 3);

        // Cancel imports nothing.
        ws.prompter.clear();
        // The chooser still gives device.csv, so the step opens on the same file. Its Cancel
        // leaves the rows as they were and raises no box.
        ASSERT_TRUE(inStep<TFSignalColumns>("Btn_Import", "TFSignalColumns",
                                            [&](TFSignalColumns& step) { click(step, "Btn_Cancel"); }));
        EXPECT_EQ(names().size(), 3);
        EXPECT_TRUE(ws.prompter.boxes.empty());
    }));
}

TEST_F(SignalsDialogTest, ATemplateOfOneSlaveIsSavedAndAppliedToAnotherAsOneEdit)
{
    const QString file = templatePath(ws.ctx->workspace, QStringLiteral("Boiler"));
    ASSERT_TRUE(inSignals([&](TFSignals&) {
        click("Btn_ApplyTemplate");
        // No template has been saved yet, so the button reports that instead of opening a step; a
        // step would hold up this click.
        EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::SigTplNone)});

        // A signal of a second slave; the slave of the current row is proposed.
        QGuiApplication::clipboard()->setText(QStringLiteral("Other\tread\t10.0.0.9:1502\t1\tcoil\t7\tBOOL\n"));
        grid()->setCurrentIndex(grid()->model()->index(2, 0));
        // The added row becomes the current one, so the paste fills it and Spare in row 2 stays.
        // The current row is now of the second slave, which the step then proposes.
        click("Btn_AddRow");
        key(Qt::Key_V);
        ws.prompter.clear();
        ASSERT_TRUE(inStep<TFTemplateSave>("Btn_SaveTemplate", "TFTemplateSave", [&](TFTemplateSave& step) {
            auto* slaves = child<QComboBox>(step, "CB_Slave");
            ASSERT_EQ(slaves->count(), 2);
            EXPECT_EQ(slaves->itemText(0), QStringLiteral("192.168.1.10"));
            EXPECT_EQ(slaves->currentText(), QStringLiteral("10.0.0.9:1502"));
            // Chooses the first slave over the proposed one, so that the template takes its three
            // signals and leaves Other out.
            slaves->setCurrentIndex(0);
            child<QLineEdit>(step, "E_Name")->setText(QStringLiteral("a/b"));
            // The slash makes the name unusable for a file, so the step refuses it and stays open
            // for another name.
            click(step, "Btn_OK");
            EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::TemplateNameNotValid).arg("a/b")});
            EXPECT_TRUE(step.isVisible());
            child<QLineEdit>(step, "E_Name")->setText(QStringLiteral("Boiler"));
            click(step, "Btn_OK");
            EXPECT_FALSE(step.isVisible());
        }));
        EXPECT_EQ(
            ws.prompter.informations(),
            QStringList{
                ws.ctx->msg(Msg::TemplateSaved).arg("3", "192.168.1.10", "Boiler", QDir::toNativeSeparators(file))});
        const Expected<SignalList, Error> saved = loadTemplate(ws.ctx->workspace, QStringLiteral("Boiler"), english());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->size(), 3U);

        // An existing template is replaced only on Yes.
        writeFile(file, "kept");
        // No comes first, while the marker is still there. Yes comes last and leaves a readable
        // template, which the apply steps below need.
        for (const bool yes : {false, true}) {
            ws.prompter.clear();
            ws.prompter.answers = {yes};
            ASSERT_TRUE(inStep<TFTemplateSave>("Btn_SaveTemplate", "TFTemplateSave", [&](TFTemplateSave& step) {
                EXPECT_EQ(child<QLineEdit>(step, "E_Name")->text(), QStringLiteral("Boiler"));
                child<QComboBox>(step, "CB_Slave")->setCurrentIndex(0);
                click(step, "Btn_OK");
                EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::SigTplReplace).arg("Boiler")});
                EXPECT_EQ(step.isVisible(), !yes);
                // After No the step is still open and has to be cancelled, or the click that
                // opened it would not return.
                if (step.isVisible())
                    click(step, "Btn_Cancel");
            }));
            EXPECT_EQ(readFile(file) == "kept", !yes);
        }

        // Refusals: a slave and a unit that do not read, then names the list has; nothing changes.
        const QStringList before = names();
        ws.prompter.clear();
        ASSERT_TRUE(inStep<TFTemplateApply>("Btn_ApplyTemplate", "TFTemplateApply", [&](TFTemplateApply& step) {
            EXPECT_EQ(child<QListWidget>(step, "LB_Templates")->currentItem()->text(), QStringLiteral("Boiler"));
            auto* slave = child<QLineEdit>(step, "E_Slave");
            auto* unit = child<QLineEdit>(step, "E_Unit");
            // 300 is more than an address byte holds, and 256 is likewise refused as a unit. Both
            // faults come in one message, so the user can correct them together.
            slave->setText(QStringLiteral("10.0.0.300"));
            unit->setText(QStringLiteral("256"));
            click(step, "Btn_OK");
            slave->setText(QStringLiteral("10.0.0.20"));
            unit->setText(QStringLiteral("2"));
            click(step, "Btn_OK");
            ASSERT_EQ(ws.prompter.errors().size(), 2);
            EXPECT_EQ(ws.prompter.errors()[0], (QStringList{ws.ctx->msg(Msg::SigTplNotApplied),
                                                            ws.ctx->msg(Msg::SignalSlaveWrong).arg("10.0.0.300"),
                                                            ws.ctx->msg(Msg::SignalUnitWrong).arg("256")})
                                                   .join('\n'));
            // The slave and the unit now read, so the check goes on to the names: all three of the
            // template are still in the list, one complaint for each.
            EXPECT_EQ(ws.prompter.errors()[1].count(QStringLiteral("the configuration has a signal of this name")), 3);
            EXPECT_EQ(names(), before);
            click(step, "Btn_Cancel");
        }));

        // Applied once the names are free: one edit, the new signals no request carries named.
        grid()->setCurrentIndex(grid()->model()->index(0, 0));
        // Selects the three rows of the first slave, so that one click deletes them and frees
        // their names.
        grid()->selectionModel()->select(QItemSelection(grid()->model()->index(0, 0), grid()->model()->index(2, 0)),
                                         QItemSelectionModel::ClearAndSelect);
        click("Btn_DeleteRow");
        ASSERT_EQ(names(), QStringList{"Other"});
        ws.prompter.clear();
        ASSERT_TRUE(inStep<TFTemplateApply>("Btn_ApplyTemplate", "TFTemplateApply", [&](TFTemplateApply& step) {
            EXPECT_EQ(child<QLineEdit>(step, "E_Slave")->text(), QStringLiteral("10.0.0.9:1502"));
            child<QLineEdit>(step, "E_Slave")->setText(QStringLiteral("192.168.1.10"));
            click(step, "Btn_OK");
            EXPECT_FALSE(step.isVisible());
        }));
        // The template's signals are added after the existing row. They are placed at once:
        // Temperature is again carried by row 1.
        EXPECT_EQ(names(), (QStringList{"Other", "Temperature", "Energy", "Spare"}));
        EXPECT_EQ(data(1, kState).toString(), QStringLiteral("carried by row 1"));
        // The message lists the new signals without a place by name: Energy, which is torn, and
        // Spare, which no request reads.
        EXPECT_EQ(ws.prompter.informations(),
                  QStringList{ws.ctx->msg(Msg::TemplateApplied).arg("3", "Boiler", "192.168.1.10", "1") + '\n'
                              + ws.ctx->msg(Msg::SigTplNotCarried) + QStringLiteral("\nEnergy\nSpare")});
        // One undo removes all three signals, so applying a template counts as a single edit.
        key(Qt::Key_Z);
        EXPECT_EQ(names(), QStringList{"Other"});

        // Rows that do not read save no template.
        setText(0, SignalField::Type, "REAL");
        ws.prompter.clear();
        click("Btn_SaveTemplate");
        ASSERT_EQ(ws.prompter.errors().size(), 1);
        EXPECT_TRUE(ws.prompter.errors().front().startsWith(ws.ctx->msg(Msg::SigTplNotSaved) + '\n'));
    }));
}

} // namespace
} // namespace marvex::test
