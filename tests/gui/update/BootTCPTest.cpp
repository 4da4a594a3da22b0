// The Ethernet update dialog offscreen, with a scripted echo and a fake launcher.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "core/access/RequestTableFile.h"
#include "UpdateFakes.h"
#include "WindowTestSupport.h"
#include "gui/update/UBootTCP.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Each test gets a fresh workspace, set of fakes and dialog. The dialog is built but not shown, so
// a test can change the settings or the configuration files first and then see what showing makes
// of them.
struct BootTcpFixture : ::testing::Test {
    BootTcpFixture()
    {
        // This body runs after the members are built, so the dialog already exists when the
        // configuration is made. The blank in the name matters: the update test expects the
        // bank.bin path through this folder to reach the updater as one argument.
        ws.makeConfiguration(QStringLiteral("hall 2"));
        writeFile(ws.path(QStringLiteral("TCP_30418_Update.exe")), "fake updater"); // started by the fake launcher
    }
    void show() { showAndWait(dialog); }
    QStringList boxes()
    {
        QStringList texts;
        for (const char* name : {"E_IP1", "E_IP2", "E_IP3", "E_IP4"})
            texts << child<QLineEdit>(dialog, name)->text();
        return texts;
    }
    void type(const QStringList& parts)
    {
        // Sets the texts directly, without key events, so the dot handling and the digit filter
        // for typed keys play no part. parts must hold at least four entries.
        const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
        for (int i = 0; i < 4; ++i)
            child<QLineEdit>(dialog, names[i])->setText(parts[i]);
    }
    // Makes the echo answer with these bytes (0: never).
    void echoAnswers(std::size_t bytes)
    {
        // The script ignores both of its arguments, so each echo of a ping gets the same answer.
        // bytes is captured by value because the script runs after this function has returned.
        fakes.echo->setScript([bytes](int, std::uint64_t) { return bytes; });
    }
    QLabel* lping() { return child<QLabel>(dialog, "LPing"); }
    // Shown, pinged with an answer and on the options page.
    void toOptionsPage()
    {
        // The order counts: showing forgets an earlier successful ping, and the script has to be
        // in place before the click because Next then pings by itself.
        show();
        echoAnswers(32);
        child<QPushButton>(dialog, "Btn_Next")->click();
        ASSERT_TRUE(child<QWidget>(dialog, "TS_Options")->isVisible());
    }

    TempWorkspace ws;
    FakeServices fakes;
    // Declared last, so it is built after the workspace and the fakes it is given and destroyed
    // before them.
    TFBootTCP dialog{*ws.ctx, ws.prompter, nullptr, fakes.services()};
};

} // namespace

TEST_F(BootTcpFixture, ShowingFillsTheBoxesFromAValidStoredAddress)
{
    EXPECT_EQ(dialog.size(), QSize(460, 233));
    EXPECT_EQ(boxes(), QStringList({"0", "0", "0", "0"}));
    // Set after the dialog was built and its boxes read as zeros, so the address seen below can
    // only have been taken over on showing.
    ws.ctx->settings.ipaddress = QStringLiteral("192.168.2.205");
    show();
    EXPECT_EQ(boxes(), QStringList({"192", "168", "2", "205"}));
    // One blank from message 58, one from the appended text.
    EXPECT_EQ(child<QLabel>(dialog, "L_IP_Address")->text(), QStringLiteral("Insert the IP Address of  DE30418"));
    EXPECT_TRUE(lping()->text().isEmpty());
    EXPECT_FALSE(child<QWidget>(dialog, "TS_Options")->isVisible());

    for (const char* stored : {"192.168.2.256", "192.168.2", "192.168.2.205.1", ""}) {
        // Showing a dialog that is already visible would do nothing, so it has to be hidden before
        // each case.
        dialog.hide();
        type({"10", "1", "2", "3"});
        ws.ctx->settings.ipaddress = QString::fromLatin1(stored);
        show();
        EXPECT_EQ(boxes(), QStringList({"10", "1", "2", "3"})) << stored;
    }
}

