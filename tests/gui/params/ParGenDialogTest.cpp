// The Set Communication dialog driven offscreen by its controls' names.
#include "ImageTestSupport.h"
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "XmlCompare.h"
#include "gui/common/GuiPrompter.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/params/UParGen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Holds a dialog over a fresh configuration that has no parameter file yet. The dialog reads the
// file at each showing, not when it is built, so a test can still write one between the
// constructor and open().
class ParGenDialogTest : public ::testing::Test {
protected:
    ParGenDialogTest()
    {
        ws.makeConfiguration("Conf");
        dlg = std::make_unique<TFParGen>(*ws.ctx, ws.prompter);
    }

    QString parGenPath() const { return ws.ctx->configuration.parGenPath(); }
    QString msg(int n) const { return ws.ctx->msg(n); }
    QString msg(Msg m) const { return ws.ctx->msg(m); }

    template <typename W>
    W* get(const char* name) const
    {
        return child<W>(*dlg, name);
    }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    QString text(const char* name) const { return edit(name)->text(); }
    // Works through key events as a user does, so the edit's own handling of input runs. Deleting
    // the selection first makes an empty value work too: no keys follow and the edit stays empty.
    void type(const char* name, const QString& value) const
    {
        QLineEdit* e = edit(name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, value);
    }
    // Clicks a button; a check box on its box, where a click toggles it.
    void click(const char* name) const
    {
        QAbstractButton* b = get<QAbstractButton>(name);
        // The middle of a wide check box may lie to the right of its text, where a click can miss.
        const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
    }

    void open()
    {
        dlg->show();
        // Lets events that the showing has queued run before the test looks at the dialog.
        QCoreApplication::processEvents();
    }
    // Opens the dialog and gives it the keyboard focus.
    void openActive()
    {
        open();
        dlg->activateWindow();
        // Keyboard focus needs an active window, and activation arrives through the event loop.
        // ASSERT leaves only this helper, so the calling test would go on after a failure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    // The focus of the whole application, null while none of its windows is active. The dialog's
    // own focusWidget() answers without activation.
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Whether Cancel asks before leaving, as it does once an entry changed since the showing.
    // The answer is No, so a dialog that asks stays as it is; one that does not is closed by
    // Cancel and is shown again.
    bool cancelAsks()
    {
        // The prompter keeps earlier questions, so only a rise in their number tells that this
        // click asked. A question asked here stays in the record too, which matters to tests that
        // compare the list afterwards.
        const qsizetype before = ws.prompter.questions().size();
        ws.prompter.answers = {false};
        click("Btn_Cancel");
        // If Cancel did not ask, the prepared No is still waiting and would answer some later
        // question of the test.
        ws.prompter.answers.clear();
        if (ws.prompter.questions().size() > before)
            return true;
        open();
        return false;
    }

    TempWorkspace ws;
    GuiPrompter boxes; // the program's own message boxes, for the tests that need them
    std::unique_ptr<TFParGen> dlg;
};

// Address, subnet and gateway in the order in which the full stop walks through them; the tests
// take neighbours in this array as neighbours in the dialog.
const char* const kOctets[12] = {
    "E_Modbus_TCP_Master_IP1",  "E_Modbus_TCP_Master_IP2",  "E_Modbus_TCP_Master_IP3",  "E_Modbus_TCP_Master_IP4",
    "E_Modbus_TCP_Master_SM1",  "E_Modbus_TCP_Master_SM2",  "E_Modbus_TCP_Master_SM3",  "E_Modbus_TCP_Master_SM4",
    "E_Modbus_TCP_Master_GAT1", "E_Modbus_TCP_Master_GAT2", "E_Modbus_TCP_Master_GAT3", "E_Modbus_TCP_Master_GAT4",
};

// The first line of marvex-cli check is the text of the dialog's error box.
TEST(ParGenAndCli, TheFirstFailureOfCheckIsTheDialogsError)
{
    TempWorkspace ws;
    ws.makeConfiguration("Conf");
    // Every element present: the older hardware requires them all, ahead of the dialog's checks.
    writeFile(ws.ctx->configuration.parGenPath(), parGenXml({{"Device_Type", "0"},
                                                             {"TCP_IP_2", "300"},
                                                             {"TCP_GA_1", "x"},
                                                             {"TCP_Port", "10000"},
                                                             {"Profi_ID", "abc"},
                                                             {"Profi_NB_IN", "245"}}));
    // Several entries are wrong at once, so the order of the checks is tested along with the
    // wording: the command and the dialog must stop at the same entry.
    const CliResult r = runCli(ws.path(), {QStringLiteral("check"), QStringLiteral("Conf")});
    ASSERT_EQ(r.exitCode, 1);
    TFParGen dlg(*ws.ctx, ws.prompter);
    dlg.show();
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    // left() with the position of the line end plus one cuts out the first line including its
    // newline. Output without a newline would give position -1 and an empty text, which fails the
    // comparison.
    EXPECT_EQ(ws.prompter.errors().front().toUtf8() + '\n', r.out.left(r.out.indexOf('\n') + 1));
}

} // namespace

