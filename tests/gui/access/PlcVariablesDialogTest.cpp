// PLC Variables from Set Access offscreen: it opens only on lists that pass the checks, its
// preview follows the base addresses and the format, Save writes the chosen file, and the
// configuration's signals are declared with their own types.
#include "AccessTestSupport.h"
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/plc/PlcFiles.h"
#include "core/signals/SignalFile.h"
#include "gui/access/GuiRequestGrid.h"
#include "gui/access/UComon.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "gui/access/UPlcVariables.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Each test gets its own workspace holding one saved configuration, with a row in the read list
// and a row in the write list, and a shown Set Access window over it. The tests set the chooser's
// answer and the prompter's answers first, then open the dialog through inPlcVariables and compare
// the preview, the file and the prompter's boxes. Members are built in the order declared: folder
// needs ws, and access, which works on ws, is destroyed before it.
struct PlcVariablesDialogTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant"));
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> access;
    // Found inside access, not owned here, so it must not be used once access is gone.
    TFPlcVariables* plc = nullptr;
    QString chosen;        // the file Save gets
    QStringList proposals; // what Save proposed: the file, "|", the filter

    PlcVariablesDialogTest()
    {
        // 16 input bytes and 8 output bytes: these sizes limit the base addresses and the
        // positions a row may take.
        writeParGen(ws.ctx->configuration.parGenPath(),
                    {{"Device_Type", "1"}, {"Profi_NB_IN", "16"}, {"Profi_NB_OUT", "8"}});
        // The lists are saved before the window is created, so that it starts from them with no
        // unsaved edits.
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        setValidRow(read, 1);
        setRow(read, 1, {{R_NPoint, "2"}, {R_Mnemonic, "Boiler temperature"}, {R_Swap, "N"}});
        setValidRow(write, 1);
        // Two coils from bit 3 on: they come out as Pump_0 at bit 3 and Pump_1 at bit 4.
        setRow(write, 1, {{R_Type, "Coil Status"}, {R_Bit, "3"}, {R_NPoint, "2"}, {R_Mnemonic, "Pump"}});
        EXPECT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, write));
        access = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, ws.prompter);
        plc = child<TFPlcVariables>(*access, "TFPlcVariables");
        EXPECT_NE(plc, nullptr);
        // Stands in for the file dialog, which would block the test. It reads chosen when Save
        // calls it, so a test may change the answer between two savings.
        plc->setFileChooser([this](QWidget*, const QString& proposed, const QString& filter) {
            proposals << proposed + QLatin1Char('|') + filter;
            return chosen;
        });
        access->show();
        QApplication::processEvents();
    }

    // Clicks PLC Variables and runs action in the dialog once it is up; false when it did not open.
    bool inPlcVariables(const std::function<void(TFPlcVariables&)>& action)
    {
        // The watch has to exist before the click, because the click returns only after the modal
        // dialog has closed. Opening is optional, so a dialog that stays away is no failure in
        // itself; acted() tells the caller.
        const ModalWatch watch = whenModalReady<TFPlcVariables>(
            QStringLiteral("TFPlcVariables"),
            [&](TFPlcVariables& dialog) {
                action(dialog);
                // Closes the dialog whatever the action did; otherwise the click below would not
                // return.
                dialog.reject();
            },
            {}, ModalWatch::Opening::Optional);
        QTest::mouseClick(child<QPushButton>(*access, "Btn_PlcVariables"), Qt::LeftButton);
        return watch.acted();
    }
    static QString preview(TFPlcVariables& dialog) { return child<QPlainTextEdit>(dialog, "M_Preview")->toPlainText(); }
    // An unknown name gives index -1 and an empty current text, which the check reports. ASSERT_EQ
    // leaves only this function, so the caller goes on after a failure.
    static void chooseFormat(TFPlcVariables& dialog, const QString& name)
    {
        auto* box = child<QComboBox>(dialog, "CB_Format");
        box->setCurrentIndex(box->findText(name));
        ASSERT_EQ(box->currentText(), name);
    }
};

