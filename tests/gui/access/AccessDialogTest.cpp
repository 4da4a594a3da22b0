// The access dialog offscreen: shown on a configuration, driven through its buttons, its grids'
// model and keys; what the recording prompter saw and what sdo.xml holds afterwards.
#include "AccessTestSupport.h"
#include "core/shell/Configurations.h"
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/access/GuiRequestGrid.h"
#include "core/access/RequestTableFile.h"
#include "core/signals/SignalFile.h"
#include "gui/access/UComon.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "gui/common/GuiPrompter.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace marvex::test {
namespace {

using Cells = std::vector<std::pair<int, const char*>>;

// The grid columns that the hardware with jumper does not use.
const std::vector<int> kHiddenReadColumns = {3, 4, 8, 9, 11, 12};
// The write list has OnChange as column 9, hidden here as well, so the columns after it are one
// higher than in the read list: MaxError moves from 9 to 10, Start Bit from 11 to 12 and Swap from
// 12 to 13.
const std::vector<int> kHiddenWriteColumns = {3, 4, 8, 9, 10, 12, 13};

// The open editor of a grid (closed editors linger hidden until they are deleted).
template <typename Editor>
Editor* openEditor(QTableView* grid)
{
    for (Editor* e : grid->viewport()->findChildren<Editor*>())
        if (e->isVisible())
            return e;
    // Null tells the caller that no editor is open; some tests expect just that after Enter.
    return nullptr;
}

// The order of the members matters. ws comes first because folder is made from it, and dialog
// comes last, so that it is destroyed before the workspace and the prompters it holds references
// to.
struct AccessDialogTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant"));
    GuiPrompter boxes; // the program's own message boxes, for the tests that need them
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> dialog;

    QString sdoPath() const { return ws.ctx->configuration.sdoPath(); }
    QString parGenPath() const { return ws.ctx->configuration.parGenPath(); }

    // Device_Type 1 is the hardware that uses all the columns. The two numbers are the sizes of
    // the PROFIBUS areas and decide how many positions the Position cells offer.
    void currentHardware(const char* nbIn = "244", const char* nbOut = "244")
    {
        writeParGen(parGenPath(),
                    {{"Device_Type", "1"}, {"TCP_Port", "502"}, {"Profi_NB_IN", nbIn}, {"Profi_NB_OUT", nbOut}});
    }
    // Saves lists built by the test as the configuration's sdo.xml.
    void storeLists(const std::function<void(RequestTable&, RequestTable&)>& fill)
    {
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        fill(read, write);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(saveRequestTables(sdoPath(), read, write));
    }
    TFModbus_TCP_Master_Set_Access& show()
    {
        // An existing dialog is shown again rather than built anew, so a test can put its own
        // dialog in place first, and a second call exercises the reload. Parameters and lists must
        // be written to disk before the call, since the showing reads them.
        if (!dialog)
            dialog = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, ws.prompter);
        dialog->show();
        return *dialog;
    }
    // Shown and active, so that keys go where the focus is.
    TFModbus_TCP_Master_Set_Access& showActive()
    {
        show();
        dialog->activateWindow();
        // Key events go to the focus widget, and there is none until the window is active, hence
        // the wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    // Types the keys one by one into whatever has the keyboard focus at each key; "|" is a
    // pause longer than the keyboard input interval.
    static void typeKeys(const char* keys)
    {
        // The focus is looked up again for each key because the first one may open an editor: it
        // goes to the grid, and those after it go to the drop-down that now has the focus.
        for (const char* k = keys; *k; ++k) {
            if (*k == '|')
                QTest::qWait(QApplication::keyboardInputInterval() + 100);
            else if (QWidget* focused = QApplication::focusWidget())
                QTest::keyClick(focused, *k);
            else
                ADD_FAILURE() << "nothing has the keyboard focus for '" << *k << "'";
        }
    }
    QPushButton* button(const char* name) { return child<QPushButton>(*dialog, name); }
    QTableView* grid(const char* name) { return child<QTableView>(*dialog, name); }
    QTabWidget* tabs() { return child<QTabWidget>(*dialog, "PageControl1"); }
    // The request list behind a grid.
    static RequestTable& list(QTableView* g) { return requestModel(g)->table(); }
    // The button is clicked with the mouse as a user would, so a disabled or hidden one does not
    // react and the test notices.
    void click(const char* name)
    {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Rows are counted from 1, as in the lists and the messages, and the model counts from 0.
    // Columns are those of the model, where column 0 is the row number N.
    void select(QTableView* g, int row, int column) { g->setCurrentIndex(g->model()->index(row - 1, column)); }
    QString cell(QTableView* g, int row, int column)
    {
        // The edit role gives the stored text, which for a check-box cell is Y, N or empty; the
        // tick itself is read through the check-state role.
        return g->model()->index(row - 1, column).data(Qt::EditRole).toString();
    }
    void setCell(QTableView* g, int row, int column, const QString& text)
    {
        // Going through the model makes the change an edit like one typed: it can be undone and
        // counts as unsaved. Changing the list behind the grid directly is a different path.
        g->model()->setData(g->model()->index(row - 1, column), text);
    }
    void showReadTab() { tabs()->setCurrentWidget(child<QWidget>(*dialog, "TS_Modbus_Read")); }
    void showWriteTab() { tabs()->setCurrentWidget(child<QWidget>(*dialog, "TS_Modbus_Write")); }

    // Opens the drop-down editor of a cell (its grid's tab must be shown).
    QComboBox* openDropDown(QTableView* g, int row, int column)
    {
        select(g, row, column);
        g->edit(g->currentIndex());
        auto* combo = openEditor<QComboBox>(g);
        EXPECT_NE(combo, nullptr) << "no drop-down at column " << column;
        // The result may be null after a failed EXPECT, so callers check it before use.
        return combo;
    }
    static QStringList items(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // What a drop-down cell offers; the editor is closed again without storing anything.
    QStringList offered(QTableView* g, int row, int column)
    {
        QComboBox* combo = openDropDown(g, row, column);
        if (!combo)
            return {};
        // The entries are copied before Escape, as the editor is not to be used once it has been
        // closed.
        QStringList texts = items(combo);
        QTest::keyClick(combo, Qt::Key_Escape);
        return texts;
    }
    // How many positions the Position cells offer (the sizes of the PROFIBUS areas), read
    // grid first.
    std::pair<qsizetype, qsizetype> offeredPositions()
    {
        // The Position column differs between the lists (10 and 11), so it is looked up by field
        // rather than given as a number.
        auto positions = [this](QTableView* g) { return offered(g, 1, list(g).fieldColumn(R_Address_Profi)).size(); };
        const qsizetype in = positions(grid("ACG_Modbus_Read"));
        showWriteTab();
        const qsizetype out = positions(grid("ACG_Modbus_Write"));
        // The read tab is shown again, so the tests that call this go on from the tab the dialog
        // opens with. The first measurement relies on that tab being shown.
        showReadTab();
        return {in, out};
    }
    static std::vector<int> hiddenColumns(const QTableView* g)
    {
        std::vector<int> hidden;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->isColumnHidden(c))
                hidden.push_back(c);
        return hidden;
    }
    // The heading hints of the shown columns after the row number, in order.
    static QStringList shownHints(const QTableView* g)
    {
        QStringList hints;
        // Column 0 is left out because the row number has no hint.
        for (int c = 1; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                hints << g->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        return hints;
    }
    // This relies on the texts of one group having consecutive message numbers, in the order of
    // the columns.
    QStringList messageRun(Msg first, int count) const
    {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << ws.ctx->msg(first + i);
        return texts;
    }
};

TEST_F(AccessDialogTest, ShowOnCurrentHardwareLoadsTheListsWithEveryColumn)
{
    currentHardware("16", "8");
    // The lists are saved before the dialog exists, so what the grids show afterwards came from
    // sdo.xml.
    storeLists([](RequestTable& read, RequestTable& write) {
        setValidRow(read, 1);
        setValidRow(write, 1);
        write.setText(1, R_Mnemonic, QStringLiteral("out"));
        write.setText(1, R_OnChange, QStringLiteral("y")); // hand-edited: the image takes it as on
    });
    TFModbus_TCP_Master_Set_Access& d = show();
    EXPECT_TRUE(ws.prompter.boxes.empty()) << ws.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(d.objectName(), QStringLiteral("TFModbus_TCP_Master_Set_Access"));
    EXPECT_EQ(d.windowTitle(), ws.ctx->msg(Msg::AccessCaption));
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>(d, "TS_Modbus_Read"));

    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    ASSERT_TRUE(read && write);
    // The areas of ParGen.xml: 16 input and 8 output positions.
    EXPECT_EQ(offeredPositions(), (std::pair<qsizetype, qsizetype>(16, 8)));
    // The grid has its full 512 rows whatever the file holds; here each list has a single request.
    EXPECT_EQ(read->model()->rowCount(), 512);
    EXPECT_EQ(read->model()->columnCount(), 14);
    EXPECT_EQ(write->model()->columnCount(), 15);
    // The current hardware shows every column, each with its hint.
    EXPECT_TRUE(hiddenColumns(write).empty());
    for (int c = 0; c < 14; ++c) {
        EXPECT_FALSE(read->isColumnHidden(c)) << c;
        // The headings start at column 0, so column c has heading number c. The hints start at
        // column 1 and are one behind: column 9 of the write grid has hint 8, as checked below.
        EXPECT_EQ(read->model()->headerData(c, Qt::Horizontal).toString(), ws.ctx->msg(Msg::AccessReadHeading + c))
            << c;
    }
    EXPECT_EQ(write->model()->headerData(14, Qt::Horizontal).toString(), ws.ctx->msg(Msg::AccessWriteHeading + 14));
    EXPECT_EQ(shownHints(read), messageRun(Msg::AccessReadHint, 13));
    EXPECT_EQ(shownHints(write), messageRun(Msg::AccessWriteHint, 14));
    EXPECT_EQ(write->model()->headerData(9, Qt::Horizontal, Qt::ToolTipRole).toString(),
              ws.ctx->msg(Msg::AccessWriteHint + 8));
    // An invalid value, not an empty text, says that there is no hint for N.
    EXPECT_FALSE(read->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    EXPECT_EQ(read->model()->index(4, 0).data().toInt(), 5) << "column N numbers the rows";
    EXPECT_EQ(cell(read, 1, 2), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(read->model()->index(0, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(cell(write, 1, 14), QStringLiteral("out"));
    EXPECT_EQ(write->model()->index(0, 9).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked)
        << "OnChange \"y\" is ticked, as the gateway writes on change";
    // Enable of a blank row is set to Y on loading, so a request typed there is active without a
    // further click. The rest of the row stays empty, as the next line shows for Port.
    EXPECT_EQ(cell(read, 2, 1), QStringLiteral("Y")) << "blank rows are prepared enabled";
    EXPECT_EQ(cell(read, 2, 3), QString());
}

TEST_F(AccessDialogTest, OlderHardwareHidesColumnsButKeepsTheirTexts)
{
    writeParGen(parGenPath(), {{"Device_Type", "0"}, {"TCP_Port", "1502"}});
    // The row has no Port, PollTime, MaxError or Swap. Its NPoint 8 at position 243 with Start Bit
    // 7 would not fit if the bit counted: the eight coils would run past the last of the 244
    // bytes.
    writeFile(sdoPath(), R"(<Serial_to_ProfiBus><ProfiBUS_IN>
        <row IP1="10" IP2="0" IP3="0" IP4="1" Slave_ID="7" Type="Coil Status" Address_Mod="0" NPoint="8" Address_Profi="243" Bit="7" Mnemonic="m"/>
        </ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>)");
    TFModbus_TCP_Master_Set_Access& d = show();
    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    EXPECT_EQ(hiddenColumns(read), kHiddenReadColumns);
    EXPECT_EQ(hiddenColumns(write), kHiddenWriteColumns);
    // The hints follow the shown columns.
    EXPECT_EQ(shownHints(read), (QStringList{ws.ctx->msg(259), ws.ctx->msg(260), ws.ctx->msg(263), ws.ctx->msg(264),
                                             ws.ctx->msg(265), ws.ctx->msg(268), ws.ctx->msg(271)}));
    // The grid rows of this call begin with the heading as row 0, unlike the model, whose row 0 is
    // the first request.
    EXPECT_EQ(d.ACG_Modbus_GridHint(read, 0, 10), ws.ctx->msg(268));
    EXPECT_EQ(read->model()->headerData(10, Qt::Horizontal, Qt::ToolTipRole).toString(), ws.ctx->msg(268));
    EXPECT_EQ(d.ACG_Modbus_GridHint(write, 0, 11), ws.ctx->msg(297));
    EXPECT_EQ(d.ACG_Modbus_GridHint(read, 3, 10), QString()) << "data cells have no hint of their own";

    // Start Bit 7 does not count on this hardware; the hidden texts are saved as loaded.
    click("Btn_OK");
    EXPECT_TRUE(ws.prompter.boxes.empty()) << ws.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    RequestTable r(SdoList::Read), w(SdoList::Write);
    // The 1502 expected below is not passed in here, so it must have been written into the file.
    // It is the TCP_Port of ParGen.xml, put in for the missing Port while its column was hidden.
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 0, r, w, ws.ctx->messages)));
    EXPECT_EQ(r.text(1, R_Slave_ID), QStringLiteral("7"));
    EXPECT_EQ(r.text(1, R_Port), QStringLiteral("1502"));
    EXPECT_EQ(r.text(1, R_Bit), QStringLiteral("7"));
}

TEST_F(AccessDialogTest, OkValidatesBeforeWriting)
{
    currentHardware();
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    // A request typed into a blank row: the current hardware wants a port.
    for (const auto& [column, text] :
         Cells{{2, "192.168.1.20"}, {5, "Holding Register"}, {6, "0"}, {7, "126"}, {10, "0"}}) {
        setCell(read, 2, column, QString::fromUtf8(text));
        setCell(read, 1, column, QString::fromUtf8(text));
    }
    // Row 1 is made valid in full, so that the first failing row is 2. Row 2 still lacks a port
    // and has an NPoint that is too high.
    setCell(read, 1, 7, QStringLiteral("2"));
    for (const auto& [column, text] : Cells{{3, "502"}, {4, "1"}, {8, "100"}, {9, "0"}})
        setCell(read, 1, column, QString::fromUtf8(text));
    click("Btn_OK");
    // One error is shown although NPoint 126 is wrong as well: the check stops at the first
    // problem, and the second shows up once the port is filled in.
    EXPECT_EQ(ws.prompter.errors(), QStringList{"Error row 2!! [Modbus Read] Port must be between 0 and 65535"});
    // sdo.xml did not exist before, so a failed check has written nothing at all.
    EXPECT_FALSE(QFile::exists(sdoPath()));
    EXPECT_TRUE(dialog->isVisible());

    for (const auto& [column, text] : Cells{{3, "502"}, {4, "1"}, {8, "100"}, {9, "0"}})
        setCell(read, 2, column, QString::fromUtf8(text));
    ws.prompter.clear();
    click("Btn_OK");
    EXPECT_EQ(ws.prompter.errors(), QStringList{"Error row 2!! [Modbus Read] NPoint must be between 1 and 125"});

    // 100 holding registers take 200 bytes from position 0 and fit the area of 244.
    setCell(read, 2, 7, QStringLiteral("100"));
    ws.prompter.clear();
    click("Btn_OK");
    EXPECT_TRUE(ws.prompter.boxes.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    RequestTable r(SdoList::Read), w(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages)));
    // The list ends at the first row without an address. The blank rows below it hold Enable Y,
    // which does not make them requests.
    EXPECT_EQ(r.listLength(), 2);
    EXPECT_EQ(r.text(2, R_NPoint), QStringLiteral("100"));
}

TEST_F(AccessDialogTest, OkRefusesListsThatWouldTearASignal)
{
    currentHardware();
    // A FLOAT32 in holding registers 1-2 of the slave that row 1 reads.
    Signal flow;
    flow.name = QStringLiteral("Flow");
    flow.slave = Ipv4Address::of({192, 168, 1, 20});
    flow.address = 1;
    flow.type = *signalTypeOf(QStringLiteral("FLOAT32"));
    ASSERT_TRUE(saveSignals(ws.ctx->configuration.signalsPath(), {flow}));
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    for (const auto& [column, text] : Cells{{2, "192.168.1.20"},
                                            {3, "502"},
                                            {4, "1"},
                                            {5, "Holding Register"},
                                            {6, "0"},
                                            {7, "2"},
                                            {8, "100"},
                                            {9, "0"},
                                            {10, "0"}})
        setCell(read, 1, column, QString::fromUtf8(text));
    click("Btn_OK");
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors().front().startsWith(QStringLiteral("Signal \"Flow\"")))
        << ws.prompter.errors().front().toStdString();
    EXPECT_FALSE(QFile::exists(sdoPath()));

    // Three registers hold it whole.
    setCell(read, 1, 7, QStringLiteral("3"));
    ws.prompter.clear();
    click("Btn_OK");
    EXPECT_TRUE(ws.prompter.boxes.empty());
    EXPECT_TRUE(QFile::exists(sdoPath()));
}