TEST_F(ParGenDialogTest, NewConfigurationProposesDefaultsAndOkWritesThem)
{
    open();
    // Without a file the choice is entry 1, the hardware with DIP switch. A file that exists but
    // does not give the type leads to entry 0, as the tests with damaged files show.
    EXPECT_EQ(get<QComboBox>("CB_Select_Device")->currentIndex(), 1);
    EXPECT_EQ(get<QComboBox>("CB_Select_Device")->currentText(), msg(Msg::ParGenDeviceWithDipSwitch));
    const char* const expected[12] = {"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(text(kOctets[i]), expected[i]) << kOctets[i];
    EXPECT_FALSE(get<QCheckBox>("CB_Modbus_TCP_Master_EN_GAT")->isChecked());
    EXPECT_EQ(text("E_Modbus_TCP_Master_Port"), "502");
    EXPECT_EQ(text("E_Modbus_TCP_Master_TimeOut"), "1000");
    EXPECT_EQ(text("E_Modbus_RTU_Master_Cyclic_Delay"), "100");
    EXPECT_EQ(text("E_ID_DEV_PROFI_Slave"), "1");
    EXPECT_EQ(text("E_B_IN_PROFI_Slave"), "244");
    EXPECT_EQ(text("E_B_OUT_PROFI_Slave"), "244");
    EXPECT_EQ(get<QComboBox>("CB_Baud_PROFI_Slave")->currentText(), "Auto Baudrate");
    // The baud rate is shown but cannot be changed; what OK writes for it is fixed.
    EXPECT_FALSE(get<QComboBox>("CB_Baud_PROFI_Slave")->isEnabled());
    // Filling in the defaults must not count as an edit. The helper closes and reopens the dialog
    // here, so the OK below works on a second showing.
    EXPECT_FALSE(cancelAsks());

    click("Btn_OK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    // Checks the whole record, not only the errors: an ordinary save says nothing at all.
    EXPECT_TRUE(ws.prompter.boxes.empty()) << ws.prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(sameXml(readFile(parGenPath()), fixture("core/params/fixtures/ParGen_defaults.xml")));
}

TEST_F(ParGenDialogTest, ShowsTheFileAndWritesEditsWithFixedBaudRate)
{
    writeFile(parGenPath(), fixture("core/params/fixtures/ParGen_custom.xml"));
    open();
    EXPECT_EQ(get<QComboBox>("CB_Select_Device")->currentIndex(), 0);
    EXPECT_EQ(text("E_Modbus_TCP_Master_IP1"), "10");
    EXPECT_EQ(text("E_Modbus_TCP_Master_GAT4"), "254");
    EXPECT_TRUE(get<QCheckBox>("CB_Modbus_TCP_Master_EN_GAT")->isChecked());
    EXPECT_TRUE(get<QCheckBox>("CB_Modbus_TCP_Master_Dont_Disco_Socket")->isChecked());
    EXPECT_TRUE(get<QCheckBox>("CB_Modbus_TCP_Master_Write_Only_OnChange")->isChecked());
    EXPECT_EQ(text("E_Modbus_TCP_Master_Port"), "1502");
    EXPECT_FALSE(cancelAsks());

    type("E_B_IN_PROFI_Slave", "64");
    click("CB_Modbus_TCP_Master_Write_Only_OnChange");
    click("Btn_OK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The expected file is the one read with three values changed. Two come from the edits above.
    // The third was not touched by the user: the file had baud rate 3, and OK writes 10 for the
    // fixed rate.
    QByteArray expected = fixture("core/params/fixtures/ParGen_custom.xml");
    expected.replace("<Profi_Baud>3</Profi_Baud>", "<Profi_Baud>10</Profi_Baud>");
    expected.replace("<Profi_NB_IN>32</Profi_NB_IN>", "<Profi_NB_IN>64</Profi_NB_IN>");
    expected.replace("<TCP_Write_on_Data>1</TCP_Write_on_Data>", "<TCP_Write_on_Data>0</TCP_Write_on_Data>");
    EXPECT_TRUE(sameXml(readFile(parGenPath()), expected));
}

TEST_F(ParGenDialogTest, UnusualDeviceTypeShowsTheHardwareWithJumper)
{
    // Type 7 is neither of the two known ones and falls back to entry 0. The file holds nothing
    // else, so the other entries show their defaults, such as 5 for the last octet.
    writeFile(parGenPath(), "<GeneralParameter><Device_Type>7</Device_Type></GeneralParameter>");
    open();
    EXPECT_EQ(get<QComboBox>("CB_Select_Device")->currentIndex(), 0);
    EXPECT_EQ(text("E_Modbus_TCP_Master_IP4"), "5");
}

TEST_F(ParGenDialogTest, HardwareChoiceSwitchesTheModbusGroup)
{
    open();
    auto* group = get<QGroupBox>("GB_Modbus_TCP_Master");
    // isVisible() is right here because the dialog is open: it is false for a control hidden
    // itself and for one inside a hidden parent.
    auto visible = [this](const char* name) { return get<QWidget>(name)->isVisible(); };
    // DIP switch: gateway shown; port and socket options hidden.
    EXPECT_TRUE(visible("CB_Modbus_TCP_Master_EN_GAT"));
    EXPECT_TRUE(visible("E_Modbus_TCP_Master_GAT4"));
    EXPECT_FALSE(visible("E_Modbus_TCP_Master_Port"));
    EXPECT_FALSE(visible("CB_Modbus_TCP_Master_Dont_Disco_Socket"));
    EXPECT_EQ(get<QWidget>("L_Modbus_RTU_Master_Cyclic_Delay")->y(), 225);
    EXPECT_EQ(get<QWidget>("E_Modbus_TCP_Master_TimeOut")->y(), 188);
    // The top of the cyclic delay edit, which is 3 above its label at 225, then the height of the
    // edit and the margin below it, 258 in all.
    EXPECT_EQ(group->height(), 222 + 21 + 15);

    // Set from the program, yet it counts as a change, so cancelAsks() gets its question and the
    // dialog stays open with the new choice.
    get<QComboBox>("CB_Select_Device")->setCurrentIndex(0);
    EXPECT_TRUE(cancelAsks());
    EXPECT_FALSE(visible("CB_Modbus_TCP_Master_EN_GAT"));
    EXPECT_FALSE(visible("E_Modbus_TCP_Master_GAT1"));
    EXPECT_TRUE(visible("L_Modbus_TCP_Master_Port"));
    EXPECT_TRUE(visible("E_Modbus_TCP_Master_Port"));
    EXPECT_TRUE(visible("CB_Modbus_TCP_Master_Dont_Disco_Socket"));
    EXPECT_TRUE(visible("CB_Modbus_TCP_Master_Write_Only_OnChange"));
    // The port and socket options push the later rows down. Each label stands 3 below the top of
    // its edit: 135 and 132, 203 and 200, 271 and 268.
    struct Row {
        const char* name;
        int top;
    } rows[] = {{"L_Modbus_TCP_Master_Port", 135},
                {"E_Modbus_TCP_Master_Port", 132},
                {"CB_Modbus_TCP_Master_Dont_Disco_Socket", 169},
                {"L_Modbus_TCP_Master_TimeOut", 203},
                {"E_Modbus_TCP_Master_TimeOut", 200},
                {"CB_Modbus_TCP_Master_Write_Only_OnChange", 237},
                {"L_Modbus_RTU_Master_Cyclic_Delay", 271},
                {"E_Modbus_RTU_Master_Cyclic_Delay", 268}};
    for (const Row& r : rows)
        EXPECT_EQ(get<QWidget>(r.name)->y(), r.top) << r.name;
    // The same sum as before with the last edit now at 268, which gives 304, 46 more than for the
    // other hardware.
    const int groupHeight = 268 + 21 + 15;
    EXPECT_EQ(group->height(), groupHeight);
    // One column would be too tall for a 1366 x 768 screen: the PROFIBUS group stands beside
    // the Modbus group, the buttons 13 below the taller of the two, 13 more to the bottom.
    auto* profibus = get<QGroupBox>("GB_PROFIBUS_Slave");
    // Top of the hardware group, its height and the gap of 6, so the Modbus group starts at 134.
    EXPECT_EQ(group->y(), 70 + 58 + 6);
    EXPECT_EQ(profibus->y(), group->y());
    EXPECT_EQ(profibus->x(), 360);
    EXPECT_EQ(get<QWidget>("Btn_OK")->y(), group->y() + groupHeight + 13);
    // 54 is made up of 13 above the buttons, 28 for the buttons and 13 below, so the height is 134
    // + 304 + 54 = 492. In one column the PROFIBUS group would add its 159 and a gap of 6, giving
    // 657, more than the 640 allowed below.
    EXPECT_EQ(dlg->height(), group->y() + groupHeight + 54);
    EXPECT_EQ(dlg->width(), 360 + 344 + 8);
    EXPECT_LE(dlg->height(), 640);
    // right() is the last column inside the widget, x + width - 1. A margin of 8 therefore puts it
    // at the dialog's width minus 9, here 712 - 9 = 703.
    EXPECT_EQ(get<QWidget>("Btn_Cancel")->geometry().right(), dlg->width() - 9);

    // With the Modbus group closed one column fits again.
    click("Btn_Modbus_TCP_Master_Collapse");
    EXPECT_EQ(profibus->x(), 8);
    // 26 is the height of a collapsed group, just its title row. The PROFIBUS group moves back
    // under it, to 134 + 26 + 6 = 166, and the dialog returns to the width of one column.
    EXPECT_EQ(profibus->y(), group->y() + 26 + 6);
    EXPECT_EQ(dlg->width(), 360);
    click("Btn_Modbus_TCP_Master_Expande");
}

TEST_F(ParGenDialogTest, CollapseAndExpandEachGroup)
{
    open();
    // The heights are those for the hardware with DIP switch, which a configuration without a file
    // starts with.
    struct Group {
        const char* group;
        const char* collapse;
        const char* expand;
        const char* firstRow;
        int height;
    } groups[] = {
        {"GB_select_Device", "Btn_Select_Device_Collapse", "Btn_Select_Device_Expande", "CB_Select_Device", 58},
        {"GB_Modbus_TCP_Master", "Btn_Modbus_TCP_Master_Collapse", "Btn_Modbus_TCP_Master_Expande",
         "L_Modbus_TCP_Master_IP", 258},
        {"GB_PROFIBUS_Slave", "Btn_PROFIBUS_Slave_Collapse", "Btn_PROFIBUS_Slave_Expande", "E_ID_DEV_PROFI_Slave",
         159}};
    auto* okButton = get<QWidget>("Btn_OK");
    // Measured with the three groups open. Each round opens its group again before the next
    // begins, so these two values stay valid as the reference.
    const int okTop = okButton->y();
    const int dialogHeight = dlg->height();
    for (const Group& g : groups) {
        auto* group = get<QGroupBox>(g.group);
        ASSERT_EQ(group->height(), g.height) << g.group;
        click(g.collapse);
        EXPECT_EQ(group->height(), 26) << g.group;
        EXPECT_FALSE(get<QWidget>(g.firstRow)->isVisible()) << g.group;
        EXPECT_FALSE(get<QWidget>(g.collapse)->isVisible()) << g.group;
        EXPECT_TRUE(get<QWidget>(g.expand)->isVisible()) << g.group;
        // What lies below moves up by the height that the group gave up: 32 for the hardware
        // group, 232 for the Modbus group and 133 for the PROFIBUS group. The dialog shrinks by
        // the same amount.
        EXPECT_EQ(okButton->y(), okTop - (g.height - 26)) << g.group;
        EXPECT_EQ(dlg->height(), dialogHeight - (g.height - 26)) << g.group;

        click(g.expand);
        EXPECT_EQ(group->height(), g.height) << g.group;
        EXPECT_TRUE(get<QWidget>(g.firstRow)->isVisible()) << g.group;
        EXPECT_TRUE(get<QWidget>(g.collapse)->isVisible()) << g.group;
        EXPECT_FALSE(get<QWidget>(g.expand)->isVisible()) << g.group;
        EXPECT_EQ(okButton->y(), okTop) << g.group;
    }
    EXPECT_FALSE(cancelAsks()) << "collapsing and expanding change no entry";

    // The Modbus group stays collapsed across openings and through a change of hardware.
    click("Btn_Modbus_TCP_Master_Collapse");
    // hide() closes the dialog without going through Cancel, so no question can come in between.
    dlg->hide();
    open();
    EXPECT_EQ(get<QGroupBox>("GB_Modbus_TCP_Master")->height(), 26);
    get<QComboBox>("CB_Select_Device")->setCurrentIndex(0);
    EXPECT_EQ(get<QGroupBox>("GB_Modbus_TCP_Master")->height(), 26);
    click("Btn_Modbus_TCP_Master_Expande");
    // The rows were rearranged while the group was closed, so it opens at the height of the new
    // hardware, 304, and not at the 258 it had when it was collapsed.
    EXPECT_EQ(get<QGroupBox>("GB_Modbus_TCP_Master")->height(), 304);
}

TEST_F(ParGenDialogTest, FirstFailingCheckShowsItsMessageAndNothingIsWritten)
{
    // The rows come in pairs where a limit or a condition matters: 244 bytes pass and 245 do not,
    // and a gateway octet of 256 is refused only while the gateway box is ticked. Text that is no
    // number gets the same message as a number out of range.
    struct Case {
        const char* name;
        const char* control;
        const char* value;
        bool gatewayOn;
        int message; // -1: accepted
    } cases[] = {
        {"gateway 256 while on", "E_Modbus_TCP_Master_GAT4", "256", true, 364},
        {"gateway 256 while off", "E_Modbus_TCP_Master_GAT4", "256", false, -1},
        {"station 0", "E_ID_DEV_PROFI_Slave", "0", false, 123},
        {"station abc", "E_ID_DEV_PROFI_Slave", "abc", false, 123},
        {"input 244", "E_B_IN_PROFI_Slave", "244", false, -1},
        {"input 245", "E_B_IN_PROFI_Slave", "245", false, 124},
        {"output 245", "E_B_OUT_PROFI_Slave", "245", false, 125},
        {"timeout 10001", "E_Modbus_TCP_Master_TimeOut", "10001", false, 365},
        {"IP 1 empty", "E_Modbus_TCP_Master_IP1", "", false, 353},
        // The port is not checked for the DIP-switch hardware, which does not show it.
        {"port 10000", "E_Modbus_TCP_Master_Port", "10000", false, -1},
    };
    for (const Case& c : cases) {
        // An accepted case leaves a file behind. Without removing it, the checks on the file would
        // see the old one, and the next showing would start from its values instead of the
        // defaults.
        QFile::remove(parGenPath());
        ws.prompter.clear();
        open();
        if (c.gatewayOn) {
            // The box is unticked by default, so one click turns the gateway on; the ASSERT makes
            // sure it was not the other way round.
            click("CB_Modbus_TCP_Master_EN_GAT");
            ASSERT_TRUE(get<QCheckBox>("CB_Modbus_TCP_Master_EN_GAT")->isChecked());
        }
        type(c.control, c.value);
        click("Btn_OK");
        if (c.message < 0) {
            EXPECT_TRUE(ws.prompter.boxes.empty()) << c.name;
            EXPECT_TRUE(QFileInfo::exists(parGenPath())) << c.name;
            EXPECT_FALSE(dlg->isVisible()) << c.name;
        } else {
            EXPECT_EQ(ws.prompter.errors(), QStringList{msg(c.message)}) << c.name;
            EXPECT_FALSE(QFileInfo::exists(parGenPath())) << c.name;
            EXPECT_TRUE(dlg->isVisible()) << c.name;
            // A refused value stays in its box for the user to correct.
            EXPECT_EQ(text(c.control), c.value) << c.name;
        }
        // A refused case leaves the dialog open. Hiding it makes the next open() a real showing,
        // which reads the entries anew.
        dlg->hide();
    }
}

// Enter in a box presses OK: an entry that fails its check is said and kept, a sound one saved.
TEST_F(ParGenDialogTest, EnterPressesOk)
{
    // The key events need a dialog that has the keyboard, so it is activated and not merely shown.
    openActive();
    type("E_ID_DEV_PROFI_Slave", "0");
    // Return is the key of the main block and Enter, used further down, that of the number pad;
    // both have to work.
    QTest::keyClick(edit("E_ID_DEV_PROFI_Slave"), Qt::Key_Return);
    EXPECT_EQ(ws.prompter.errors(), QStringList{msg(123)});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(QFileInfo::exists(parGenPath()));

    // Typed into the dialog left open by the error, so this also shows that it can be used
    // further.
    type("E_ID_DEV_PROFI_Slave", "9");
    QTest::keyClick(edit("E_ID_DEV_PROFI_Slave"), Qt::Key_Enter);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(readFile(parGenPath()).contains("<Profi_ID>9</Profi_ID>")) << readFile(parGenPath()).toStdString();
}

// After the error box the failing entry has the keyboard, its text selected, and can be seen:
// a collapsed group opens; an entry the chosen hardware does not show is reached through
// the hardware choice.
TEST_F(ParGenDialogTest, AfterAnErrorTheFailingEntryHasTheKeyboardAndIsShown)
{
    // The functions capture the fixture and look the controls up when they run. They therefore act
    // on the dialog that the loop has just made, not on the one that existed when the table was
    // built.
    const struct {
        const char* name;
        std::function<void()> enter;
        const char* focused;
    } cases[] = {
        {"IP 3 empty", [this] { type("E_Modbus_TCP_Master_IP3", ""); }, "E_Modbus_TCP_Master_IP3"},
        {"subnet 2 in the collapsed group",
         [this] {
             type("E_Modbus_TCP_Master_SM2", "256");
             click("Btn_Modbus_TCP_Master_Collapse");
         },
         "E_Modbus_TCP_Master_SM2"},
        {"cyclic delay in the collapsed group",
         [this] {
             type("E_Modbus_RTU_Master_Cyclic_Delay", "10001");
             click("Btn_Modbus_TCP_Master_Collapse");
         },
         "E_Modbus_RTU_Master_Cyclic_Delay"},
        {"station 0 in the collapsed group",
         [this] {
             type("E_ID_DEV_PROFI_Slave", "0");
             click("Btn_PROFIBUS_Slave_Collapse");
         },
         "E_ID_DEV_PROFI_Slave"},
        {"port of the hardware with jumper",
         [this] {
             get<QComboBox>("CB_Select_Device")->setCurrentIndex(0);
             type("E_Modbus_TCP_Master_Port", "10000");
         },
         "E_Modbus_TCP_Master_Port"},
        {"gateway ticked, then the hardware with jumper",
         [this] {
             // The gateway stays ticked and wrong although the chosen hardware hides it, so the
             // check still fails. The hidden entry cannot take the keyboard; the focus goes to the
             // hardware choice instead, whose collapsed group has to open for it.
             click("CB_Modbus_TCP_Master_EN_GAT");
             type("E_Modbus_TCP_Master_GAT2", "300");
             get<QComboBox>("CB_Select_Device")->setCurrentIndex(0);
             click("Btn_Select_Device_Collapse");
         },
         "CB_Select_Device"},
    };
    for (const auto& c : cases) {
        QFile::remove(parGenPath());
        ws.prompter.clear();
        // A new dialog each time: the offscreen platform activates a window shown again only once.
        dlg = std::make_unique<TFParGen>(*ws.ctx, ws.prompter);
        openActive();
        c.enter();
        click("Btn_OK");
        EXPECT_EQ(ws.prompter.errors().size(), 1) << c.name;
        QWidget* expected = get<QWidget>(c.focused);
        EXPECT_EQ(focused(), expected) << c.name;
        // An empty visible region means that the control is hidden or fully clipped, so this fails
        // if the group stayed closed.
        EXPECT_FALSE(expected->visibleRegion().isEmpty()) << c.name;
        // Only edits have a text to select; in the last case the focus is on a combo box.
        if (auto* e = qobject_cast<QLineEdit*>(expected)) {
            EXPECT_EQ(e->selectedText(), e->text()) << c.name;
        }
    }
}

// With the program's own message box: once it is closed, the keyboard is in the entry.
TEST_F(ParGenDialogTest, TheEntryHasTheKeyboardWhenTheErrorBoxCloses)
{
    // Built again on the prompter with real message boxes, because the recording one opens no
    // window that could take the keyboard away.
    dlg = std::make_unique<TFParGen>(*ws.ctx, boxes);
    openActive();
    type("E_B_OUT_PROFI_Slave", "245");
    QString shown;
    // The OK click below blocks while the message box is open, so the watch is armed before it.
    // The text is copied out and compared after the box has closed.
    const ModalWatch watch = whenModalReady<QMessageBox>({}, [&](QMessageBox& box) {
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    click("Btn_OK");
    EXPECT_EQ(shown, msg(Msg::ParGenProfibusBytesOutRange));
    // The window system gives the dialog back its activation, and with it the keyboard.
    EXPECT_EQ(dlg->focusWidget(), edit("E_B_OUT_PROFI_Slave"));
    dlg->activateWindow();
    // The application's focus follows only once the activation has come through, so it is waited
    // for instead of read once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return focused() == edit("E_B_OUT_PROFI_Slave"); }));
    EXPECT_EQ(edit("E_B_OUT_PROFI_Slave")->selectedText(), QStringLiteral("245"));
}

TEST_F(ParGenDialogTest, PortOfTheHardwareWithJumperIsCheckedLast)
{
    writeFile(parGenPath(), fixture("core/params/fixtures/ParGen_custom.xml"));
    const QByteArray before = readFile(parGenPath());
    open();
    // Two wrong entries at once. The message about the station, although the port was entered
    // first, shows which check comes earlier.
    type("E_Modbus_TCP_Master_Port", "10000");
    type("E_ID_DEV_PROFI_Slave", "200");
    click("Btn_OK");
    EXPECT_EQ(ws.prompter.errors(), QStringList{msg(Msg::ParGenProfibusIdRange)});
    type("E_ID_DEV_PROFI_Slave", "2");
    click("Btn_OK");
    // The record was not cleared, so the second message follows the first.
    EXPECT_EQ(ws.prompter.errors(), (QStringList{msg(Msg::ParGenProfibusIdRange), msg(Msg::ParGenPortRange)}));
    EXPECT_EQ(readFile(parGenPath()), before);
    // 65535 is accepted although 10000 was refused, so the rule for the port is not a plain upper
    // limit.
    type("E_Modbus_TCP_Master_Port", "65535");
    click("Btn_OK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(readFile(parGenPath()).contains("<TCP_Port>65535</TCP_Port>"));
}

TEST_F(ParGenDialogTest, FullStopMovesAlongTheOctetEdits)
{
    openActive();
    // Eleven steps, as the twelfth octet has no successor. They include the passages from the
    // address to the subnet and from the subnet to the gateway.
    for (int i = 0; i < 11; ++i) {
        QLineEdit* from = edit(kOctets[i]);
        from->setFocus();
        const QString before = from->text();
        QTest::keyClick(from, '.');
        // The full stop only moves the focus; it must not end up in the octet it was typed in.
        EXPECT_EQ(from->text(), before) << kOctets[i];
        EXPECT_EQ(focused(), edit(kOctets[i + 1])) << kOctets[i];
        // Its text is selected, so that the digits typed next replace it.
        EXPECT_EQ(edit(kOctets[i + 1])->selectedText(), edit(kOctets[i + 1])->text()) << kOctets[i];
    }

    // The last gateway octet discards the full stop and keeps the focus.
    QLineEdit* last = edit("E_Modbus_TCP_Master_GAT4");
    last->setFocus();
    QTest::keyClick(last, '.');
    EXPECT_EQ(last->text(), "1");
    EXPECT_EQ(focused(), last);
    // Other keys pass unchanged.
    last->end(false);
    // The cursor was put at the end with nothing selected, so the digit is added to the 1 instead
    // of replacing it.
    QTest::keyClick(last, '2');
    EXPECT_EQ(last->text(), "12");

    // Any other edit takes the full stop like any other character.
    QLineEdit* timeout = edit("E_Modbus_TCP_Master_TimeOut");
    timeout->setFocus();
    timeout->end(false);
    QTest::keyClick(timeout, '.');
    // The special meaning belongs to the octets alone. This edit takes the character as typed, and
    // whether the text is a valid number is left to the checks of OK.
    EXPECT_EQ(timeout->text(), "1000.");
    EXPECT_EQ(focused(), timeout);

    // With the gateway hidden, the last subnet octet discards it and keeps the focus.
    get<QComboBox>("CB_Select_Device")->setCurrentIndex(0);
    // The hardware with jumper hides the gateway octets. Without a special end here the full stop
    // would send the keyboard to a control that is not shown.
    QLineEdit* sm4 = edit("E_Modbus_TCP_Master_SM4");
    sm4->setFocus();
    QTest::keyClick(sm4, '.');
    EXPECT_EQ(sm4->text(), "0");
    EXPECT_EQ(focused(), sm4);
}

TEST_F(ParGenDialogTest, CancelAsksOnlyAfterAChange)
{
    writeFile(parGenPath(), fixture("core/params/fixtures/ParGen_custom.xml"));
    const QByteArray before = readFile(parGenPath());

    // Ticking the gateway box is no change.
    open();
    // The file has the gateway ticked, so this click takes the tick away, and Cancel still closes
    // the dialog without a question.
    click("CB_Modbus_TCP_Master_EN_GAT");
    EXPECT_FALSE(get<QCheckBox>("CB_Modbus_TCP_Master_EN_GAT")->isChecked());
    click("Btn_Cancel");
    EXPECT_TRUE(ws.prompter.boxes.empty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);

    // An edit is: No keeps the dialog open with the entry, Yes closes it.
    open();
    type("E_Modbus_TCP_Master_TimeOut", "5");
    // The answers are used in order: the first Cancel gets No, the second Yes.
    ws.prompter.answers = {false, true};
    click("Btn_Cancel");
    EXPECT_EQ(ws.prompter.questions(), QStringList{msg(Msg::ExitWithoutSaving)});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(text("E_Modbus_TCP_Master_TimeOut"), "5");
    click("Btn_Cancel");
    EXPECT_EQ(ws.prompter.questions().size(), 2);
    EXPECT_FALSE(dlg->isVisible());

    // So is a socket option, and the hardware choice.
    for (const char* control : {"CB_Modbus_TCP_Master_Dont_Disco_Socket", "CB_Select_Device"}) {
        ws.prompter.clear();
        ws.prompter.answers = {true};
        open();
        if (QByteArray(control) == "CB_Select_Device")
            get<QComboBox>(control)->setCurrentIndex(1);
        else
            click(control);
        click("Btn_Cancel");
        EXPECT_EQ(ws.prompter.questions(), QStringList{msg(Msg::ExitWithoutSaving)}) << control;
    }

    // Escape goes the same way.
    ws.prompter.clear();
    // The No keeps the dialog open, which shows that Escape goes through the question instead of
    // closing the dialog directly.
    ws.prompter.answers = {false};
    openActive();
    type("E_ID_DEV_PROFI_Slave", "9");
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_EQ(ws.prompter.questions(), QStringList{msg(Msg::ExitWithoutSaving)});
    EXPECT_TRUE(dlg->isVisible());
    // Closes the dialog without a further question, still holding the unsaved station number.
    dlg->hide();

    // The next opening reads the file again.
    open();
    // 250 comes from the file; the 5 typed earlier was dropped with the dialog that was left.
    EXPECT_EQ(text("E_Modbus_TCP_Master_TimeOut"), "250");
    EXPECT_FALSE(cancelAsks());
    // Covers the whole test: none of the ways out taken above wrote to the file.
    EXPECT_EQ(readFile(parGenPath()), before);
}

TEST_F(ParGenDialogTest, UnreadableFileIsReportedAndKeptAsBadWhenReplaced)
{
    // The root element is not closed, so the file as a whole cannot be read although the type in
    // it looks complete.
    const QByteArray broken = "<GeneralParameter><Device_Type>0</Device_Type>";
    writeFile(parGenPath(), broken);
    open();
    QCoreApplication::processEvents();
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors().front().contains("line 1")) << ws.prompter.errors().front().toStdString();
    // The dialog's defaults for a file that exists.
    EXPECT_EQ(get<QComboBox>("CB_Select_Device")->currentIndex(), 0);
    EXPECT_EQ(text("E_Modbus_TCP_Master_IP4"), "5");
    EXPECT_EQ(text("E_B_OUT_PROFI_Slave"), "244");

    // Cancel leaves the file as it is.
    click("Btn_Cancel");
    // The copy is made only when OK is about to replace the file, so leaving with Cancel creates
    // no .bad file.
    EXPECT_EQ(readFile(parGenPath()), broken);
    EXPECT_FALSE(QFileInfo::exists(parGenPath() + ".bad"));

    // Showing the dialog again reads the damaged file once more, so the record starts afresh for
    // the messages that follow.
    ws.prompter.clear();
    open();
    QCoreApplication::processEvents();
    click("Btn_OK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(readFile(parGenPath() + ".bad"), broken);
    QByteArray expected = fixture("core/params/fixtures/ParGen_defaults.xml");
    // OK writes what the dialog showed: the usual defaults, but with the hardware type 0 chosen
    // for a file that exists instead of the 1 of a new configuration.
    expected.replace("<Device_Type>1</Device_Type>", "<Device_Type>0</Device_Type>");
    EXPECT_TRUE(sameXml(readFile(parGenPath()), expected));
    ASSERT_EQ(ws.prompter.informations().size(), 1);
    EXPECT_TRUE(ws.prompter.informations().front().contains("ParGen.xml.bad"));
}

// An earlier kept copy stays and the new one takes the next free number, named in the note;
// when no copy can be made, OK refuses with the taken names and the file is left as it is.
TEST_F(ParGenDialogTest, AnEarlierCopyStaysAndAFileThatCannotBeKeptIsNotReplaced)
{
    const QByteArray broken = "<GeneralParameter><Device_Type>0</Device_Type>";
    writeFile(parGenPath(), broken);
    writeFile(parGenPath() + ".bad", "an earlier copy");
    open();
    // Cleared after the showing, so the report about the unreadable file is gone and only what OK
    // says is left to compare.
    ws.prompter.clear();
    click("Btn_OK");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(readFile(parGenPath() + ".bad"), "an earlier copy");
    // The plain .bad name is taken, so the copy gets the first number, .1, and the earlier copy
    // keeps its content.
    EXPECT_EQ(readFile(parGenPath() + ".bad.1"), broken);
    EXPECT_EQ(ws.prompter.informations(),
              QStringList{QDir::toNativeSeparators(parGenPath()) + " could not be read; it is kept as "
                          + QDir::toNativeSeparators(parGenPath() + ".bad.1") + "."});

    // The first OK replaced the damaged file with a sound one, so it is damaged again for the
    // second half.
    writeFile(parGenPath(), broken);
    takeEveryKeptCopyName(parGenPath());
    open();
    ws.prompter.clear();
    click("Btn_OK");
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors().front().endsWith("already exist, so it is left as it is."))
        << ws.prompter.errors().front().toStdString();
    // Refusing to save is the only way to keep the old content here, so the dialog stays open and
    // the entries are not lost.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(readFile(parGenPath()), broken);
}

TEST_F(ParGenDialogTest, AFileThatIsNotWellFormedAfterItsRootIsNotHalfRead)
{
    // The first root element reads well; the second one makes the document not well-formed.
    writeFile(parGenPath(), "<GeneralParameter><TCP_IP_4>9</TCP_IP_4></GeneralParameter>\n<GeneralParameter/>");
    open();
    QCoreApplication::processEvents();
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    const QString error = ws.prompter.errors().front();
    EXPECT_TRUE(error.contains("ParGen.xml") && error.contains("line 2")) << error.toStdString();
    // The first element says 9. The default 5 shows that nothing read before the error is used.
    EXPECT_EQ(text("E_Modbus_TCP_Master_IP4"), "5");
}

TEST_F(ParGenDialogTest, FailedWriteIsReportedAndTheDialogStays)
{
    // The configuration folder vanished while the dialog was open.
    open();
    // Removed only after the showing, so that reading goes normally and the write alone fails.
    QDir(ws.ctx->configuration.folder).removeRecursively();
    click("Btn_OK");
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(dlg->isVisible());
    // OK does not create the folder anew behind the user's back; the entries are still in the open
    // dialog.
    EXPECT_FALSE(QFileInfo::exists(parGenPath()));
}

TEST_F(ParGenDialogTest, TextsComeFromTheMessageTable)
{
    ws.ctx->messages.replace(185, "Maître Modbus TCP");
    ws.ctx->messages.replace(184, "Matériel à interrupteurs");
    ws.ctx->messages.replace(92, "Valider");
    // The dialog took its texts when it was built, so a changed table shows only after this call.
    dlg->Set_Lang();
    EXPECT_EQ(get<QGroupBox>("GB_Modbus_TCP_Master")->title(), "Maître Modbus TCP");
    EXPECT_EQ(get<QComboBox>("CB_Select_Device")->itemText(1), "Matériel à interrupteurs");
    EXPECT_EQ(get<QPushButton>("Btn_OK")->text(), "Valider");
    // The caption and the tool tip were not replaced, so they must still match the table after all
    // texts have been set again.
    EXPECT_EQ(dlg->windowTitle(), msg(Msg::ParGenCaption));
    EXPECT_EQ(get<QWidget>("E_Modbus_TCP_Master_GAT3")->toolTip(), msg(226));
    EXPECT_EQ(get<QComboBox>("CB_Baud_PROFI_Slave")->itemText(0), "Auto Baudrate");
}

TEST(ParGenMainWindow, StepTwoOpensTheDialogAndLanguageChangesReachIt)
{
    TempWorkspace ws;
    // Built directly, without the program start that reads settings and language, so the message
    // table holds what the test puts into it.
    TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
    main.setSaveOnClose(false);
    auto* dialog = child<TFParGen>(main, "TFParGen");
    // ASSERT, because the pointer is used from here on, also inside the callback.
    ASSERT_NE(dialog, nullptr);

    ws.ctx->messages.replace(90, "Kommunikation");
    ws.ctx->messages.replace(int(Msg::MainNoConfiguration), "Keine Konfiguration geöffnet");
    main.Change_Language();
    EXPECT_EQ(dialog->windowTitle(), "Kommunikation");
    EXPECT_EQ(child<QLabel>(main, "L_Name_Conf")->text(), "Keine Konfiguration geöffnet")
        << "the main window's own box follows";

    // Made only now, as the check above needs the main window without a configuration.
    ws.makeConfiguration("Conf");
    QString shown;
    // Watches for any modal window, not for the expected type, so a wrong dialog would be named by
    // the check of shown.
    const ModalWatch watch = whenModalReady<QWidget>({}, [&](QWidget& modal) {
        shown = modal.objectName();
        // Nothing was edited, so reject() closes the dialog without a question and the prompter's
        // record stays empty. It also lets Btn_Click() return.
        dialog->reject();
    });
    main.Btn_Click(child<QPushButton>(main, "Btn_Prm_Gen"));
    EXPECT_EQ(shown, "TFParGen");
    EXPECT_TRUE(ws.prompter.boxes.empty());
}
