#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/shell/MainMenus.h"
#include "core/shell/RecentConfigurations.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/shell/UNew_Project.h"
#include "gui/shell/UOpenConf.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvex;
using marvex::test::child;

namespace {

// The main window on a temporary workspace, shown and active, so that its shortcuts work.
struct MainWindowFixture : ::testing::Test {
    MainWindowFixture()
    {
        window = std::make_unique<TFMarvexeFirmWare>(*ws.ctx, ws.prompter);
        window->setSaveOnClose(false);
        window->setProgramFolder(ws.path("program"));
        window->show();
        activate();
    }

    // The window takes the keys again once a dialog it opened has closed.
    void activate()
    {
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The texts of a menu's items that are shown, in order ("-" for a separator).
    QStringList shownItems(const char* menuName)
    {
        QStringList texts;
        for (QAction* action : child<QMenu>(*window, menuName)->actions())
            // Separators next to each other show as one, as the menu collapses them.
            if (action->isVisible() && !(action->isSeparator() && texts.value(texts.size() - 1) == "-"))
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    QStringList recentItems() { return shownItems("M_Recent"); }

    QAction* action(const char* name) { return child<QAction>(*window, name); }

    test::TempWorkspace ws;
    std::unique_ptr<TFMarvexeFirmWare> window;
};

// Catches the files handed to the desktop instead of opening a viewer.
class FileCatcher : public QObject {
    Q_OBJECT
public:
    FileCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

const char* const kSteps[] = {"Btn_Prm_Gen", "Btn_Set_Access", "Btn_PROFIBUS_GSD", "Btn_CreateBin", "Btn_Simulator"};
const char* const kStepItems[] = {"A_Set_Communication", "A_Set_Access", "A_Profibus_Gsd", "A_Update_Device",
                                  "A_Simulator"};

} // namespace

// The menus in order, with the items a feature brings later hidden and disabled until it
// connects them; a connected one shows, and follows the open configuration.
TEST_F(MainWindowFixture, TheMenusHoldTheStepsInOrderAndPlacesForLaterCommands)
{
    QStringList titles;
    for (QAction* menu : child<QMenuBar>(*window, "Menu_Bar")->actions())
        titles << menu->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Configuration", "&Tools", "&Help"}));
    EXPECT_EQ(shownItems("M_File"),
              QStringList({"&New Configuration...", "&Open Configuration...", "&Recent Configurations", "-",
                           "&Duplicate Configuration...", "Rena&me Configuration...", "De&lete Configuration...", "-",
                           "&Export Archive...", "&Import Archive...", "-", "Re&port...", "-", "E&xit"}));
    EXPECT_EQ(shownItems("M_Configuration"),
              QStringList({"Set &Communication...", "Set &Access...", "PROFIBUS &GSD File...", "&Update Device..."}));
    EXPECT_EQ(shownItems("M_Tools"), QStringList({"&Simulator...", "-", "&Options..."}));
    EXPECT_EQ(shownItems("M_Help"), QStringList({"&Manual", "&About..."}));
    EXPECT_EQ(recentItems(), QStringList{"(none)"});
    EXPECT_FALSE(action("A_Recent_None")->isEnabled());

    // The commands of Open Configuration and the record are connected; the scan waits.
    EXPECT_FALSE(action("A_Duplicate")->isEnabled()); // no configuration open
    EXPECT_FALSE(action("A_Report")->isEnabled());
    EXPECT_TRUE(action("A_Import_Archive")->isEnabled());
    EXPECT_FALSE(action("A_Scan_Slave")->isVisible());
    EXPECT_FALSE(action("A_Scan_Slave")->isEnabled());

    int scanned = 0;
    window->connectMenuCommand(MenuCommand::ScanSlave, [&] { ++scanned; });
    EXPECT_TRUE(action("A_Scan_Slave")->isVisible());
    EXPECT_TRUE(action("A_Scan_Slave")->isEnabled());
    action("A_Scan_Slave")->trigger();
    EXPECT_EQ(scanned, 1);
    ws.makeConfiguration("Kiln");
    window->Active_Configuration_Changed();
    EXPECT_TRUE(action("A_Duplicate")->isEnabled());
    EXPECT_TRUE(action("A_Report")->isEnabled());
}

// The steps that work on a configuration are disabled, saying why, until one is created or
// opened, and again once it is gone.
TEST_F(MainWindowFixture, TheStepsWaitForAConfiguration)
{
    const QString why = ws.ctx->msg(Msg::MenuNeedsConfiguration);
    auto expectSteps = [&](bool enabled) {
        for (const char* name : kSteps) {
            auto* button = child<QPushButton>(*window, name);
            EXPECT_EQ(button->isEnabled(), enabled) << name;
            EXPECT_EQ(button->toolTip() == why, !enabled) << name;
        }
        for (const char* name : kStepItems) {
            EXPECT_EQ(action(name)->isEnabled(), enabled) << name;
            EXPECT_EQ(action(name)->toolTip() == why, !enabled) << name;
        }
        for (const char* name : {"A_New", "A_Open", "A_Exit", "A_Options", "A_Manual", "A_About"})
            EXPECT_TRUE(action(name)->isEnabled()) << name;
    };
    expectSteps(false);
    EXPECT_EQ(child<QPushButton>(*window, "Btn_Set_Access")->toolTip(), why);

    {
        const test::ModalWatch watch = test::whenModalReady<TFNew_Project>({}, [&](TFNew_Project& dialog) {
            QTest::keyClicks(child<QLineEdit>(dialog, "E_New_Proj"), "Kiln");
            child<QPushButton>(dialog, "Btn_OK")->click();
        });
        action("A_New")->trigger();
    }
    ASSERT_TRUE(ws.ctx->configuration.isOpen());
    expectSteps(true);
    EXPECT_EQ(child<QPushButton>(*window, "Btn_Set_Access")->toolTip(), ws.ctx->msg(Msg::MainSetAccessHint));

    // The configuration is deleted: the steps wait again.
    QDir(ws.ctx->configuration.folder).removeRecursively();
    ws.ctx->configuration.close();
    window->Active_Configuration_Changed();
    expectSteps(false);
}

// Ctrl+N, Ctrl+O, F1 and Ctrl+Q reach their commands from the window.
TEST_F(MainWindowFixture, TheShortcutsRunTheirCommands)
{
    const struct {
        Qt::Key key;
        const char* dialog;
    } opening[] = {{Qt::Key_N, "TFNew_Project"}, {Qt::Key_O, "TFOpenConf"}};
    for (const auto& c : opening) {
        const char* dialog = c.dialog;
        SCOPED_TRACE(dialog);
        bool shown = false;
        const test::ModalWatch watch(
            dialog, [dialog](QWidget& w) { return w.objectName() == QLatin1String(dialog); },
            [&](QWidget& w) {
                shown = true;
                test::closeModalWindow(w);
            });
        activate();
        QTest::keyClick(window.get(), c.key, Qt::ControlModifier);
        EXPECT_TRUE(shown);
    }

    FileCatcher catcher;
    activate();
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    const QString program = QDir::toNativeSeparators(ws.path("program"));
    EXPECT_EQ(ws.prompter.errors().last(), ws.ctx->msg(Msg::MenuManualMissing) + "\n" + program + QDir::separator()
                                               + "README.html\n" + program + QDir::separator() + "README.md\n"
                                               + QDir::toNativeSeparators(ws.path("share/doc/marvex/README.html"))
                                               + "\n"
                                               + QDir::toNativeSeparators(ws.path("share/doc/marvex/README.md")));
    EXPECT_TRUE(catcher.urls.isEmpty());
    QDir().mkpath(ws.path("share/doc/marvex"));
    test::writeFile(ws.path("share/doc/marvex/README.md"), "# Marvex");
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(ws.path("share/doc/marvex/README.md"))});
    EXPECT_EQ(ws.prompter.errors().size(), 1);

    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

// The recent list: the last opened first, eight at most, kept in Marvex.xml; one that has gone
// from PROJECTS is taken off with a word when chosen, and the open configuration stays.
TEST_F(MainWindowFixture, TheRecentConfigurationsOpenAndForgetTheMissing)
{
    for (int i = 1; i <= 9; ++i)
        QDir().mkpath(ws.ctx->workspace.configurationFolder(QStringLiteral("C%1").arg(i)));
    for (int i = 1; i <= 9; ++i)
        window->Open_Recent(QStringLiteral("C%1").arg(i));
    window->Open_Recent("C7");
    EXPECT_EQ(ws.ctx->configuration.name, "C7");
    EXPECT_EQ(recentItems(), QStringList({"&1 C7", "&2 C9", "&3 C8", "&4 C6", "&5 C5", "&6 C4", "&7 C3", "&8 C2"}));

    action("A_Recent_4")->trigger();
    EXPECT_EQ(ws.ctx->configuration.name, "C6");
    EXPECT_TRUE(action("A_Set_Access")->isEnabled());

    QDir(ws.ctx->workspace.configurationFolder("C9")).removeRecursively();
    action("A_Recent_3")->trigger();
    EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::MenuRecentMissing).arg("C9")});
    EXPECT_EQ(ws.ctx->configuration.name, "C6");
    EXPECT_EQ(recentItems(), QStringList({"&1 C6", "&2 C7", "&3 C8", "&4 C5", "&5 C4", "&6 C3", "&7 C2"}));

    ASSERT_TRUE(window->Save_Setting().ok());
    ProgramSettings saved;
    ASSERT_TRUE(saved.load(ws.ctx->workspace.settingsFile()).ok());
    EXPECT_EQ(saved.recentConfigurations, QStringList({"C6", "C7", "C8", "C5", "C4", "C3", "C2"}));
    EXPECT_EQ(saved.projectname, "C6");
}

// The menus speak the language chosen, mnemonics included.
TEST_F(MainWindowFixture, TheMenusFollowTheLanguage)
{
    QFile::copy(test::fixturePath("../languages/German.lng"), ws.ctx->workspace.language() + "/German.lng");
    ASSERT_TRUE(ws.ctx->messages.Load_Language(ws.ctx->workspace.language(), "German").ok());
    window->Change_Language();
    EXPECT_EQ(child<QMenu>(*window, "M_File")->title(), "&Datei");
    EXPECT_EQ(action("A_Open")->text(), QString::fromUtf8("Konfiguration ö&ffnen..."));
    EXPECT_EQ(recentItems(), QStringList{"(keine)"});
    EXPECT_EQ(child<QPushButton>(*window, "Btn_Prm_Gen")->toolTip(), ws.ctx->msg(Msg::MenuNeedsConfiguration));
    EXPECT_TRUE(ws.ctx->msg(Msg::MenuNeedsConfiguration).startsWith(QString::fromUtf8("Öffnen")));
}

#include "MenusTest.moc"