TEST_F(AccessDialogTest, CancelWritesNothingAndTheNextShowReloads)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) { setValidRow(read, 1); });
    // The bytes of the file are compared, not just the rows, so even saving the same lists in
    // another form would be noticed.
    const QByteArray before = readFile(sdoPath());
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    setCell(read, 1, 13, QStringLiteral("edited"));
    click("Btn_Cancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(sdoPath()), before);
    // The same dialog object is shown again and must drop its edited rows for those on disk.
    show();
    EXPECT_EQ(cell(read, 1, 13), QStringLiteral("m"));
}

TEST_F(AccessDialogTest, CancelAndEscapeAskBeforeDroppingEditsWhichCtrlZUndoes)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            // The number in the Mnemonic tells which original row stands where after rows have
            // been moved.
            read.setText(r, R_Mnemonic, QString::number(r));
        }
    });
    const QString exitQuestion = ws.ctx->msg(Msg::ExitWithoutSaving);
    showActive();
    click("Btn_Cancel");
    EXPECT_TRUE(ws.prompter.boxes.empty()) << "nothing changed: no question";
    EXPECT_FALSE(dialog->isVisible());

    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    setCell(read, 1, 13, QStringLiteral("edited"));
    ws.prompter.answers = {false};
    // The key goes to the grid, which has to pass Escape on to the dialog when no editor is open.
    QTest::keyClick(read, Qt::Key_Escape);
    EXPECT_EQ(ws.prompter.questions(), QStringList{exitQuestion});
    ASSERT_TRUE(dialog->isVisible()) << "No keeps the window and its rows";
    EXPECT_EQ(cell(read, 1, 13), QStringLiteral("edited"));

    // Ctrl+Z takes back the cell edit, Delete Row and Insert Row, one step each.
    select(read, 2, 5);
    ws.prompter.answers = {true};
    click("Btn_DelRow");
    EXPECT_EQ(cell(read, 2, 13), QStringLiteral("3"));
    // The current cell is still in row 2, so the blank row opens there and the old row 3 moves
    // down again.
    click("Btn_InsRow");
    EXPECT_EQ(cell(read, 2, 13), QString());
    // The steps are undone in reverse: first the inserted row, then the deleted one, then the edit
    // of the first cell. The last one happened before the question answered with No, so refusing
    // to leave keeps the undo history.
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 2, 13), QStringLiteral("3"));
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 2, 13), QStringLiteral("2"));
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 1, 13), QStringLiteral("1"));

    // Back as opened: Escape leaves without a question; Cancel after an edit with Yes leaves.
    ws.prompter.clear();
    QTest::keyClick(read, Qt::Key_Escape);
    // No question is asked, although there were three edits: what counts is whether anything is
    // left changed, not whether something was edited.
    EXPECT_TRUE(ws.prompter.boxes.empty());
    EXPECT_FALSE(dialog->isVisible());
    showActive();
    setCell(read, 3, 13, QStringLiteral("x"));
    ws.prompter.answers = {true};
    click("Btn_Cancel");
    EXPECT_EQ(ws.prompter.questions(), QStringList{exitQuestion});
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AccessDialogTest, CtrlCCtrlVAndDeleteWorkOnTheSelectedCells)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            read.setText(r, R_Mnemonic, QStringLiteral("m%1").arg(r));
            read.setText(r, R_Address_Mod, QString::number(10 * r));
        }
    });
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    // The columns are looked up by field, so the test does not depend on their order.
    const int address = list(read).fieldColumn(R_Address_Mod);
    const int mnemonic = list(read).fieldColumn(R_Mnemonic);
    // Rows 1 and 2 of the Modbus address column.
    read->setCurrentIndex(read->model()->index(0, address));
    read->selectionModel()->select(QItemSelection(read->model()->index(0, address), read->model()->index(1, address)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(read, Qt::Key_C, Qt::ControlModifier);
    // One line is written for each row, the last one ended by a line break as well.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10\n20\n"));

    // Paste starts at the current cell and fills downwards. The texts are taken as they are, so
    // addresses can land in the Mnemonic column, and row 4, blank until now, is written too.
    select(read, 3, mnemonic);
    QTest::keyClick(read, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 3, mnemonic), QStringLiteral("10"));
    EXPECT_EQ(cell(read, 4, mnemonic), QStringLiteral("20"));

    read->selectionModel()->select(QItemSelection(read->model()->index(2, mnemonic), read->model()->index(3, mnemonic)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(read, Qt::Key_Delete);
    EXPECT_EQ(cell(read, 3, mnemonic), QString());
    EXPECT_EQ(cell(read, 4, mnemonic), QString());
    // Clearing two cells is a single step, and so is the paste before it: the second Ctrl+Z brings
    // back m3 in row 3 and the empty cell in row 4 together.
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 3, mnemonic), QStringLiteral("10"));
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 3, mnemonic), QStringLiteral("m3"));
    EXPECT_EQ(cell(read, 4, mnemonic), QString());
}

