// The serial update dialog offscreen, with fake ports and a fake launcher.
#include "TestSupport.h"
#include "UpdateFakes.h"
#include "WindowTestSupport.h"
#include "gui/update/UBootSer.h"

#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Keeps the entries in index order, so a comparison with the result checks the order of the ports
// as well as the ports themselves. An empty box gives an empty list.
QStringList items(QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

struct BootSerFixture : ::testing::Test {
    BootSerFixture()
    {
        // The dialog member is already constructed when this body runs, so the configuration and
        // the updater file come into being after the dialog but before a test shows it.
        ws.makeConfiguration(QStringLiteral("line 4"));
        writeFile(ws.path(QStringLiteral("Ser_30418_Update.exe")), "fake updater"); // started by the fake launcher
    }
    void show() { showAndWait(dialog); }
    // Looks at the latest start, so a test that clicks Update several times compares the newest
    // arguments. With no start it returns an empty list, because back() on an empty container is
    // undefined.
    std::vector<std::string> startedArguments() const
    {
        return fakes.launcher->started.empty() ? std::vector<std::string>{}
                                               : startedTokens(fakes.launcher->started.back());
    }

    // The order of these members matters: the dialog is built from the workspace and the fakes, so
    // both are declared before it. Destruction runs the other way round, and the dialog goes
    // first.
    TempWorkspace ws;
    FakeServices fakes;
    TFBootSer dialog{*ws.ctx, ws.prompter, nullptr, fakes.services()};
};

} // namespace

TEST_F(BootSerFixture, IsBuiltWithItsTextsAndAllFourBoxesChecked)
{
    EXPECT_EQ(dialog.size(), QSize(460, 233));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update Device by Serial"));
    EXPECT_EQ(child<QLabel>(dialog, "L_SW_Code")->text(), QStringLiteral("RO30418"));
    EXPECT_EQ(child<QLabel>(dialog, "L_SW_Desc")->text(), QStringLiteral("Update Device Using the Serial Port"));
    EXPECT_EQ(child<QToolButton>(dialog, "Btn_COM_List")->toolTip(), QStringLiteral("Update COM Ports List"));
    for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
        EXPECT_TRUE(child<QCheckBox>(dialog, name)->isChecked()) << name;

    // Message 73 supplies the window title and message 339 the tooltip of CB_Read_Conf. The dialog
    // was built with the earlier texts, so Set_Lang() has to fetch them again.
    ws.ctx->messages.replace(73, QStringLiteral("Seriell"));
    ws.ctx->messages.replace(339, QStringLiteral("Prüfen"));
    dialog.Set_Lang();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Seriell"));
    EXPECT_EQ(child<QCheckBox>(dialog, "CB_Read_Conf")->toolTip(), QStringLiteral("Prüfen"));
}

TEST_F(BootSerFixture, EachShowingRefillsThePortsAndSelectsTheFirst)
{
    show();
    auto* com = child<QComboBox>(dialog, "CB_Com");
    // The ports are expected in numeric order. Sorted as text, COM12 would come before COM3.
    EXPECT_EQ(items(com), QStringList({"COM1", "COM3", "COM12"}));
    EXPECT_EQ(com->currentText(), QStringLiteral("COM1"));
    EXPECT_TRUE(child<QWidget>(dialog, "TS_First")->isVisible());
    EXPECT_TRUE(child<QPushButton>(dialog, "Btn_Next")->isVisible());
    EXPECT_FALSE(child<QWidget>(dialog, "TS_Options")->isVisible());
    EXPECT_FALSE(child<QPushButton>(dialog, "Btn_Update")->isVisible());

    // A port plugged in meanwhile appears with the list button.
    com->setCurrentIndex(2);
    // The selection was on index 2, COM12, and the new list has two entries, so the old index no
    // longer exists. The refill has to fall back to the first entry, COM2.
    fakes.ports = {2, 3};
    child<QToolButton>(dialog, "Btn_COM_List")->click();
    EXPECT_EQ(items(com), QStringList({"COM2", "COM3"}));
    EXPECT_EQ(com->currentText(), QStringLiteral("COM2"));

    // Moves the selection off the first entry, so that the COM5 expected below shows a selection
    // made anew and not index 0 left as it was.
    com->setCurrentIndex(1);
    // Hiding comes first because show() on a visible widget does nothing, and the refill under
    // test belongs to a new showing.
    dialog.hide();
    fakes.ports = {5, 7};
    show();
    EXPECT_EQ(items(com), QStringList({"COM5", "COM7"}));
    EXPECT_EQ(com->currentText(), QStringLiteral("COM5"));
}

TEST_F(BootSerFixture, NoPortRefusesNextWithMessage89)
{
    // Emptied before the dialog is shown, since showing is what fills the list.
    fakes.ports = {};
    show();
    EXPECT_EQ(child<QComboBox>(dialog, "CB_Com")->count(), 0);
    child<QPushButton>(dialog, "Btn_Next")->click();
    EXPECT_EQ(ws.prompter.errors(), QStringList{QStringLiteral("Error! Select the COM port to use for the Update")});
    EXPECT_TRUE(child<QWidget>(dialog, "TS_First")->isVisible());
    EXPECT_FALSE(child<QWidget>(dialog, "TS_Options")->isVisible());
}