TEST_F(BootTcpFixture, ADotJumpsToTheNextBoxAndTheBoxesTakeDigitsOnly)
{
    show();
    auto* e1 = child<QLineEdit>(dialog, "E_IP1");
    auto* e2 = child<QLineEdit>(dialog, "E_IP2");
    auto* e4 = child<QLineEdit>(dialog, "E_IP4");
    e1->clear();
    e2->clear();
    e4->clear();
    e1->setFocus();
    // The dot is not entered; it only moves the focus, which leaves "10" here and the second box
    // focused.
    QTest::keyClicks(e1, QStringLiteral("10."));
    EXPECT_EQ(e1->text(), QStringLiteral("10"));
    EXPECT_TRUE(e2->hasFocus());
    QTest::keyClicks(e2, QStringLiteral("7"));
    EXPECT_EQ(e2->text(), QStringLiteral("7"));
    // The last box has no box to jump to: a dot, a letter or a fourth digit is not taken.
    e4->setFocus();
    // Key by key: 1 is taken, the dot refused, 2 taken, a refused, 3 taken, and 4 refused as the
    // fourth digit, which leaves 123.
    QTest::keyClicks(e4, QStringLiteral("1.2a34"));
    EXPECT_EQ(e4->text(), QStringLiteral("123"));
}