// Ctrl+Y and Ctrl+Shift+Z take again, step by step, what Ctrl+Z took back: every kind of edit
// the history holds, on both lists. A new edit after Ctrl+Z drops the steps left to take again,
// and so does the next showing.
TEST_F(AccessDialogTest, CtrlYAndCtrlShiftZRedoEveryStepCtrlZUndid)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            read.setText(r, R_Mnemonic, QStringLiteral("m%1").arg(r));
        }
        setValidRow(write, 1);
    });
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    const int mnemonic = list(read).fieldColumn(R_Mnemonic);
    using Lists = std::pair<RequestTable, RequestTable>;
    const auto shown = [&] { return Lists{list(read), list(write)}; };
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : dialog.get(), key, modifiers);
    };
    const auto undo = [&] { press(Qt::Key_Z, Qt::ControlModifier); };
    const auto redoY = [&] { press(Qt::Key_Y, Qt::ControlModifier); };
    const auto redoShiftZ = [&] { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };

    std::vector<Lists> states{shown()};
    const auto step = [&](const char* name, const std::function<void()>& edit) {
        edit();
        states.push_back(shown());
        EXPECT_FALSE(states.back() == states[states.size() - 2]) << name << " changed nothing";
    };
    step("a cell typed in its editor", [&] {
        select(read, 1, mnemonic);
        read->setFocus();
        typeKeys("x");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    step("Delete Row", [&] {
        select(read, 2, 2);
        ws.prompter.answers = {true};
        click("Btn_DelRow");
    });
    step("Insert Row", [&] {
        select(read, 1, 2);
        click("Btn_InsRow");
    });
    step("Paste Row", [&] {
        select(read, 2, 2);
        click("Btn_CopyRow");
        select(read, 5, 2);
        click("Btn_PasteRow");
    });
    step("the grid's paste", [&] {
        select(read, 2, mnemonic);
        QTest::keyClick(read, Qt::Key_C, Qt::ControlModifier);
        select(read, 7, mnemonic);
        QTest::keyClick(read, Qt::Key_V, Qt::ControlModifier);
    });
    step("the grid's Delete", [&] {
        select(read, 2, mnemonic);
        QTest::keyClick(read, Qt::Key_Delete);
    });
    step("a check box of the write list", [&] {
        showWriteTab();
        select(write, 1, 1);
        write->setFocus();
        QTest::keyClick(write, Qt::Key_Space);
    });
    ASSERT_TRUE(ws.prompter.errors().isEmpty());

    for (std::size_t i = states.size() - 1; i > 0; --i) {
        undo();
        EXPECT_TRUE(shown() == states[i - 1]) << "Ctrl+Z of step " << i;
    }
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>(*dialog, "TS_Modbus_Read"));
    for (std::size_t i = 1; i < states.size(); ++i) {
        if (i % 2 != 0)
            redoY();
        else
            redoShiftZ();
        EXPECT_TRUE(shown() == states[i]) << (i % 2 != 0 ? "Ctrl+Y" : "Ctrl+Shift+Z") << " of step " << i;
    }
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>(*dialog, "TS_Modbus_Write")) << "the list taken again is shown";
    redoY();
    EXPECT_TRUE(shown() == states.back()) << "nothing is left to take again";

    // Two steps back, then a new edit: neither key brings the old steps back.
    undo();
    undo();
    const Lists beforeNewEdit = shown();
    ASSERT_TRUE(beforeNewEdit == states[states.size() - 3]);
    setCell(read, 9, mnemonic, QStringLiteral("new"));
    const Lists edited = shown();
    redoY();
    redoShiftZ();
    EXPECT_TRUE(shown() == edited);
    undo();
    EXPECT_TRUE(shown() == beforeNewEdit);
    redoShiftZ();
    EXPECT_TRUE(shown() == edited);

    // A new showing starts with nothing to undo or take again.
    undo();
    ws.prompter.answers = {true};
    dialog->reject();
    showActive();
    const Lists loaded = shown();
    redoY();
    undo();
    EXPECT_TRUE(shown() == loaded);
}

TEST_F(AccessDialogTest, DeleteAsksAndInsertDoesNot)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            read.setText(r, R_Mnemonic, QString::number(r));
        }
    });
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    select(read, 2, 5);
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    ws.prompter.answers = {false};
    click("Btn_DelRow");
    EXPECT_EQ(ws.prompter.questions(), QStringList{"Are you sure to delete the Row number 2"});
    EXPECT_EQ(cell(read, 2, 13), QStringLiteral("2"));

    ws.prompter.clear();
    // No answer is queued this time and the row is deleted: the recording prompter answers Yes
    // when its queue is empty. Later tests rely on this.
    click("Btn_DelRow");
    EXPECT_EQ(cell(read, 2, 13), QStringLiteral("3"));
    // The row that moves in at the bottom differs from the blank rows made on loading, which have
    // Enable set to Y.
    EXPECT_EQ(cell(read, 512, 1), QString()) << "the last row is emptied, Enable included";
    EXPECT_EQ(read->model()->index(511, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    ws.prompter.clear();
    select(read, 1, 2);
    click("Btn_InsRow");
    EXPECT_TRUE(ws.prompter.boxes.empty());
    EXPECT_EQ(cell(read, 1, 2), QString());
    // The opened row has an empty Enable too, so a half-filled row does not become an active
    // request by itself.
    EXPECT_EQ(cell(read, 1, 1), QString());
    EXPECT_EQ(cell(read, 2, 13), QStringLiteral("1"));

    // The opened row is saved disabled unless Enable is ticked.
    setCell(read, 1, 2, QStringLiteral("1.1.1.1"));
    // Row 1 has nothing but an address, which would fail the checks if it were enabled. With
    // Enable empty it is saved as it stands, yet it counts for the length: of three rows one was
    // deleted and one inserted, which makes three again.
    click("Btn_OK");
    RequestTable r(SdoList::Read), w(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages)));
    EXPECT_EQ(r.text(1, R_Enable), QString());
    EXPECT_EQ(r.listLength(), 3);
}

TEST_F(AccessDialogTest, DeleteAndInsertAtTheLastRow)
{
    currentHardware();
    show();
    QTableView* write = grid("ACG_Modbus_Write");
    showWriteTab();
    setCell(write, 511, 14, QStringLiteral("511"));
    setCell(write, 512, 14, QStringLiteral("512"));
    select(write, 512, 14);
    // There is no row below 512 to move up, so the row is just emptied and row 511 must not
    // change.
    click("Btn_DelRow");
    EXPECT_EQ(cell(write, 511, 14), QStringLiteral("511"));
    EXPECT_EQ(cell(write, 512, 14), QString());
    setCell(write, 512, 14, QStringLiteral("512"));
    // A row opened at 512 pushes the old last row off the end of the list; its text is gone and
    // nothing above it moves.
    click("Btn_InsRow");
    EXPECT_EQ(cell(write, 511, 14), QStringLiteral("511"));
    EXPECT_EQ(cell(write, 512, 14), QString());
    EXPECT_EQ(cell(write, 512, 1), QString());
}

TEST_F(AccessDialogTest, CopyAndPasteWithinOneGridOnly)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        setValidRow(read, 1);
        setValidRow(write, 1);
    });
    TFModbus_TCP_Master_Set_Access& d = show();
    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    const QStringList nothingCopied{"There is no copied row to paste in this table. Copy a row of this table first."};

    // Nothing copied yet.
    select(read, 3, 2);
    click("Btn_PasteRow");
    EXPECT_EQ(ws.prompter.errors(), nothingCopied);

    select(read, 1, 4);
    click("Btn_CopyRow");
    // The copied row holds the 13 fields of the read list; N is a number of the grid and is not
    // copied.
    EXPECT_EQ(d.copiedRow().size(), 13);

    // Read row copied, pasted on the write tab: refused, row unchanged.
    showWriteTab();
    select(write, 2, 2);
    ws.prompter.clear();
    click("Btn_PasteRow");
    // The message is the same as with nothing copied, since each grid takes a copied row of its
    // own only.
    EXPECT_EQ(ws.prompter.errors(), nothingCopied);
    EXPECT_EQ(cell(write, 2, 2), QString());

    // On its own grid: a blank row (Enable "Y" only) is overwritten without a question, twice.
    showReadTab();
    ws.prompter.clear();
    select(read, 2, 2);
    click("Btn_PasteRow");
    select(read, 3, 2);
    click("Btn_PasteRow");
    EXPECT_TRUE(ws.prompter.boxes.empty());
    // The whole rows are compared, so the prepared Y in Enable was replaced by the copied text
    // like the other fields.
    EXPECT_EQ(list(read).rowTexts(2), list(read).rowTexts(1));
    EXPECT_EQ(list(read).rowTexts(3), list(read).rowTexts(1));

    // A row holding text: asked first; No leaves it.
    setCell(read, 4, 13, QStringLiteral("keep"));
    select(read, 4, 1);
    // A single text in the Mnemonic is enough for the question, while a blank row with just Enable
    // Y was overwritten without one.
    ws.prompter.answers = {false};
    click("Btn_PasteRow");
    EXPECT_EQ(ws.prompter.questions(), QStringList{"Row 4 already holds data. Overwrite it with the copied row?"});
    EXPECT_EQ(cell(read, 4, 13), QStringLiteral("keep"));

    // A write row copied: a clipboard of the wrong size is refused on the write grid.
    showWriteTab();
    select(write, 1, 3);
    click("Btn_CopyRow");
    // copiedRow gives access to the dialog's own clipboard. A write row has 14 fields; with one
    // removed there are 13, which no longer fit the write grid but would fit the read grid.
    d.copiedRow().removeLast();
    ws.prompter.clear();
    select(write, 2, 2);
    click("Btn_PasteRow");
    EXPECT_EQ(ws.prompter.errors(),
              QStringList{"The copied row does not have the fields of this table. Copy a row of this table first."});
    // The read grid no longer counts as copied, though the clipboard now has its size.
    showReadTab();
    ws.prompter.clear();
    select(read, 5, 2);
    click("Btn_PasteRow");
    // The grid the row came from is remembered beside its texts, so the matching number of 13
    // fields does not make it a read row.
    EXPECT_EQ(ws.prompter.errors(), nothingCopied);
    EXPECT_EQ(cell(read, 5, 2), QString());

    // What was copied where does not survive the next showing; the clipboard does.
    d.hide();
    show();
    // The 13 texts left over from the write row are still there after the new showing, but neither
    // grid counts as their source until a row is copied again.
    EXPECT_EQ(d.copiedRow().size(), 13);
    showWriteTab();
    ws.prompter.clear();
    select(write, 2, 2);
    click("Btn_PasteRow");
    EXPECT_EQ(ws.prompter.errors(), nothingCopied);
}