TEST_F(PlcVariablesDialogTest, PreviewFollowsBasesAndFormatAndSaveWritesTheFile)
{
    chosen = ws.path(QStringLiteral("plant variables")); // no extension: the format's is added
    const bool opened = inPlcVariables([&](TFPlcVariables& dialog) {
        EXPECT_TRUE(preview(dialog).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project")));
        EXPECT_FALSE(child<QLabel>(dialog, "L_Notes")->isVisibleTo(&dialog));
        // The highest base that still leaves room for the whole area: 65520 plus 16 bytes ends at
        // 65535.
        EXPECT_EQ(child<QSpinBox>(dialog, "E_InputBase")->maximum(), 65536 - 16);
        EXPECT_EQ(child<QSpinBox>(dialog, "E_OutputBase")->maximum(), 65536 - 8);

        chooseFormat(dialog, QStringLiteral("IEC 61131-3 declarations (.st)"));
        // The bases count bytes. In the declarations %IW counts words, so byte 256 becomes %IW128;
        // output byte 3 with the row's bit 3 becomes %QX3.3.
        child<QSpinBox>(dialog, "E_InputBase")->setValue(256);
        child<QSpinBox>(dialog, "E_OutputBase")->setValue(3);
        const QString text = preview(dialog);
        EXPECT_TRUE(text.contains(QStringLiteral("    Boiler_temperature AT %IW128 : ARRAY[0..1] OF WORD;")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("    Pump_0 AT %QX3.3 : BOOL;"))) << text.toStdString();

        chooseFormat(dialog, QStringLiteral("Tag table (.csv)"));
        // The tag table numbers words by their byte address: the second register lies 2 bytes
        // after 256, hence %IW258, and it gets a line of its own.
        EXPECT_TRUE(preview(dialog).contains(QStringLiteral("Boiler_temperature_1,Plant,Word,%IW258,")));
        // Back to the declarations before saving, since the proposed name, the filter and the
        // added extension follow the format selected at that moment.
        chooseFormat(dialog, QStringLiteral("IEC 61131-3 declarations (.st)"));
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_Save"), Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(proposals, QStringList{QDir(folder).filePath(QStringLiteral("Plant PLC variables.st"))
                                     + QStringLiteral("|IEC 61131-3 declarations (*.st)")});
    const QString written = chosen + QStringLiteral(".st");
    EXPECT_EQ(ws.prompter.informations(),
              QStringList{QDir::toNativeSeparators(written) + QStringLiteral(" was written.")});
    const QString text = QString::fromUtf8(readFile(written));
    EXPECT_TRUE(text.contains(QStringLiteral("Boiler_temperature AT %IW128 : ARRAY[0..1] OF WORD;")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pump_1 AT %QX3.4 : BOOL;")));

    // The bases stay for the next showing; an existing file is replaced only on Yes.
    ws.prompter.clear();
    // Now the name carries its extension and points at the existing file, so Save has to ask; the
    // prepared answer is No.
    chosen = written;
    ws.prompter.answers = {false};
    writeFile(written, "kept");
    ASSERT_TRUE(inPlcVariables([&](TFPlcVariables& dialog) {
        EXPECT_EQ(child<QSpinBox>(dialog, "E_InputBase")->value(), 256);
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_Save"), Qt::LeftButton);
    }));
    EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::FileExistsOverwrite)});
    EXPECT_EQ(readFile(written), QByteArray("kept"));
}

