// The area maps and the CSV buttons of the access dialog offscreen: the map follows every edit,
// names the rows under the mouse and shows a clicked row in its grid; export writes the list of
// the tab shown, import replaces it or changes nothing.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/tables/RequestCsv.h"
#include "gui/access/GuiAreaMap.h"
#include "gui/access/GuiRequestGrid.h"
#include "gui/access/UComon.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

struct AccessMapTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant"));
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> dialog;
    QString chosen;     // the file the CSV buttons get
    QStringList titles; // the titles their file dialogs had

    AccessMapTest()
    {
        writeParGen(ws.ctx->configuration.parGenPath(),
                    {{"Device_Type", "1"}, {"Profi_NB_IN", "16"}, {"Profi_NB_OUT", "8"}});
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        setValidRow(read, 1);
        setRow(read, 1, {{R_NPoint, "2"}}); // bytes 0..3
        setValidRow(read, 2);
        setRow(read, 2,
               {{R_Type, "Coil Status"}, {R_Address_Profi, "3"}, {R_NPoint, "4"}, {R_Bit, "4"}}); // byte 3 bits 4..7
        setValidRow(write, 1);
        EXPECT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, write));
        dialog = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, ws.prompter);
        dialog->setCsvFileChooser([this](QWidget*, bool, const QString& title) {
            titles << title;
            return chosen;
        });
        dialog->show();
        QApplication::processEvents();
    }
    template <typename W>
    W* get(const char* name)
    {
        W* w = child<W>(*dialog, name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString summary(const char* name) { return get<QLabel>(name)->text(); }
    void setCell(const char* gridName, int row, int column, const QString& text)
    {
        QTableView* g = get<QTableView>(gridName);
        g->model()->setData(g->model()->index(row - 1, column), text);
    }
};

TEST_F(AccessMapTest, MapFollowsEditsNamesRowsAndShowsAClickedRow)
{
    EXPECT_EQ(summary("L_MapSummary_Read"),
              QStringLiteral("Input area (read list): 16 bytes, 4 used, 12 free, 1 overlaps"));
    EXPECT_EQ(summary("L_MapSummary_Write"),
              QStringLiteral("Output area (write list): 8 bytes, 2 used, 6 free, 0 overlaps"));

    AreaMapView* map = get<AreaMapView>("Map_Read");
    const QPoint byte3 = map->byteRect(3).center();
    EXPECT_EQ(
        map->descriptionAt(byte3),
        QStringLiteral("Byte 3:\n"
                       "Row 1: Holding Register of 192.168.1.10 from 0, NPoint 2, Position 0, Start Bit 0, \"m\"\n"
                       "Row 2: Coil Status of 192.168.1.10 from 0, NPoint 4, Position 3, Start Bit 4, \"m\""));
    EXPECT_EQ(map->descriptionAt(map->byteRect(9).center()), QStringLiteral("Byte 9: free"));

    // An edit moves row 2 away: the overlap is gone at once.
    setCell("ACG_Modbus_Read", 2, 10, QStringLiteral("9"));
    EXPECT_EQ(summary("L_MapSummary_Read"),
              QStringLiteral("Input area (read list): 16 bytes, 5 used, 11 free, 0 overlaps"));
    // A row running past the end is drawn after the area.
    setCell("ACG_Modbus_Read", 1, 10, QStringLiteral("14"));
    EXPECT_TRUE(map->descriptionAt(map->byteRect(16).center()).startsWith(QStringLiteral("Byte 16 lies past the end")));

    // A click on the bits of row 2 makes its Position current in the read grid.
    QTableView* read = get<QTableView>("ACG_Modbus_Read");
    read->setCurrentIndex(read->model()->index(0, 1));
    QTest::mouseClick(map, Qt::LeftButton, {}, map->byteRect(9).center());
    EXPECT_EQ(read->currentIndex().row(), 1);
    EXPECT_EQ(read->currentIndex().column(), 10);

    // Delete Row changes the map as well.
    dialog->Btn_DelRowClick();
    EXPECT_EQ(summary("L_MapSummary_Read"),
              QStringLiteral("Input area (read list): 16 bytes, 2 used, 14 free, 0 overlaps"));
}

TEST_F(AccessMapTest, ConflictsAreListedUnderTheMapAndRowsThatAreNotSavedAreGrey)
{
    QListWidget* conflicts = get<QListWidget>("LB_Conflicts_Read");
    QTableView* read = get<QTableView>("ACG_Modbus_Read");
    const int position = requestModel(read)->table().fieldColumn(R_Address_Profi);
    // The overlap of rows 1 and 2, named; a click shows the second row's Position.
    ASSERT_EQ(conflicts->count(), 1);
    EXPECT_FALSE(conflicts->isHidden());
    EXPECT_EQ(conflicts->item(0)->text(), ws.ctx->msg(Msg::MapOverlap).arg(1).arg(2).arg(3).arg(3));
    read->setCurrentIndex(read->model()->index(0, 1));
    QTest::mouseClick(conflicts->viewport(), Qt::LeftButton, {},
                      conflicts->visualItemRect(conflicts->item(0)).center());
    EXPECT_EQ(read->currentIndex().row(), 1);
    EXPECT_EQ(read->currentIndex().column(), position);
    // Each row's Position cell has its colour on the map.
    EXPECT_EQ(read->model()->index(0, position).data(Qt::BackgroundRole).value<QColor>(), QColor(QRgb(rowColour(1))));
    EXPECT_EQ(read->model()->index(1, position).data(Qt::BackgroundRole).value<QColor>(), QColor(QRgb(rowColour(2))));

    // A row inserted above row 2 without an address ends the list: row 2, now row 3, is grey
    // with a tooltip, leaves the map, and the conflict list is empty and hidden.
    read->setCurrentIndex(read->model()->index(1, 1));
    dialog->Btn_InsRowClick();
    EXPECT_TRUE(read->model()->index(2, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(read->model()->index(2, 2).data(Qt::ToolTipRole).toString(), ws.ctx->msg(Msg::AccessRowNotSaved).arg(2));
    EXPECT_FALSE(read->model()->index(0, 2).data(Qt::ForegroundRole).isValid()) << "a saved row keeps its colours";
    EXPECT_FALSE(read->model()->index(1, 2).data(Qt::ToolTipRole).isValid()) << "the empty row that ends the list";
    EXPECT_EQ(conflicts->count(), 0);
    EXPECT_TRUE(conflicts->isHidden());
}

TEST_F(AccessMapTest, ExportWritesTheShownListAndImportReplacesItOrNothing)
{
    get<QTabWidget>("PageControl1")->setCurrentWidget(get<QWidget>("TS_Modbus_Write"));
    QTableView* write = get<QTableView>("ACG_Modbus_Write");
    // A name without an extension gets .csv, and the window says what it wrote.
    chosen = ws.path(QStringLiteral("write"));
    QTest::mouseClick(get<QPushButton>("Btn_Export"), Qt::LeftButton);
    chosen += QStringLiteral(".csv");
    EXPECT_EQ(readFile(chosen), requestTableCsv(requestModel(write)->table()));
    EXPECT_EQ(ws.prompter.informations(),
              QStringList{QStringLiteral("%1 was written.").arg(QDir::toNativeSeparators(chosen))});
    ws.prompter.clear();

    // One bad cell: an error box naming line and column, the grid as it was.
    writeFile(chosen, "Enable;IP1;IP2;IP3;IP4;Port;Slave_ID;Type;Address_Mod;NPoint;PollTime;OnChange;MaxError;"
                      "Address_Profi;Bit;Swap;Mnemonic\r\n"
                      "Y;10;0;0;1;502;1;Coil Status;0;8;0;N;0;7;0;N;valve\r\n"
                      "Y;10;0;0;1;502;0;Coils;0;8;0;N;0;1;0;N;bad slave\r\n");
    QTest::mouseClick(get<QPushButton>("Btn_Import"), Qt::LeftButton);
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    // Short titles, not the buttons' tooltips.
    EXPECT_EQ(titles,
              QStringList({ws.ctx->msg(Msg::FileTitleExportRequests), ws.ctx->msg(Msg::FileTitleImportRequests)}));
    // A Type outside the list's own is refused with the type message, as OK refuses it.
    EXPECT_TRUE(ws.prompter.errors().front().startsWith(
        QDir::toNativeSeparators(chosen)
        + QStringLiteral(" was not imported; nothing was changed.\n"
                         "Line 3, column 7 (Slave_ID): [Modbus Write] Slave ID must be between 1 and 255\n"
                         "Line 3, column 8 (Type): [Modbus Write] Type must be Coil Status or Holding Register\n")))
        << ws.prompter.errors().front().toStdString();
    EXPECT_EQ(write->model()->index(0, 14).data().toString(), QStringLiteral("m"));

    // Corrected, it replaces the list; the map follows; OK saves it.
    QByteArray fixed = readFile(chosen);
    writeFile(chosen, fixed.replace(";502;0;", ";502;7;").replace(";Coils;", ";Coil Status;"));
    QTest::mouseClick(get<QPushButton>("Btn_Import"), Qt::LeftButton);
    EXPECT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_EQ(write->model()->index(0, 14).data().toString(), QStringLiteral("valve"));
    EXPECT_EQ(summary("L_MapSummary_Write"),
              QStringLiteral("Output area (write list): 8 bytes, 2 used, 6 free, 0 overlaps"));
    QTest::mouseClick(get<QPushButton>("Btn_OK"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    RequestTable read(SdoList::Read);
    RequestTable written(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(ws.ctx->configuration.sdoPath(), 502, read, written, english())));
    EXPECT_EQ(written.listLength(), 2);
    EXPECT_EQ(written.text(2, R_Slave_ID), QStringLiteral("7"));
    EXPECT_EQ(read.listLength(), 2);
}

} // namespace
} // namespace marvex::test