TEST_F(AccessDialogTest, EnterJumpsToTheNextShownCellWhenTheSettingIsOn)
{
    writeParGen(parGenPath(), {{"Device_Type", "0"}});
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    read->setFocus();

    // The setting is changed while the dialog is open and takes effect at the next key, so it is
    // not read just once at showing.
    ws.ctx->settings.enable_jump_field_tables = false;
    select(read, 1, 2);
    QTest::keyClick(read, Qt::Key_Return);
    EXPECT_EQ(read->currentIndex().column(), 2);

    ws.ctx->settings.enable_jump_field_tables = true;
    // From column 2 the jump passes the hidden columns 3 and 4 and lands on Type, column 5. The
    // pair holds model numbers, so row 0 is the first request.
    QTest::keyClick(read, Qt::Key_Return);
    EXPECT_EQ(std::pair(read->currentIndex().row(), read->currentIndex().column()), std::pair(0, 5))
        << "Port and Slave ID hidden";
    select(read, 512, 13);
    // After the last cell of the last row the jump wraps round to row 1, at Enable, since N cannot
    // be filled in. This uses the Enter key of the number pad, the lines above the Return key.
    QTest::keyClick(read, Qt::Key_Enter);
    EXPECT_EQ(std::pair(read->currentIndex().row(), read->currentIndex().column()), std::pair(0, 1));

    // Inside an editor: Enter commits the text and moves on.
    select(read, 3, 6);
    read->edit(read->currentIndex());
    auto* editor = openEditor<QLineEdit>(read);
    // The editor is used on the next lines, so the test must stop here if none was opened.
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("40001"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(read, 3, 6), QStringLiteral("40001"));
    // Model row 2 is row 3 of the list: the text is stored in column 6 and the jump goes on to
    // NPoint.
    EXPECT_EQ(std::pair(read->currentIndex().row(), read->currentIndex().column()), std::pair(2, 7));
}

TEST_F(AccessDialogTest, CheckBoxesAndDropDownsStoreTheirTexts)
{
    currentHardware("4", "244");
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    // The window is widened so that the Swap column is in view; a click at a position outside the
    // viewport would not reach the cell. The events are processed so that the new layout is in
    // place before the cell is measured.
    dialog->resize(1000, 337);
    QApplication::processEvents();

    // A click on Swap of a blank row (empty text, unchecked) stores "Y", a second one "N".
    const QModelIndex swap = read->model()->index(0, 12);
    const QPoint centre = read->visualRect(swap).center();
    // Mouse events go to the viewport, and visualRect gives its coordinates, so the two belong
    // together.
    QTest::mouseClick(read->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(cell(read, 1, 12), QStringLiteral("Y"));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(cell(read, 1, 12), QStringLiteral("N"));
    read->setFocus();
    select(read, 1, 1);
    // Space toggles the cell with the keyboard; Enable of a blank row starts as Y and so turns to
    // N.
    QTest::keyClick(read, Qt::Key_Space);
    EXPECT_EQ(cell(read, 1, 1), QStringLiteral("N"));

    // Position offers "0" .. NByte_IN - 1; Type the four read types; Start Bit 0 .. 7.
    const struct {
        int column;
        QStringList items;
    } dropDowns[] = {
        {10, {"0", "1", "2", "3"}},
        {5, {"Coil Status", "Input Status", "Holding Register", "Input Register"}},
        {11, {"0", "1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const auto& dd : dropDowns) {
        auto* combo = openDropDown(read, 2, dd.column);
        ASSERT_NE(combo, nullptr) << dd.column;
        EXPECT_EQ(items(combo), dd.items) << dd.column;
        combo->setCurrentIndex(combo->count() - 1);
        // A change of the index by code does not send activated, which Qt keeps for a choice made
        // by the user, so the test sends it itself. The events are then processed before the cell
        // is read.
        emit combo->activated(combo->count() - 1);
        QApplication::processEvents();
        EXPECT_EQ(cell(read, 2, dd.column), dd.items.last()) << dd.column;
    }
}

// Keys typed on a drop-down cell search its entries by prefix, whether they open the editor or
// reach it open; Y and N set a check-box cell. Enter then ends the edit.
TEST_F(AccessDialogTest, TypedKeysPickTheEntryOfDropDownCellsByPrefix)
{
    // The areas have 244 bytes here, so 243 is the highest position offered.
    currentHardware();
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    // The editor can be closed, so that the first key has to open it, open with the focus, or open
    // with its list dropped down, which may take the keys itself.
    enum class Editor { Closed, Open, ListShown };
    const struct {
        const char* name;
        int column;
        const char* before;
        Editor editor;
        const char* keys;
        const char* after;
    } cases[] = {
        {"Position 120", 10, "", Editor::Closed, "120", "120"},
        {"Position 12 over 15", 10, "15", Editor::Closed, "12", "12"},
        {"Position 120, editor open", 10, "3", Editor::Open, "120", "120"},
        {"Position after a pause", 10, "", Editor::Closed, "1|5", "5"},
        {"Position 243 from the open list", 10, "", Editor::ListShown, "243", "243"},
        {"Type Input R", 5, "", Editor::Closed, "Input R", "Input Register"},
        {"Type C", 5, "Holding Register", Editor::Closed, "C", "Coil Status"},
        {"Type in lower case", 5, "", Editor::Open, "in", "Input Status"},
        {"Type ch: no entry, h starts anew", 5, "", Editor::Closed, "ch", "Holding Register"},
        {"Type x: no entry", 5, "Coil Status", Editor::Closed, "x", "Coil Status"},
        {"Type Input R from the open list", 5, "", Editor::ListShown, "Input R", "Input Register"},
        {"Start Bit 6", 11, "", Editor::Closed, "6", "6"},
        {"Enable n", 1, "Y", Editor::Closed, "n", "N"},
        {"Swap y", 12, "N", Editor::Closed, "y", "Y"},
    };
    // Each case works on a row of its own, so a text left by one case cannot help the next.
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        setCell(read, row, c.column, QString::fromLatin1(c.before));
        select(read, row, c.column);
        read->setFocus();
        if (c.editor != Editor::Closed) {
            read->edit(read->currentIndex());
            auto* combo = openEditor<QComboBox>(read);
            ASSERT_NE(combo, nullptr) << c.name;
            if (c.editor == Editor::ListShown) {
                combo->showPopup();
                ASSERT_TRUE(combo->view()->isVisible()) << c.name;
            }
        }
        // In "1|5" the pause ends the search, so 5 starts a new one; without it the keys would
        // look for 15. In "ch" the c finds Coil Status, no entry begins with ch, and the h alone
        // then finds Holding Register.
        typeKeys(c.keys);
        ASSERT_NE(QApplication::focusWidget(), nullptr) << c.name;
        // Return goes to whatever has the focus: the editor or its list for a drop-down, the grid
        // itself for a check-box cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(cell(read, row, c.column), QString::fromLatin1(c.after)) << c.name;
        // An open editor here would mean that the text had been stored but the edit had not ended.
        EXPECT_EQ(openEditor<QComboBox>(read), nullptr) << c.name;
    }
}

TEST_F(AccessDialogTest, OkAsksBeforeLeavingOutRowsBelowARowWithoutAddress)
{
    currentHardware();
    // Both lists have three valid requests, so the row checks pass and the question about left-out
    // rows is what holds up OK.
    storeLists([](RequestTable& read, RequestTable& write) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            setValidRow(write, r);
            write.setText(r, R_Mnemonic, QString::number(r));
        }
    });
    const QByteArray before = readFile(sdoPath());
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    // The read list: below its end only a row with its check boxes changed, which is no data.
    setCell(read, 6, 1, QStringLiteral("N"));
    setCell(read, 6, 12, QStringLiteral("N"));
    // The write list: Insert Row leaves row 2 without an address above two requests.
    showWriteTab();
    select(write, 2, 6);
    // The write list is now request 1, a blank row 2, and the old requests 2 and 3 in rows 3 and
    // 4. It ends at the blank row.
    click("Btn_InsRow");
    // The read tab is shown before OK, so that the dialog has to switch tabs by itself to show the
    // row.
    showReadTab();

    ws.prompter.answers = {false};
    click("Btn_OK");
    // Just the write list is asked about, although row 6 of the read list was changed too. Both
    // numbers are 2: the row without an address is row 2, and two requests lie below it.
    EXPECT_EQ(ws.prompter.questions(),
              QStringList{ws.ctx->msg(Msg::AccessRowsPastListEnd).arg(ws.ctx->msg(Msg::AccessWriteTab), "2", "2")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(readFile(sdoPath()), before);
    // No: the row that ends the list is shown, its address cell current.
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>(*dialog, "TS_Modbus_Write"));
    // Model row 1 with column 2 is the address cell of row 2, where filling in the address would
    // close the gap.
    EXPECT_EQ(write->currentIndex(), write->model()->index(1, 2));
    EXPECT_EQ(QApplication::focusWidget(), write);

    // Yes: saved as the file rule has it, up to the row without an address.
    ws.prompter.clear();
    click("Btn_OK");
    // The answer No is not remembered; the same question comes again at the next OK and is
    // answered Yes by the empty queue.
    EXPECT_EQ(ws.prompter.questions().size(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    RequestTable r(SdoList::Read), w(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages)));
    // The read list keeps its three requests; the changed check boxes of row 6 neither lengthen it
    // nor raise a question.
    EXPECT_EQ(r.listLength(), 3);
    EXPECT_EQ(w.listLength(), 1);
}

// A row without a Slave IP Address that holds data of its own ends its list as any such row
// does, and OK names it in its question as it names the rows below the end: a read row holding
// only "abc" in Port, a write row filled but for its address. Both are grey with a tooltip
// saying why until they get an address.
TEST_F(AccessDialogTest, OkAsksBeforeLeavingOutARowThatEndsItsListWithDataInIt)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        setValidRow(read, 1);
        for (int r = 1; r <= 3; ++r)
            setValidRow(write, r);
    });
    const QByteArray before = readFile(sdoPath());
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    const int ip = list(read).fieldColumn(R_IP);
    setCell(read, 2, list(read).fieldColumn(R_Port), QStringLiteral("abc"));
    setCell(write, 3, ip, QString());
    setCell(write, 6, list(write).fieldColumn(R_Mnemonic), QStringLiteral("spare"));

    const auto greyAndTold = [](QTableView* g, int row) {
        QStringList tips;
        for (int c = 1; c < g->model()->columnCount(); ++c) {
            const QModelIndex cell = g->model()->index(row - 1, c);
            if (!cell.data(Qt::ForegroundRole).isValid())
                return QStringLiteral("column %1 not grey").arg(c);
            tips << cell.data(Qt::ToolTipRole).toString();
        }
        tips.removeDuplicates();
        return tips.join(QLatin1Char('|'));
    };
    const QString endRowTip = ws.ctx->msg(Msg::AccessEndRowNotSaved);
    EXPECT_EQ(greyAndTold(read, 2), endRowTip);
    EXPECT_EQ(greyAndTold(write, 3), endRowTip);
    EXPECT_EQ(greyAndTold(write, 6), ws.ctx->msg(Msg::AccessRowNotSaved).arg(3));
    for (const auto& [g, row] : {std::pair{read, 1}, std::pair{read, 3}, std::pair{write, 2}, std::pair{write, 4}})
        EXPECT_FALSE(g->model()->index(row - 1, ip).data(Qt::ToolTipRole).isValid())
            << "row " << row << ": saved, or blank";

    // No to the read list's question: nothing written, the row's address cell current.
    const QString readQuestion = ws.ctx->msg(Msg::AccessEndRowLeftOut).arg(ws.ctx->msg(Msg::AccessReadTab), "2");
    const QString writeQuestion =
        ws.ctx->msg(Msg::AccessEndRowAndRowsBelowLeftOut).arg(ws.ctx->msg(Msg::AccessWriteTab), "3", "1");
    ws.prompter.answers = {false};
    click("Btn_OK");
    EXPECT_EQ(ws.prompter.questions(), QStringList{readQuestion});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(readFile(sdoPath()), before);
    EXPECT_EQ(read->currentIndex(), read->model()->index(1, ip));

    // Yes, then No to the write list's.
    ws.prompter.clear();
    ws.prompter.answers = {true, false};
    click("Btn_OK");
    EXPECT_EQ(ws.prompter.questions(), (QStringList{readQuestion, writeQuestion}));
    EXPECT_EQ(readFile(sdoPath()), before);
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>(*dialog, "TS_Modbus_Write"));
    EXPECT_EQ(write->currentIndex(), write->model()->index(2, ip));

    // An address given back: the row is saved again and no longer grey.
    setCell(write, 3, ip, QStringLiteral("192.168.1.10"));
    EXPECT_FALSE(write->model()->index(2, ip).data(Qt::ForegroundRole).isValid());
    setCell(write, 6, list(write).fieldColumn(R_Mnemonic), QString());
    ws.prompter.clear();
    ws.prompter.answers = {true};
    click("Btn_OK");
    EXPECT_EQ(ws.prompter.questions(), QStringList{readQuestion});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    RequestTable r(SdoList::Read), w(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages)));
    EXPECT_EQ(r.listLength(), 1);
    EXPECT_EQ(w.listLength(), 3);
}