TEST_F(BootTcpFixture, TypingAnAddressOverTheProposedOneReplacesEveryBox)
{
    // Each "." moves on to the next box with its text selected, so the typed digits replace
    // the proposed ones instead of being appended to them.
    ws.ctx->settings.ipaddress = QStringLiteral("192.168.2.205");
    show();
    auto* e1 = child<QLineEdit>(dialog, "E_IP1");
    e1->setFocus();
    e1->selectAll();
    // Each key goes to whatever box has the focus at that moment, as with a real keyboard. 127
    // replaces 192, the first dot moves on, 0 replaces 168, and so on to 1 in place of 205.
    for (const QChar c : QStringLiteral("127.0.0.1"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    EXPECT_EQ(boxes(), QStringList({"127", "0", "0", "1"}));
    EXPECT_EQ(dialog.typedAddress(), QStringLiteral("127.0.0.1"));
}

TEST_F(BootTcpFixture, NextNeedsASuccessfulPingSinceTheDialogWasShown)
{
    show();
    auto* next = child<QPushButton>(dialog, "Btn_Next");
    // Next without Ping looks for the device first; only then is it "not found".
    fakes.echo->setScript([](int, std::uint64_t) -> platform::EchoOutcome { return std::size_t(0); });
    next->click();
    EXPECT_EQ(lping()->text(), QStringLiteral("Device Not Found!"));
    EXPECT_EQ(ws.prompter.errors(), QStringList{QStringLiteral("Device not found in network")});
    EXPECT_TRUE(child<QWidget>(dialog, "TS_First")->isVisible());

    struct Case {
        ScriptedEcho::Script script;
        const char* status;
        const char* colour;
        bool nextGoesOn;
    };
    // No answer and an echo that fails outright are both red and both stop Next, but with
    // different texts. The successful case has to come last, because it leaves the page that holds
    // the Ping button.
    const Case cases[] = {
        {[](int, std::uint64_t) -> platform::EchoOutcome { return std::size_t(0); }, "Device Not Found!", "red", false},
        {[](int, std::uint64_t) -> platform::EchoOutcome { return fail("no socket"); }, "Error!!! Check the Ip Address",
         "red", false},
        {[](int, std::uint64_t) -> platform::EchoOutcome { return std::size_t(32); }, "The device answered the ping.",
         "green", true},
    };
    for (const Case& c : cases) {
        ws.prompter.clear();
        fakes.echo->setScript(c.script);
        child<QPushButton>(dialog, "Btn_Ping")->click();
        EXPECT_EQ(lping()->text(), QString::fromLatin1(c.status));
        EXPECT_TRUE(lping()->styleSheet().contains(QLatin1String(c.colour))) << c.status;
        // The script of the case is still in place, so if Next looks for the device again it gets
        // the same result as Ping.
        next->click();
        EXPECT_EQ(ws.prompter.errors().isEmpty(), c.nextGoesOn) << c.status;
        EXPECT_EQ(child<QWidget>(dialog, "TS_Options")->isVisible(), c.nextGoesOn) << c.status;
    }

    // Showing again clears the success: Next looks for the device again.
    dialog.hide();
    show();
    ws.prompter.clear();
    // Replaces the answering script of the last case; with that one still set, Next would find the
    // device and show no error.
    fakes.echo->setScript([](int, std::uint64_t) -> platform::EchoOutcome { return std::size_t(0); });
    next->click();
    EXPECT_EQ(ws.prompter.errors(), QStringList{QStringLiteral("Device not found in network")});
    // A device that answers by now is found by Next alone.
    ws.prompter.clear();
    fakes.echo->setScript([](int, std::uint64_t) -> platform::EchoOutcome { return std::size_t(32); });
    next->click();
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
    EXPECT_TRUE(child<QWidget>(dialog, "TS_Options")->isVisible());
}

TEST_F(BootTcpFixture, PingNextAndUpdateUseTheAddressAsTyped)
{
    show();
    type({"127", "0", "00", "1"});
    child<QPushButton>(dialog, "Btn_Ping")->click();
    ASSERT_FALSE(fakes.echo->hosts.empty());
    EXPECT_EQ(fakes.echo->hosts.front(), "127.0.00.1");
    child<QPushButton>(dialog, "Btn_Next")->click();
    EXPECT_EQ(ws.ctx->settings.ipaddress, QStringLiteral("127.0.00.1"));
    auto* update = child<QPushButton>(dialog, "Btn_Update");
    EXPECT_TRUE(update->isVisible());

    child<QCheckBox>(dialog, "CB_Read_Firm")->setChecked(false);
    update->click();
    ASSERT_EQ(fakes.launcher->started.size(), 1u);
    EXPECT_EQ(fakes.launcher->started[0].program,
              QDir::toNativeSeparators(ws.path(QStringLiteral("TCP_30418_Update.exe"))).toStdString());
    EXPECT_EQ(startedTokens(fakes.launcher->started[0]),
              (std::vector<std::string>{
                  "127.0.00.1", "2007", "FW", "NO", "PW", "PR",
                  QDir::toNativeSeparators(ws.path(QStringLiteral("MASTER/sim30418K.sim"))).toStdString(),
                  QDir::toNativeSeparators(ws.path(QStringLiteral("PROJECTS/hall 2/bin/bank.bin"))).toStdString()}));
}

TEST_F(BootTcpFixture, WhileThePingRunsTheDialogShowsItIsBusyAndCannotBeLeft)
{
    show();
    // Without an answer the ping runs through all its echoes, which gives the hook below a third
    // one to act on.
    echoAnswers(0);
    auto* ping = child<QPushButton>(dialog, "Btn_Ping");
    int whileBusy = 0;
    fakes.echo->whileWaiting = [&] {
        // Acts at the third echo only, in the middle of the ping, so the checks and the attempts
        // to interfere happen once.
        if (fakes.echo->hosts.size() != 3)
            return;
        EXPECT_TRUE(child<QWidget>(dialog, "P_Busy")->isVisible());
        EXPECT_FALSE(ping->isEnabled());
        EXPECT_FALSE(child<QPushButton>(dialog, "Btn_Next")->isEnabled());
        // A click on a disabled button has no effect, and the close request must be refused; a
        // second ping would raise the count of 25 hosts checked below.
        ping->click();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        ++whileBusy;
    };
    ping->click();
    // Proves that the hook really ran; otherwise its expectations would have been skipped
    // unnoticed.
    EXPECT_EQ(whileBusy, 1);
    EXPECT_EQ(fakes.echo->hosts.size(), 25u); // one ping only
    EXPECT_TRUE(ping->isEnabled());
    EXPECT_FALSE(child<QWidget>(dialog, "P_Busy")->isVisible());
}

TEST_F(BootTcpFixture, ProposesTheConfigurationsAddressWithTheLastOneAsSecondChoice)
{
    // Both addresses are present and differ, so the boxes show which one wins: the configuration's
    // is proposed, and the stored one is only offered on the button.
    writeParGen(ws.ctx->configuration.parGenPath(),
                {{"TCP_IP_1", "192"}, {"TCP_IP_2", "168"}, {"TCP_IP_3", "10"}, {"TCP_IP_4", "50"}});
    ws.ctx->settings.ipaddress = QStringLiteral("192.168.2.205");
    show();
    EXPECT_EQ(boxes(), QStringList({"192", "168", "10", "50"}));
    auto* last = child<QPushButton>(dialog, "Btn_Last_Address");
    ASSERT_TRUE(last->isVisible());
    EXPECT_EQ(last->text(), ws.ctx->msg(Msg::UpdateLastAddress).arg(QStringLiteral("192.168.2.205")));
    last->click();
    EXPECT_EQ(boxes(), QStringList({"192", "168", "2", "205"}));

    // The same address twice is one choice.
    dialog.hide();
    ws.ctx->settings.ipaddress = QStringLiteral("192.168.10.50");
    show();
    EXPECT_EQ(boxes(), QStringList({"192", "168", "10", "50"}));
    EXPECT_FALSE(last->isVisible());
}

TEST_F(BootTcpFixture, EnterTakesTheDefaultButtonOfEachPage)
{
    show();
    echoAnswers(32);
    // The key goes to an address box, not to Next, so only the dialog's default button can react.
    // The echo has to answer, since Next pings first.
    QTest::keyClick(child<QLineEdit>(dialog, "E_IP4"), Qt::Key_Return);
    ASSERT_TRUE(child<QWidget>(dialog, "TS_Options")->isVisible()) << "Enter did not go on as Next does";
    // One Enter must not carry through to the options page and start the update as well.
    EXPECT_TRUE(fakes.launcher->started.empty());
    QTest::keyClick(child<QCheckBox>(dialog, "CB_Firmware"), Qt::Key_Enter);
    EXPECT_EQ(fakes.launcher->started.size(), 1u) << "Enter did not start the update";
}

TEST_F(BootTcpFixture, AConfigurationWithoutEnabledRequestsIsSentOnlyAfterYes)
{
    struct Case {
        const char* what;
        const char* enable; // the Enable of the one read row; nullptr: no sdo.xml
        bool sendConfiguration;
        bool answer;
        bool asked;
        bool started;
    };
    // Where no question is expected the prepared answer is No, so a question asked by mistake
    // would also keep the updater from starting. The update starts if nothing was asked or the
    // answer was Yes.
    const Case cases[] = {
        {"an enabled request", "Y", true, false, false, true},
        {"no sdo.xml, No", nullptr, true, false, true, false},
        {"a disabled request, No", "N", true, false, true, false},
        {"a disabled request, Yes", "N", true, true, true, true},
        {"the configuration not sent", "N", false, false, false, true},
    };
    for (const Case& c : cases) {
        // Removes the file left by the case before; with a null enable it then stays missing.
        QFile::remove(ws.ctx->configuration.sdoPath());
        if (c.enable) {
            RequestTable read(SdoList::Read);
            RequestTable write(SdoList::Write);
            setValidRow(read, 1);
            // Overrides only the Enable of an otherwise valid row, so nothing else about the row
            // can decide the outcome. The write table stays as constructed.
            setRow(read, 1, {{R_Enable, c.enable}});
            ASSERT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, write));
        }
        dialog.hide();
        fakes.launcher->started.clear();
        toOptionsPage();
        // Cleared only after the options page is reached, so that the questions counted below come
        // from the Update click alone.
        ws.prompter.clear();
        ws.prompter.answers = {c.answer};
        child<QCheckBox>(dialog, "CB_Conf")->setChecked(c.sendConfiguration);
        child<QPushButton>(dialog, "Btn_Update")->click();
        EXPECT_EQ(ws.prompter.questions(),
                  c.asked ? QStringList{ws.ctx->msg(Msg::UpdateNoEnabledRequests)} : QStringList())
            << c.what;
        EXPECT_EQ(fakes.launcher->started.size(), c.started ? 1u : 0u) << c.what;
    }
}