TEST_F(PlcVariablesDialogTest, ListsThatFailTheChecksOpenNothingAndUnsavedEditsAreNamed)
{
    QTableView* grid = child<QTableView>(*access, "ACG_Modbus_Read");
    const int position = requestModel(grid)->table().fieldColumn(R_Address_Profi);
    // The row's two registers take 4 bytes, so from position 15 they would need bytes 15 to 18,
    // while the input area ends at byte 15.
    grid->model()->setData(grid->model()->index(0, position), QStringLiteral("15")); // past the area
    EXPECT_FALSE(inPlcVariables([](TFPlcVariables&) {}));
    EXPECT_EQ(ws.prompter.errors(),
              QStringList{QStringLiteral(
                  "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate")});
    // The refusal also takes the user to the cell at fault.
    EXPECT_EQ(grid->currentIndex().column(), position);

    // Bytes 4 to 7 fit, so the dialog opens on the edited list although it is not saved. With base
    // 0, byte 4 is word 2, which gives %IW2 below and shows that the preview uses the edit.
    grid->model()->setData(grid->model()->index(0, position), QStringLiteral("4"));
    ASSERT_TRUE(inPlcVariables([&](TFPlcVariables& dialog) {
        QLabel* notes = child<QLabel>(dialog, "L_Notes");
        EXPECT_TRUE(notes->isVisibleTo(&dialog));
        EXPECT_EQ(notes->text(), ws.ctx->msg(Msg::PlcUnsavedLists));
        EXPECT_TRUE(preview(dialog).contains(QStringLiteral("address=\"%IW2\"")));
    }));
}

TEST_F(PlcVariablesDialogTest, TheConfigurationsSignalsAreDeclaredWithTheirTypes)
{
    const QString st = QStringLiteral("IEC 61131-3 declarations (.st)");
    // Opens the dialog anew on each call, so each text reflects the files as they are then.
    // EXPECT_TRUE is used because ASSERT_TRUE cannot return from a lambda that yields a QString.
    auto previewOf = [&]() {
        QString text;
        EXPECT_TRUE(inPlcVariables([&](TFPlcVariables& dialog) {
            chooseFormat(dialog, st);
            text = preview(dialog);
        }));
        return text;
    };
    const QString without = previewOf();
    EXPECT_TRUE(without.contains(QStringLiteral("Boiler_temperature AT %IW0 : ARRAY[0..1] OF WORD;")))
        << without.toStdString();

    // The two registers of the read row hold a FLOAT32 in the order the PLC reads directly.
    Signal flow;
    flow.name = QStringLiteral("Flow temperature");
    flow.slave = Ipv4Address::of({192, 168, 1, 10});
    flow.type = *signalTypeOf(QStringLiteral("FLOAT32"));
    flow.units = QStringLiteral("°C");
    const QString signalsFile = ws.ctx->configuration.signalsPath();
    // Written while Set Access stays open: the next showing of the dialog must pick the file up
    // without a new window.
    ASSERT_TRUE(saveSignals(signalsFile, {flow}));
    const QString with = previewOf();
    // A FLOAT32 fills both 16-bit registers, so one REAL at double word 0 takes the place of the
    // array of two words.
    EXPECT_TRUE(with.contains(QStringLiteral(
        "Flow_temperature AT %ID0 : REAL; (* signal Flow temperature (FLOAT32, word order ABCD); in °C; ")))
        << with.toStdString();
    // The signal replaces the row's own declaration, as both would cover the same bytes; the write
    // row, which has no signal, keeps its coils.
    EXPECT_FALSE(with.contains(QStringLiteral("Boiler_temperature AT"))) << with.toStdString();
    EXPECT_TRUE(with.contains(QStringLiteral("Pump_0 AT %QX0.3 : BOOL;"))) << with.toStdString();

    // Without signals.xml the window shows again what it showed before.
    ASSERT_TRUE(QFile::remove(signalsFile));
    EXPECT_EQ(previewOf(), without);
}

TEST_F(PlcVariablesDialogTest, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    // The folder does not exist, so the write fails. The name already ends in .xml, matching the
    // format the dialog opens with, and the message names it unchanged.
    chosen = ws.path(QStringLiteral("missing folder/plant.xml"));
    ASSERT_TRUE(inPlcVariables(
        [&](TFPlcVariables& dialog) { QTest::mouseClick(child<QPushButton>(dialog, "Btn_Save"), Qt::LeftButton); }));
    // Stops here unless there is exactly one error, as the next check reads the first entry. Only
    // the start of the message is compared; the reason follows on the next line.
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors()[0].startsWith(
        QStringLiteral("The PLC variables were not written to %1.\n").arg(QDir::toNativeSeparators(chosen))))
        << ws.prompter.errors()[0].toStdString();
}

} // namespace
} // namespace marvex::test