// A character sdo.xml cannot hold, pasted into a cell's editor, stops OK before the row checks
// and before anything is written: one error box names the list, row, heading and character,
// and the cell is current on its tab.
TEST_F(AccessDialogTest, OkRefusesACharacterSdoXmlCannotHoldAndWritesNothing)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            setValidRow(write, r);
        }
        // Rows past the end of the write list, which OK would ask about.
        setValidRow(write, 5);
    });
    const QByteArray before = readFile(sdoPath());
    const struct {
        const char* gridName;
        int row;
        int column;
        QString text;
        const char* error;
    } cases[] = {
        {"ACG_Modbus_Read", 3, 13, QStringLiteral("a") + QChar(0x01) + QStringLiteral("b"),
         "Modbus Read, row 3, column Mnemonic: the character U+0001 cannot be stored in sdo.xml"},
        {"ACG_Modbus_Write", 2, 2, QStringLiteral("192.168.1.2") + QChar(0x1B) + QStringLiteral("0"),
         "Modbus Write, row 2, column Slave IP Address: the character U+001B cannot be stored in sdo.xml"},
    };
    for (const auto& c : cases) {
        // Each case starts with a new dialog that loads the unchanged file, so the bad character
        // of the first case is gone in the second.
        dialog.reset();
        showActive();
        QTableView* g = grid(c.gridName);
        // The parent of a grid is its tab page. The page has to be shown before a cell can be
        // edited.
        tabs()->setCurrentWidget(g->parentWidget());
        // Read row 1 fails its port check, which comes later.
        setCell(grid("ACG_Modbus_Read"), 1, 3, QString());
        select(g, c.row, c.column);
        g->edit(g->currentIndex());
        auto* editor = openEditor<QLineEdit>(g);
        ASSERT_NE(editor, nullptr) << c.gridName;
        editor->selectAll();
        editor->insert(c.text); // as a paste does: the keyboard cannot type a control character
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the character unchanged. It is OK that refuses it, so the test would
        // prove nothing if the editor had dropped it.
        ASSERT_EQ(cell(g, c.row, c.column), c.text) << c.gridName;
        showReadTab();
        // Another tab and cell are made current first; the checks below then show that the dialog
        // moved to the bad cell.
        select(grid("ACG_Modbus_Read"), 1, 1);

        ws.prompter.clear();
        click("Btn_OK");
        // Three things are wrong at once: the character, the missing port of read row 1 and the
        // rows past the end of the write list. A single error about the character shows that this
        // check comes first.
        EXPECT_EQ(ws.prompter.errors(), QStringList{QString::fromLatin1(c.error)}) << c.gridName;
        EXPECT_TRUE(ws.prompter.questions().isEmpty()) << c.gridName;
        // The comparison of bytes also covers the list without the bad character: neither of the
        // two is written.
        EXPECT_EQ(readFile(sdoPath()), before) << c.gridName;
        EXPECT_TRUE(dialog->isVisible()) << c.gridName;
        EXPECT_EQ(tabs()->currentWidget(), g->parentWidget()) << c.gridName;
        EXPECT_EQ(g->currentIndex(), g->model()->index(c.row - 1, c.column)) << c.gridName;
        EXPECT_EQ(QApplication::focusWidget(), g) << c.gridName;
    }
}

// After the error box of a failed check the failing cell is current on its tab, in view, and
// the grid has the keyboard; the error text is the check's own.
TEST_F(AccessDialogTest, ErrorBoxLeavesTheFailingCellCurrentOnItsTab)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        // There are enough rows for the failing ones to lie far below the part that is in view
        // when the grid is scrolled to its top.
        for (int r = 1; r <= 300; ++r)
            setValidRow(read, r);
        for (int r = 1; r <= 40; ++r)
            setValidRow(write, r);
    });
    // NPoint 0 fails in either list, but the upper limit in the message differs: 123 for writing,
    // 125 for reading.
    const struct {
        const char* name;
        const char* gridName;
        int row;
        int column;
        const char* text;
        const char* points; // NPoint of the row, when the case changes it
        const char* error;
    } cases[] = {
        {"read row 300, address", "ACG_Modbus_Read", 300, 2, "192.168.1", nullptr,
         "Error row 300!! [Modbus Read] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {"read row 2, port", "ACG_Modbus_Read", 2, 3, "", nullptr,
         "Error row 2!! [Modbus Read] Port must be between 0 and 65535"},
        {"write row 40, NPoint", "ACG_Modbus_Write", 40, 7, "0", nullptr,
         "Error row 40!! [Modbus Write] NPoint must be between 1 and 123"},
        // Two registers from 243 end past the 244 bytes of the area: the Position is the cell.
        {"write row 25, bytes past the area", "ACG_Modbus_Write", 25, 11, "243", "2",
         "Error row 25!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
    };
    for (const auto& c : cases) {
        // A new dialog each time: the offscreen platform activates a window shown again only once.
        dialog.reset();
        showActive();
        QTableView* g = grid(c.gridName);
        setCell(g, c.row, c.column, QString::fromLatin1(c.text));
        // The last case needs a second change. Position 243 is the last byte of the area and one
        // register takes two, so the row is wrong through Position and NPoint together, and the
        // error is placed at the Position.
        if (c.points)
            setCell(g, c.row, 7, QString::fromLatin1(c.points));
        // The other tab is shown, scrolled to its top.
        if (g == grid("ACG_Modbus_Read"))
            showWriteTab();
        // The grid is scrolled up even when its tab is hidden, so that a cell found in view later
        // was brought there by the dialog.
        g->scrollToTop();
        ws.prompter.clear();
        click("Btn_OK");
        EXPECT_EQ(ws.prompter.errors(), QStringList{QString::fromLatin1(c.error)}) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_EQ(tabs()->currentWidget(), g->parentWidget()) << c.name;
        const QModelIndex index = g->model()->index(c.row - 1, c.column);
        EXPECT_EQ(g->currentIndex(), index) << c.name;
        // The whole cell must lie inside the viewport; being current is not enough, as the
        // keyboard could then be in a cell nobody sees.
        EXPECT_TRUE(g->viewport()->rect().contains(g->visualRect(index))) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), g) << c.name;
    }
}