TEST_F(BootSerFixture, TheOptionsPageGoesBackOrCancelsWithoutStartingAnything)
{
    show();
    // COM3 is chosen because it is not the default: after Back it tells a kept selection from a
    // refilled list, which would stand on COM1.
    child<QComboBox>(dialog, "CB_Com")->setCurrentIndex(1);
    child<QPushButton>(dialog, "Btn_Next")->click();
    auto* back = child<QPushButton>(dialog, "Btn_Back");
    auto* cancel = child<QPushButton>(dialog, "Btn_Cancel");
    ASSERT_TRUE(back->isVisible());
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(back->text(), QStringLiteral("Back"));
    // The three buttons side by side, clear of the busy indicator.
    const QRect update = child<QPushButton>(dialog, "Btn_Update")->geometry();
    // QRect::right() is x + width - 1, so a button at x 10 with width 80 ends at 89 and a
    // neighbour at 90 still passes. Positions are relative to the parent widget, so these
    // comparisons need the buttons and the indicator to share one.
    EXPECT_LT(back->geometry().right(), cancel->x());
    EXPECT_LT(cancel->geometry().right(), update.x());
    EXPECT_LT(update.right(), child<QWidget>(dialog, "P_Busy")->x());

    back->click();
    EXPECT_TRUE(child<QWidget>(dialog, "TS_First")->isVisible());
    EXPECT_FALSE(child<QWidget>(dialog, "TS_Options")->isVisible());
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(child<QComboBox>(dialog, "CB_Com")->currentText(), QStringLiteral("COM3"));

    child<QPushButton>(dialog, "Btn_Next")->click();
    cancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(fakes.launcher->started.empty());
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
}

TEST_F(BootSerFixture, UpdateStartsTheSerialUpdaterWithThePortAndTheBoxes)
{
    show();
    child<QComboBox>(dialog, "CB_Com")->setCurrentIndex(2);
    child<QPushButton>(dialog, "Btn_Next")->click();
    EXPECT_FALSE(child<QWidget>(dialog, "TS_First")->isVisible());
    EXPECT_TRUE(child<QWidget>(dialog, "TS_Options")->isVisible());
    auto* update = child<QPushButton>(dialog, "Btn_Update");
    EXPECT_TRUE(update->isVisible());

    update->click();
    // An assertion that stops the test, because the next check reads element 0.
    ASSERT_EQ(fakes.launcher->started.size(), 1u);
    EXPECT_EQ(fakes.launcher->started[0].program,
              QDir::toNativeSeparators(ws.path(QStringLiteral("Ser_30418_Update.exe"))).toStdString());
    const std::string master = QDir::toNativeSeparators(ws.path(QStringLiteral("MASTER/sim30418.sim"))).toStdString();
    const std::string bin = QDir::toNativeSeparators(ws.path(QStringLiteral("PROJECTS/line 4/bin/"))).toStdString();
    EXPECT_EQ(startedArguments(), (std::vector<std::string>{"\\\\.\\COM12", "FW", "FR", "PW", "PR", master, bin}));

    // The dialog stays on the options page; the boxes keep their state to the next showing.
    child<QCheckBox>(dialog, "CB_Firmware")->setChecked(false);
    child<QCheckBox>(dialog, "CB_Read_Conf")->setChecked(false);
    update->click();
    // The cleared boxes are the first and the last, so NO replaces FW and PR while FR and PW stay.
    // A box that is off keeps its place in the list, so the later arguments do not shift.
    EXPECT_EQ(startedArguments(), (std::vector<std::string>{"\\\\.\\COM12", "NO", "FR", "PW", "NO", master, bin}));
    dialog.hide();
    show();
    child<QPushButton>(dialog, "Btn_Next")->click();
    EXPECT_FALSE(child<QCheckBox>(dialog, "CB_Firmware")->isChecked());
    for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
        child<QCheckBox>(dialog, name)->setChecked(false);
    update->click();
    // Showing again put the port back to COM1 although the boxes kept their state. With all four
    // boxes off the updater is still started, with four times NO.
    EXPECT_EQ(startedArguments(), (std::vector<std::string>{"\\\\.\\COM1", "NO", "NO", "NO", "NO", master, bin}));
}

TEST_F(BootSerFixture, WhileTheUpdaterRunsTheDialogShowsItIsBusyAndStartsNoSecondUpdate)
{
    show();
    child<QPushButton>(dialog, "Btn_Next")->click();
    auto* update = child<QPushButton>(dialog, "Btn_Update");
    auto* busy = child<QWidget>(dialog, "P_Busy");
    bool busyShown = false;
    // Set before the click, because the fake launcher calls it from within update->click(). It
    // captures the locals by reference, which is sound as they outlive that call.
    fakes.launcher->whileRunning = [&] {
        // Recorded in a variable that starts as false, so the test also fails if the launcher does
        // not call this function at all.
        busyShown = busy->isVisible() && dialog.isBusy();
        EXPECT_FALSE(update->isEnabled());
        update->click();                          // disabled: nothing
        QTest::keyClick(&dialog, Qt::Key_Escape); // no closing meanwhile
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(child<QLabel>(dialog, "L_Busy_Time")->text().isEmpty());
    };
    update->click();
    EXPECT_TRUE(busyShown);
    // Still one start, so the click made while the updater was running had no effect.
    EXPECT_EQ(fakes.launcher->started.size(), 1u);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(update->isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    // Idle again, it closes as usual.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}
