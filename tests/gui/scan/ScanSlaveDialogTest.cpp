// Scan Slave from Set Access offscreen, against a Modbus TCP test slave on 127.0.0.1: the slaves
// of the lists offered, Start, the result table, Export CSV, Add as rows as one edit of the
// read list and Add as signals as one edit of the signal list, each taken back by Ctrl+Z; Stop.
#include "AccessTestSupport.h"
#include "ModalWatch.h"
#include "ScanTestSlave.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "gui/scan/UScanSlave.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Opens the scan dialog from the access window, scans a slave object the fixture owns, and follows
// the found ranges into the result table, the CSV file, the read list and the signal list. The
// constructor saves a read list naming the slave's actual port before it builds the access window,
// then hooks the export chooser. Each test does its dialog work in a callback given to
// inScanSlave, which opens the dialog, runs the callback and closes the dialog again.
struct ScanSlaveDialogTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant"));
    HostileSlave slave{scanMapScript([] {
        ScanMap map;
        // Unit 1 answers for addresses 2 to 5 and for 9 in table 2, which the scan reports as
        // holding registers; the gaps between them show up as exceptions.
        map.units[1].tables = {{2, {{2, 5}, {9, 9}}}};
        map.identification = {{0, "Acme"}};
        return map;
    }())};
    // Declared after ws and slave, so the window is destroyed while both still exist.
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> access;
    QString chosen; // the file Export CSV gets

    ScanSlaveDialogTest()
    {
        writeParGen(ws.ctx->configuration.parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "32"}});
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        setValidRow(read, 1);
        // Overrides parts of the valid row, so it has to come after setValidRow. The two points
        // matter later: they decide the address at which added rows begin.
        setRow(read, 1, {{R_IP, "127.0.0.1"}, {R_NPoint, "2"}});
        read.setText(1, R_Port, QString::number(slave.port()));
        // GoogleTest's fatal assertions cannot be used in a constructor, hence EXPECT here.
        EXPECT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, write));
        access = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, ws.prompter);
        // The dialog already exists as a child of the access window before it is opened, so its
        // chooser can be replaced now.
        auto* scan = child<TFScanSlave>(*access, "TFScanSlave");
        EXPECT_NE(scan, nullptr);
        scan->setFileChooser([this](QWidget*, const QString&) { return chosen; });
        access->show();
        QApplication::processEvents();
    }

    // The click opens a modal dialog and returns only once that closes, so the watch must be armed
    // first. A failed ASSERT inside action leaves only that lambda, and reject still runs to end
    // the modal loop. The result tells whether the callback ran at all.
    bool inScanSlave(const std::function<void(TFScanSlave&)>& action)
    {
        const ModalWatch watch = whenModalReady<TFScanSlave>(QStringLiteral("TFScanSlave"), [&](TFScanSlave& dialog) {
            action(dialog);
            dialog.reject();
        });
        QTest::mouseClick(child<QPushButton>(*access, "Btn_ScanSlave"), Qt::LeftButton);
        return watch.acted();
    }
    // Holding registers 0 to last, as fast as the slave answers.
    static void chooseHolding(TFScanSlave& dialog, int last)
    {
        for (const char* box : {"CK_Coils", "CK_Discrete", "CK_Input"})
            child<QCheckBox>(dialog, box)->setChecked(false);
        child<QSpinBox>(dialog, "E_Last")->setValue(last);
        child<QSpinBox>(dialog, "E_Rate")->setValue(1000);
    }
    static void click(TFScanSlave& dialog, const char* name)
    {
        QTest::mouseClick(child<QPushButton>(dialog, name), Qt::LeftButton);
    }
    // Rows count from 1 as in RequestTable, while the model counts from 0.
    QString readCell(int row, RequestField field) const
    {
        auto* grid = child<QTableView>(*access, "ACG_Modbus_Read");
        const int column = RequestTable(SdoList::Read).fieldColumn(field);
        return grid->model()->index(row - 1, column).data(Qt::EditRole).toString();
    }
};