// With the program's own message box: once it is closed, the keyboard is in the grid again.
TEST_F(AccessDialogTest, TheCellHasTheKeyboardWhenTheErrorBoxCloses)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) {
        for (int r = 1; r <= 100; ++r)
            setValidRow(read, r);
    });
    // The dialog is built here with the program's own prompter, and showActive then keeps it
    // instead of making one with the recording prompter.
    dialog = std::make_unique<TFModbus_TCP_Master_Set_Access>(*ws.ctx, boxes);
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    setCell(read, 100, 6, QStringLiteral("70000"));
    QString shown;
    // The watch is set up before the click because the message box runs its own event loop: click
    // returns when the box has been closed, and the code here is what closes it.
    const ModalWatch watch = whenModalReady<QMessageBox>({}, [&](QMessageBox& box) {
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    click("Btn_OK");
    // The text is read inside the callback, while the box still exists, and compared afterwards.
    // If no box came up, it is empty and the comparison fails.
    EXPECT_EQ(shown, QStringLiteral("Error row 100!! [Modbus Read] Address must be between 0 and 65535"));
    // The window system gives the dialog back its activation, and with it the keyboard.
    EXPECT_EQ(dialog->focusWidget(), read);
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([read] { return QApplication::focusWidget() == read; }));
    EXPECT_EQ(read->currentIndex(), read->model()->index(99, 6));
    EXPECT_TRUE(read->viewport()->rect().contains(read->visualRect(read->currentIndex())));
}

// Headings in the language in use fit their columns: a switch widens a column whose heading
// needs it, and none becomes narrower than it was.
TEST_F(AccessDialogTest, ColumnsWidenToTheirHeadingsAtEveryLanguageSwitch)
{
    currentHardware();
    TFModbus_TCP_Master_Set_Access& d = show();
    const std::vector<QTableView*> grids{grid("ACG_Modbus_Read"), grid("ACG_Modbus_Write")};
    // The widths are taken as numbers, so each call is a snapshot to compare with after the next
    // switch.
    auto widths = [&grids] {
        std::vector<std::vector<int>> all;
        for (QTableView* g : grids) {
            std::vector<int> w;
            for (int c = 0; c < g->model()->columnCount(); ++c)
                w.push_back(g->columnWidth(c));
            all.push_back(w);
        }
        return all;
    };
    auto expectHeadingsFit = [&grids](const std::vector<std::vector<int>>& before, const char* when) {
        for (size_t i = 0; i < grids.size(); ++i) {
            const QTableView* g = grids[i];
            // Column 0 is left out, so N may have whatever width the dialog gives it.
            for (int c = 1; c < g->model()->columnCount(); ++c) {
                const QString heading = g->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c))
                    << when << ": " << heading.toStdString();
                // The last column takes the room left over, whatever its heading.
                if (c + 1 < g->model()->columnCount()) {
                    // Three switches in a row each compare with the widths before them, so a
                    // column widened for one language has to stay wide in the next, even back in
                    // English with its shorter headings.
                    EXPECT_GE(g->columnWidth(c), before[i][size_t(c)]) << when << ": " << heading.toStdString();
                }
            }
        }
    };
    // From here on the local name english hides the helper function of that name.
    const auto english = widths();
    ASSERT_TRUE(ws.ctx->messages.Load_Language_File(fixturePath(QStringLiteral("../languages/Italian.lng"))));
    d.Set_Lang();
    expectHeadingsFit(english, "Italian");

    const auto italian = widths();
    // Heading 11 of the write grid is its Position column. The long text makes sure that at least
    // one column has to grow, which the Italian headings alone would not guarantee.
    ws.ctx->messages.replace(int(Msg::AccessWriteHeading) + 11, QStringLiteral("Posizione nell'area PROFIBUS"));
    d.Set_Lang();
    expectHeadingsFit(italian, "a longer heading");
    // The general check would also pass if no column had changed; this one demands that the column
    // with the long heading did.
    EXPECT_GT(grids[1]->columnWidth(11), italian[1][11]);

    const auto longer = widths();
    ws.ctx->messages.Load_Default_Messages();
    d.Set_Lang();
    expectHeadingsFit(longer, "back to English");
}

TEST_F(AccessDialogTest, TheTypeDropDownShowsItsLongestEntryWhole)
{
    currentHardware();
    showActive();
    for (QTableView* g : {grid("ACG_Modbus_Read"), grid("ACG_Modbus_Write")}) {
        // An editor can be opened in a visible grid only, so the tab is shown first.
        g == grid("ACG_Modbus_Read") ? showReadTab() : showWriteTab();
        QComboBox* combo = openDropDown(g, 1, list(g).fieldColumn(R_Type));
        ASSERT_NE(combo, nullptr);
        // The editor gets its width from the cell, so this holds the Type column to the width that
        // the drop-down asks for with its arrow and its entries.
        EXPECT_GE(combo->width(), combo->sizeHint().width()) << "the editor is narrower than \"Holding Register\"";
        QTest::keyClick(combo, Qt::Key_Escape);
    }
}

TEST_F(AccessDialogTest, DoubleClickOnAHeadingFitsTheColumnWhenTheSettingIsOn)
{
    currentHardware();
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    // Sixty digits are far wider than the column, so fitting it must show as a growth. The text
    // goes straight into the cell and is not checked as an address.
    setCell(read, 1, 2, QString(60, QLatin1Char('1')));
    const int before = read->columnWidth(2);
    // The signal is sent without a mouse. With the setting still off it must leave the width
    // alone, which makes the last comparison meaningful.
    emit read->horizontalHeader()->sectionDoubleClicked(2);
    EXPECT_EQ(read->columnWidth(2), before);
    ws.ctx->settings.Double_Click_Auto_Size = true;
    // Row 1 is the first data row in this call, where row 0 is the heading, so a double click
    // there must not resize.
    dialog->ACG_Modbus_DblClickCell(read, 1, 2);
    EXPECT_EQ(read->columnWidth(2), before) << "data cells do nothing";
    emit read->horizontalHeader()->sectionDoubleClicked(2);
    EXPECT_GT(read->columnWidth(2), before);
}

// Every value of ParGen.xml the lists depend on reaches what the window does with them: the
// default port as well as the area sizes.
TEST_F(AccessDialogTest, HoldsTheParametersOfParGenWhole)
{
    writeParGen(parGenPath(),
                {{"Device_Type", "1"}, {"TCP_Port", "1502"}, {"Profi_NB_IN", "100"}, {"Profi_NB_OUT", "60"}});
    show();
    const AccessParameters held = dialog->accessParameters();
    EXPECT_EQ(held.defaultPort, 1502);
    EXPECT_EQ(held.NByte_IN, 100);
    EXPECT_EQ(held.NByte_OUT, 60);
}

TEST_F(AccessDialogTest, UnreadableParGenIsReportedAndTheListsAreStillKept)
{
    storeLists([](RequestTable& read, RequestTable& write) {
        setValidRow(read, 1);
        setValidRow(write, 1);
    });
    // The closing tag of the root is missing. The Device_Type 1 inside is readable by eye, but
    // nothing of a broken file is used, as the hidden columns below show.
    writeFile(parGenPath(), "<GeneralParameter><Device_Type>1</Device_Type>");
    show();
    // ASSERT on the size comes first because the next line takes the first element.
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors()[0].contains(QStringLiteral("ParGen.xml")))
        << ws.prompter.errors()[0].toStdString();
    // The defaults: the hardware with jumper (its columns only) and areas of 244 bytes.
    EXPECT_EQ(hiddenColumns(grid("ACG_Modbus_Read")), kHiddenReadColumns);
    EXPECT_EQ(hiddenColumns(grid("ACG_Modbus_Write")), kHiddenWriteColumns);
    EXPECT_EQ(offeredPositions(), (std::pair<qsizetype, qsizetype>(244, 244)));
    EXPECT_EQ(list(grid("ACG_Modbus_Read")).listLength(), 1);
    // OK works with the default parameters, and both lists are still complete in the file
    // afterwards.
    click("Btn_OK");
    RequestTable r(SdoList::Read), w(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages)));
    EXPECT_EQ(r.listLength(), 1);
    EXPECT_EQ(w.listLength(), 1);
}

TEST_F(AccessDialogTest, UnreadableSdoIsReportedInTheTextsOfTheTable)
{
    currentHardware();
    writeFile(sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    show();
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    const QStringList lines = ws.prompter.errors()[0].split(QLatin1Char('\n'));
    // The first line of the box is a text of the message table and so follows the language; the
    // line after it names the file.
    EXPECT_EQ(lines.value(0), ws.ctx->msg(Msg::AccessSdoNotRead));
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral("sdo.xml"))) << lines.value(1).toStdString();
    // The file breaks off before its first row, so the dialog opens with an empty list instead of
    // staying closed.
    EXPECT_EQ(list(grid("ACG_Modbus_Read")).listLength(), 0);
}

TEST_F(AccessDialogTest, IncompleteLoadIsKeptAsBadBeforeOkReplacesIt)
{
    currentHardware();
    // Row 2 has no Type, and reading stops there: r3 below it is not in the list shown. Saving
    // that list would lose r3, which is why the original is kept as a copy first.
    const QByteArray original = R"(<Serial_to_ProfiBus><ProfiBUS_IN>
        <row IP1="1" IP2="1" IP3="1" IP4="1" Port="502" Slave_ID="1" Type="Coil Status" Address_Mod="0" NPoint="1" PollTime="10" MaxError="0" Address_Profi="0" Bit="0" Mnemonic="r1"/>
        <row IP1="2" IP2="2" IP3="2" IP4="2" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic="no type"/>
        <row IP1="3" IP2="3" IP3="3" IP4="3" Type="Coil Status" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic="r3"/>
        </ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>)";
    writeFile(sdoPath(), original);
    TFModbus_TCP_Master_Set_Access& d = show();
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors()[0].contains(QStringLiteral("row 2 of ProfiBUS_IN has no Type")));
    // The reference leads to the list the dialog saves, so the missing fields can be filled in
    // without the grid.
    RequestTable& read = list(grid("ACG_Modbus_Read"));
    EXPECT_EQ(read.text(1, R_Mnemonic), QStringLiteral("r1"));
    // Row 2 was read up to its address: fill it so that the lists are valid.
    for (const auto& [f, t] : Fields{{R_Type, "Coil Status"},
                                     {R_Address_Mod, "0"},
                                     {R_NPoint, "1"},
                                     {R_PollTime, "1"},
                                     {R_MaxError, "0"},
                                     {R_Address_Profi, "0"},
                                     {R_Bit, "0"}})
        read.setText(2, f, QString::fromUtf8(t));

    ws.prompter.clear();
    ws.prompter.answers = {false};
    click("Btn_OK");
    ASSERT_EQ(ws.prompter.questions().size(), 1);
    // The lists are valid now, so the question is about the copy alone and names the file it will
    // go to.
    EXPECT_TRUE(ws.prompter.questions()[0].contains(QStringLiteral("sdo.xml.bad")));
    EXPECT_EQ(readFile(sdoPath()), original);
    // With No there is neither a copy nor a new sdo.xml; the two belong together.
    EXPECT_FALSE(QFile::exists(sdoPath() + QStringLiteral(".bad")));
    EXPECT_TRUE(d.isVisible());

    ws.prompter.clear();
    click("Btn_OK");
    EXPECT_EQ(ws.prompter.questions().size(), 1);
    // The copy has the bytes of the original, r3 included, while the new sdo.xml has just the two
    // rows that were shown.
    EXPECT_EQ(readFile(sdoPath() + QStringLiteral(".bad")), original);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    RequestTable r(SdoList::Read), w(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages)));
    EXPECT_EQ(r.listLength(), 2);

    // A complete load asks nothing.
    show();
    ws.prompter.clear();
    click("Btn_OK");
    EXPECT_TRUE(ws.prompter.boxes.empty());
}

// An earlier kept copy stays: the question names the next free number, and the copy goes
// there. When no copy can be made, OK asks nothing, says so, and sdo.xml is left as it is.
TEST_F(AccessDialogTest, AnEarlierCopyStaysAndAFileThatCannotBeKeptIsNotReplaced)
{
    currentHardware();
    const QByteArray broken = "<Serial_to_ProfiBus><ProfiBUS_IN>";
    for (const bool everyNameTaken : {false, true}) {
        SCOPED_TRACE(everyNameTaken);
        // The broken file is written anew in each pass, because the first one ends with OK
        // replacing it.
        writeFile(sdoPath(), broken);
        writeFile(sdoPath() + QStringLiteral(".bad"), "an earlier copy");
        if (everyNameTaken)
            takeEveryKeptCopyName(sdoPath());
        TFModbus_TCP_Master_Set_Access& d = show();
        // Showing the dialog reported the broken file; that error is cleared so that the boxes
        // counted below come from OK.
        ws.prompter.clear();
        click("Btn_OK");
        if (everyNameTaken) {
            EXPECT_TRUE(ws.prompter.questions().isEmpty());
            ASSERT_EQ(ws.prompter.errors().size(), 1);
            EXPECT_TRUE(ws.prompter.errors()[0].endsWith(QStringLiteral("already exist, so it is left as it is.")))
                << ws.prompter.errors()[0].toStdString();
            // The dialog stays open when no copy can be made, so the lists in it are not lost
            // either.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(readFile(sdoPath()), broken);
        } else {
            ASSERT_EQ(ws.prompter.questions().size(), 1);
            // The name .bad is taken by the earlier copy, so the next one is .bad.1, given with
            // the separators of the platform.
            EXPECT_TRUE(ws.prompter.questions()[0].endsWith(
                QStringLiteral("kept as %1 and then replaced by the lists shown. Continue?")
                    .arg(QDir::toNativeSeparators(sdoPath() + QStringLiteral(".bad.1")))))
                << ws.prompter.questions()[0].toStdString();
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(readFile(sdoPath() + QStringLiteral(".bad.1")), broken);
            EXPECT_TRUE(ws.prompter.informations().isEmpty()) << "the copy is where the question said";
        }
        // This holds in both passes: the earlier copy is not overwritten, whether or not a new one
        // could be made.
        EXPECT_EQ(readFile(sdoPath() + QStringLiteral(".bad")), "an earlier copy");
    }
}

TEST_F(AccessDialogTest, RowsPast512AreAnnouncedAndNotKept)
{
    QByteArray xml = "<Serial_to_ProfiBus><ProfiBUS_IN/><ProfiBUS_OUT>";
    // The rows are disabled, so they pass OK without the fields they lack. The number goes into
    // the address and the Mnemonic, as arg replaces both places marked %1.
    for (int i = 1; i <= 513; ++i)
        xml +=
            QStringLiteral(
                R"(<row Enable="N" IP1="10" IP2="0" IP3="0" IP4="1" Address_Mod="%1" NPoint="1" Address_Profi="0" Mnemonic="w%1"/>)")
                .arg(i)
                .toUtf8();
    xml += "</ProfiBUS_OUT></Serial_to_ProfiBus>";
    writeFile(sdoPath(), xml);
    show();
    // The rows beyond 512 are announced as information, not as an error, with the number of rows
    // in the file and the tab of the list.
    ASSERT_EQ(ws.prompter.informations().size(), 1);
    EXPECT_TRUE(ws.prompter.informations()[0].contains(QStringLiteral("513")))
        << ws.prompter.informations()[0].toStdString();
    EXPECT_TRUE(ws.prompter.informations()[0].contains(ws.ctx->msg(Msg::AccessWriteTab)));
    click("Btn_OK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    RequestTable r(SdoList::Read), w(SdoList::Write);
    const Expected<RequestTablesLoad, Error> load = loadRequestTables(sdoPath(), 502, r, w, ws.ctx->messages);
    ASSERT_TRUE(loadedCompletely(load));
    // Index 1 is the write list. The saved file has 512 rows, so loading it again is complete and
    // row 513 is gone from it.
    EXPECT_EQ(load->fileRows[1], 512);
}

TEST_F(AccessDialogTest, LanguageSwitchReappliesTheTexts)
{
    TFModbus_TCP_Master_Set_Access& d = show();
    // The texts are changed in the table while the dialog is open; the widgets take them over when
    // Set_Lang is called.
    ws.ctx->messages.replace(243, QStringLiteral("Lesen"));
    ws.ctx->messages.replace(241, QStringLiteral("Zeile kopieren"));
    ws.ctx->messages.replace(250, QStringLiteral("Typ"));
    d.Set_Lang();
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Lesen"));
    EXPECT_EQ(button("Btn_CopyRow")->text(), QStringLiteral("Zeile kopieren"));
    // The hint of the same button was not replaced and must still be there, in its own message and
    // not in the new caption.
    EXPECT_EQ(button("Btn_CopyRow")->toolTip(), ws.ctx->msg(Msg::AccessCopyRowHint));
    EXPECT_EQ(grid("ACG_Modbus_Read")->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Typ"));
}

TEST_F(AccessDialogTest, MainWindowStepThreeOpensTheDialog)
{
    TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
    // The window is not to save anything when the test ends and destroys it.
    main.setSaveOnClose(false);
    ws.ctx->configuration = openConfiguration(ws.ctx->workspace, QStringLiteral("Plant"), ws.ctx->messages).value();
    // The dialog is already a child of the main window before the button is clicked, so the step
    // shows an existing one.
    ASSERT_NE(child<TFModbus_TCP_Master_Set_Access>(main, "TFModbus_TCP_Master_Set_Access"), nullptr);
    QString opened;
    // As the step opens the dialog modally, the callback has to note its name and reject it, or
    // Btn_Click would not return.
    const ModalWatch watch = whenModalReady<QDialog>({}, [&](QDialog& modal) {
        opened = modal.objectName();
        modal.reject();
    });
    main.Btn_Click(child<QPushButton>(main, "Btn_Set_Access"));
    EXPECT_EQ(opened, QStringLiteral("TFModbus_TCP_Master_Set_Access"));
}

// The first line of the command-line check is the text of the dialog's error box.
// The grid selects blocks as a spreadsheet does: Shift+click, Shift+arrows, whole rows by
// their number (Shift on another number extends), Ctrl+A; Ctrl+C copies the block, Ctrl+X
// cuts it as one step, Ctrl+V pastes it from the block's top left cell.
TEST_F(AccessDialogTest, BlocksAreSelectedCopiedCutAndPastedAsInASpreadsheet)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) {
        for (int r = 1; r <= 4; ++r) {
            setValidRow(read, r);
            read.setText(r, R_Address_Mod, QString::number(10 * r));
            read.setText(r, R_NPoint, QString::number(r));
        }
    });
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    const int address = list(read).fieldColumn(R_Address_Mod);
    const int points = list(read).fieldColumn(R_NPoint);
    const auto at = [&](int row, int column) {
        return read->visualRect(read->model()->index(row - 1, column)).center();
    };
    const auto copied = [&] {
        QTest::keyClick(read, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    };

    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::NoModifier, at(1, address));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(2, points));
    EXPECT_EQ(copied(), QStringLiteral("10\t1\n20\t2\n"));
    QTest::keyClick(read, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(copied(), QStringLiteral("10\t1\n20\t2\n30\t3\n"));

    // Rows 2 and 3 by their numbers: every shown field, Enable to Mnemonic.
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::NoModifier, at(2, 0));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3, 0));
    const QStringList rows = copied().split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].split(QLatin1Char('\t')).size(), list(read).fieldCount());
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("Y\t192.168.1.10\t502\t1\tHolding Register\t30\t3")));

    // A drag down the numbers takes the rows it passes.
    QTest::mousePress(read->viewport(), Qt::LeftButton, Qt::NoModifier, at(4, 0));
    QTest::mouseMove(read->viewport(), at(1, 0));
    QTest::mouseRelease(read->viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 0));
    EXPECT_EQ(copied().count(QLatin1Char('\n')), 4);

    QTest::keyClick(read, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(copied().count(QLatin1Char('\n')), RequestTable::MaxRows);

    // Cut empties the block (check boxes keep their text) and one Ctrl+Z brings it back.
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::NoModifier, at(3, address));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(4, points));
    QTest::keyClick(read, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("30\t3\n40\t4\n"));
    EXPECT_EQ(cell(read, 3, address), QString());
    EXPECT_EQ(cell(read, 4, points), QString());
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 3, address), QStringLiteral("30"));
    EXPECT_EQ(cell(read, 4, points), QStringLiteral("4"));

    // A paste goes to the block's top left cell, wherever the current cell is.
    QGuiApplication::clipboard()->setText(QStringLiteral("7\t8\n"));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::NoModifier, at(2, points));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(1, address));
    QTest::keyClick(read, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 1, address), QStringLiteral("7"));
    EXPECT_EQ(cell(read, 1, points), QStringLiteral("8"));
    EXPECT_EQ(cell(read, 2, address), QStringLiteral("20"));
    EXPECT_TRUE(ws.prompter.boxes.empty());
}