TEST_F(ScanSlaveDialogTest, ScansTheSlaveOfTheListsAndAddsItsRangesAsOneEdit)
{
    chosen = ws.path(QStringLiteral("scan.csv"));
    const QString target = QStringLiteral("127.0.0.1:%1").arg(slave.port());
    const bool opened = inScanSlave([&](TFScanSlave& dialog) {
        EXPECT_EQ(child<QComboBox>(dialog, "CB_Slave")->currentText(), target);
        EXPECT_FALSE(child<QPushButton>(dialog, "Btn_AddRows")->isEnabled());
        chooseHolding(dialog, 11);
        click(dialog, "Btn_Start");
        EXPECT_FALSE(child<QPushButton>(dialog, "Btn_Start")->isEnabled());
        // Waiting this way keeps the event loop running, so the scan can go on; after 20 seconds
        // the test gives up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.scanning(); }, 20000));
        auto* table = child<QTableWidget>(dialog, "TW_Result");
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join('|');
        }
        // The five ranges cover 0 to 11 without a gap: 2 + 4 + 3 + 1 + 2 = 12 addresses. Each
        // value read is 200 plus its address, so 2 to 5 give 202 to 205.
        EXPECT_EQ(rows.join('\n').toStdString(), "1|holding register|0|1|2|exception 2|\n"
                                                 "1|holding register|2|5|4|data|202 203 204 205\n"
                                                 "1|holding register|6|8|3|exception 2|\n"
                                                 "1|holding register|9|9|1|data|209\n"
                                                 "1|holding register|10|11|2|exception 2|");
        EXPECT_TRUE(child<QLabel>(dialog, "L_Identification")->text().contains("VendorName: Acme"));
        click(dialog, "Btn_Export");
        click(dialog, "Btn_AddRows");

        // Add as signals: the Signals window with a signal for each address found, one step.
        const ModalWatch signalsWatch = whenModalReady<QDialog>(QStringLiteral("TFSignals"), [&](QDialog& window) {
            auto* grid = child<QTableView>(window, "G_Signals");
            QStringList names;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                names << grid->model()->index(r, 0).data(Qt::EditRole).toString();
            // Signals are made per address, five here, where the read list gets one row per range.
            // Trimming drops the blanks that empty grid rows add to the joined text.
            EXPECT_EQ(names.join(' ').trimmed(), "HR2 HR3 HR4 HR5 HR9");
            QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
            // An empty first row after a single undo shows that the five signals went in as one
            // step.
            EXPECT_EQ(grid->model()->index(0, 0).data(Qt::EditRole).toString(), "");
            window.reject();
        });
        click(dialog, "Btn_AddSignals");
        EXPECT_TRUE(signalsWatch.acted());
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(readFile(chosen).contains(",1,holding register,2,5,4,data,202 203 204 205\r\n"));
    EXPECT_EQ(ws.prompter.informations(), QStringList{"2 rows added to the read list"});
    // The rows after the list's own, after the bytes it takes; one step of Undo.
    EXPECT_EQ(readCell(2, R_Mnemonic), "HR2");
    // The list's own row takes two registers of two bytes, so HR2 starts at 4; its four registers
    // take eight bytes, which puts HR9 at 12.
    EXPECT_EQ(readCell(2, R_Address_Profi), "4");
    EXPECT_EQ(readCell(3, R_Mnemonic), "HR9");
    EXPECT_EQ(readCell(3, R_Address_Profi), "12");
    auto* grid = child<QTableView>(*access, "ACG_Modbus_Read");
    // The key press for Undo needs the access window to be active again after the dialog has
    // closed.
    access->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(access.get()));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(readCell(2, R_Mnemonic), "");
    EXPECT_EQ(readCell(1, R_IP), "127.0.0.1");
}

TEST_F(ScanSlaveDialogTest, StopEndsTheScanAndASlaveOfTheWrongFormIsRefused)
{
    const bool opened = inScanSlave([&](TFScanSlave& dialog) {
        child<QComboBox>(dialog, "CB_Slave")->setEditText("127.0.0.1:99999");
        click(dialog, "Btn_Start");
        EXPECT_FALSE(dialog.scanning());
        EXPECT_EQ(ws.prompter.errors(),
                  QStringList{"The slave 127.0.0.1:99999 is not HOST or HOST:PORT with a port of 1 to 65535"});

        child<QComboBox>(dialog, "CB_Slave")->setEditText(QStringLiteral("127.0.0.1:%1").arg(slave.port()));
        // The full address range at a low rate keeps the scan running well past the wait before
        // Stop.
        chooseHolding(dialog, 65535);
        child<QSpinBox>(dialog, "E_Rate")->setValue(50);
        click(dialog, "Btn_Start");
        ASSERT_TRUE(dialog.scanning());
        QTest::qWait(300);
        click(dialog, "Btn_Stop");
        EXPECT_FALSE(dialog.scanning());
        // The count is taken after Stop and compared 200 ms later, so a request still being sent
        // would show up as a difference.
        const int frames = slave.frames();
        QTest::qWait(200);
        EXPECT_EQ(slave.frames(), frames);
        EXPECT_TRUE(child<QLabel>(dialog, "L_Progress")->text().startsWith("The scan was stopped"));
        EXPECT_TRUE(child<QPushButton>(dialog, "Btn_Start")->isEnabled());
    });
    // Without this, a dialog that never opened would skip the checks above unnoticed.
    ASSERT_TRUE(opened);
}

} // namespace
} // namespace marvex::test