// A block larger than the list is pasted up to the list's end and the rest is named.
TEST_F(AccessDialogTest, APasteLargerThanTheListSaysWhatItLeftOut)
{
    currentHardware();
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    const int mnemonic = list(read).fieldColumn(R_Mnemonic);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\nc\nd\n"));
    select(read, 511, mnemonic);
    QTest::keyClick(read, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 511, mnemonic), QStringLiteral("a"));
    EXPECT_EQ(cell(read, 512, mnemonic), QStringLiteral("c"));
    EXPECT_EQ(ws.prompter.informations(), QStringList{ws.ctx->msg(Msg::AccessPasteLeftOut).arg(1).arg(512).arg(1)});
}

// Ctrl+D copies the top row of the block into the rows below; Fill Series counts the Modbus
// address on by the points and the position by the bytes of the row above. One step each.
TEST_F(AccessDialogTest, FillDownAndFillSeriesFillTheBlockFromItsTopRow)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable&) {
        for (int r = 1; r <= 3; ++r)
            setValidRow(read, r);
        read.setText(1, R_Address_Mod, QStringLiteral("100"));
        read.setText(1, R_NPoint, QStringLiteral("4"));
        read.setText(1, R_Address_Profi, QStringLiteral("10"));
    });
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    const int address = list(read).fieldColumn(R_Address_Mod);
    const int position = list(read).fieldColumn(R_Address_Profi);
    const auto block = [&] {
        read->setCurrentIndex(read->model()->index(0, address));
        read->selectionModel()->select(
            QItemSelection(read->model()->index(0, address), read->model()->index(2, position)),
            QItemSelectionModel::ClearAndSelect);
    };
    block();
    QTest::keyClick(read, Qt::Key_D, Qt::ControlModifier);
    for (int r = 2; r <= 3; ++r) {
        EXPECT_EQ(cell(read, r, address), QStringLiteral("100"));
        EXPECT_EQ(cell(read, r, position), QStringLiteral("10"));
    }
    QTest::keyClick(read, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(read, 3, address), QStringLiteral("0"));

    block();
    child<QAction>(*dialog, "Act_FillSeries")->trigger();
    EXPECT_EQ(cell(read, 2, address), QStringLiteral("104"));
    EXPECT_EQ(cell(read, 3, address), QStringLiteral("108"));
    EXPECT_EQ(cell(read, 2, position), QStringLiteral("18"));
    EXPECT_EQ(cell(read, 3, position), QStringLiteral("26"));
    EXPECT_TRUE(ws.prompter.boxes.empty());

    setCell(read, 1, address, QStringLiteral("x"));
    block();
    child<QAction>(*dialog, "Act_FillSeries")->trigger();
    EXPECT_EQ(
        ws.prompter.errors(),
        QStringList{ws.ctx->msg(Msg::AccessFillNotANumber)
                        .arg(QStringLiteral("1"), read->model()->headerData(address, Qt::Horizontal).toString())});
    EXPECT_EQ(cell(read, 2, address), QStringLiteral("104"));
    EXPECT_EQ(read->currentIndex(), read->model()->index(0, address));
}

// Ctrl+F opens the find bar; Enter and Next go on to the next cell holding the text and wrap,
// Previous goes back; a text no cell holds is said so.
TEST_F(AccessDialogTest, FindBarFindsCellsOfTheShownListAndWraps)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            setValidRow(write, r);
        }
        read.setText(1, R_Mnemonic, QStringLiteral("pump"));
        read.setText(3, R_Mnemonic, QStringLiteral("Pump 2"));
        write.setText(2, R_Mnemonic, QStringLiteral("pump set"));
    });
    showActive();
    QTableView* read = grid("ACG_Modbus_Read");
    const int mnemonic = list(read).fieldColumn(R_Mnemonic);
    auto* bar = child<QWidget>(*dialog, "P_Find");
    EXPECT_FALSE(bar->isVisible());
    QTest::keyClick(read, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    auto* text = child<QLineEdit>(*dialog, "E_Find");
    EXPECT_EQ(QApplication::focusWidget(), text);
    QTest::keyClicks(text, QStringLiteral("PUMP"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(read->currentIndex(), read->model()->index(0, mnemonic));
    click("Btn_FindNext");
    EXPECT_EQ(read->currentIndex(), read->model()->index(2, mnemonic));
    click("Btn_FindNext");
    EXPECT_EQ(read->currentIndex(), read->model()->index(0, mnemonic)) << "wraps";
    click("Btn_FindPrevious");
    EXPECT_EQ(read->currentIndex(), read->model()->index(2, mnemonic));

    showWriteTab();
    QTableView* write = grid("ACG_Modbus_Write");
    click("Btn_FindNext");
    EXPECT_EQ(write->currentIndex(), write->model()->index(1, list(write).fieldColumn(R_Mnemonic)));

    text->setText(QStringLiteral("valve"));
    click("Btn_FindNext");
    EXPECT_EQ(child<QLabel>(*dialog, "L_FindResult")->text(), ws.ctx->msg(Msg::AccessFindNothing).arg("valve"));
    EXPECT_TRUE(ws.prompter.boxes.empty());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(dialog->isVisible());
}

// A cell whose text fails its check turns red at once with the check's text as its tooltip;
// the problems list names every failure of both lists as OK would, and a click on one shows
// its cell on its tab. OK still refuses with the first.
TEST_F(AccessDialogTest, FailingCellsTurnRedAndTheProblemsListNamesThemAll)
{
    currentHardware();
    storeLists([](RequestTable& read, RequestTable& write) {
        for (int r = 1; r <= 2; ++r) {
            setValidRow(read, r);
            setValidRow(write, r);
        }
    });
    show();
    QTableView* read = grid("ACG_Modbus_Read");
    QTableView* write = grid("ACG_Modbus_Write");
    auto* problems = child<QListWidget>(*dialog, "LB_Problems");
    EXPECT_FALSE(problems->isVisible());
    const int port = list(read).fieldColumn(R_Port);
    const int address = list(write).fieldColumn(R_Address_Mod);
    const QModelIndex portCell = read->model()->index(1, port);
    const QVariant plain = portCell.data(Qt::BackgroundRole);

    const QString portText = failureText(SdoList::Read, {2, RowCheck::Port, std::nullopt}, ws.ctx->messages);
    // Key by key, the editor shows what the cell would fail.
    select(read, 2, port);
    read->edit(read->currentIndex());
    auto* editor = openEditor<QLineEdit>(read);
    ASSERT_NE(editor, nullptr);
    const QColor base = editor->palette().color(QPalette::Base);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("5a"));
    EXPECT_EQ(editor->toolTip(), portText);
    EXPECT_NE(editor->palette().color(QPalette::Base), base);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->toolTip(), QString());
    EXPECT_EQ(editor->palette().color(QPalette::Base), base);
    QTest::keyClick(editor, Qt::Key_Escape);

    setCell(read, 2, port, QStringLiteral("abc"));
    setCell(write, 1, address, QStringLiteral("70000"));
    EXPECT_NE(portCell.data(Qt::BackgroundRole), plain);
    const QString addressText = failureText(SdoList::Write, {1, RowCheck::Address, std::nullopt}, ws.ctx->messages);
    EXPECT_EQ(portCell.data(Qt::ToolTipRole).toString(), portText);
    EXPECT_EQ(write->model()->index(0, address).data(Qt::ToolTipRole).toString(), addressText);
    ASSERT_TRUE(problems->isVisible());
    // 70000 is past the Modbus addresses too.
    ASSERT_EQ(problems->count(), 3);
    EXPECT_EQ(problems->item(0)->text(), portText);
    EXPECT_EQ(problems->item(1)->text(), addressText);
    EXPECT_EQ(problems->item(2)->text(),
              failureText(SdoList::Write, {1, RowCheck::ModbusRange, std::nullopt}, ws.ctx->messages));

    QTest::mouseClick(problems->viewport(), Qt::LeftButton, Qt::NoModifier,
                      problems->visualItemRect(problems->item(1)).center());
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>(*dialog, "TS_Modbus_Write"));
    EXPECT_EQ(write->currentIndex(), write->model()->index(0, address));

    click("Btn_OK");
    EXPECT_EQ(ws.prompter.errors(), QStringList{portText});
    EXPECT_TRUE(dialog->isVisible());

    // Mended, or left out below the end of the list, a row is no problem any more.
    setCell(read, 2, port, QStringLiteral("502"));
    EXPECT_EQ(portCell.data(Qt::BackgroundRole), plain);
    EXPECT_EQ(problems->count(), 2);
    setCell(write, 1, list(write).fieldColumn(R_IP), QString());
    EXPECT_FALSE(problems->isVisible());
}

// The window keeps its buttons whole however small it is made, and the map grows with it.
TEST_F(AccessDialogTest, TheWindowKeepsItsButtonsWholeAndTheMapWidensWithIt)
{
    currentHardware();
    show();
    dialog->resize(200, 150);
    QTest::qWait(10);
    auto* buttons = child<QWidget>(*dialog, "P_Button");
    EXPECT_GE(buttons->width(), button("Btn_Signals")->geometry().right());
    EXPECT_GE(dialog->height(), child<QWidget>(*dialog, "P_Title")->height() + buttons->height() + 200);
    auto* map = child<QWidget>(*dialog, "Map_Read");
    const int narrow = map->width();
    dialog->resize(dialog->width() + 600, dialog->height() + 200);
    QTest::qWait(10);
    EXPECT_GT(map->width(), narrow + 300);
}

// The first line of the command-line check is the text of the dialog's error box.
TEST_F(SdoCheckTest, FirstLineIsTheTextOfTheDialogsErrorBox)
{
    // The lists fail a check, so both ways of checking have a first problem to name.
    storeInvalidLists();
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}});
    TFModbus_TCP_Master_Set_Access dialog(*ws.ctx, ws.prompter);
    dialog.show();
    // The dialog is built and clicked here directly, as this fixture is not the one with the
    // helpers above.
    QTest::mouseClick(child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    // Both texts must be equal to the letter, so a change to the wording or to the order of the
    // checks has to reach the dialog and the command line alike.
    EXPECT_EQ(report().lines.value(0), ws.prompter.errors()[0]);
}

} // namespace
} // namespace marvex::test
