/*
 * Starts the program on temporary workspace folders and checks what start-up makes of Marvex.xml:
 * defaults, values read one by one, the last configuration reopened, and files that can't be read
 * or written. A Start puts the settings in its folder, and its window() then builds a context and
 * runs startProgram on it. The tests compare the context's settings, the start-up problem, the
 * widgets of the returned window and the boxes the prompter recorded. Closing the window is what
 * saves the settings, so a test of the saved file calls close() first. The last two tests look at
 * the step buttons of the main window and their layout.
 */
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "app/MarvexApplication.h"
#include "gui/options/USoftOptions.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "foundation/XmlDocument.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace marvex;
using marvex::test::child;

namespace {

// A workspace folder with an optional Marvex.xml, and a fresh context on it (as at start).
struct Start {
    explicit Start(const QByteArray& settings = {})
    {
        // Null and empty differ here: the default argument is null and leaves the folder without a
        // file, while an empty but non-null array would write an empty Marvex.xml.
        if (!settings.isNull())
            test::writeFile(QDir(dir.path()).filePath("Marvex.xml"), settings);
    }
    // Starts the program on the folder as marvex does.
    std::unique_ptr<TFMarvexeFirmWare> window()
    {
        // A second call replaces the context and reads the folder anew. A window from the first
        // call has to be destroyed before that, since it was started on the old context.
        ctx = std::make_unique<AppContext>(dir.path());
        Result<StartedProgram> started = startProgram(*ctx, prompter, test::english());
        if (!started) {
            // An ASSERT macro can't be used in a function that returns a value, so the failure is
            // recorded here and the caller gets null.
            ADD_FAILURE() << started.error().toStdString();
            return nullptr;
        }
        problem = started->problem;
        return std::move(started->mainWindow);
    }
    QString settingsPath() const { return QDir(dir.path()).filePath("Marvex.xml"); }

    // Declared first and so destroyed last: the folder outlives the context. A window held in a
    // local declared after the Start is destroyed before both.
    QTemporaryDir dir;
    std::unique_ptr<AppContext> ctx;
    test::RecordingPrompter prompter;
    QString problem; // what start-up has to tell
};

QByteArray settingsXml(const char* project, const char* internet)
{
    return QByteArray("<Conf_Settings><lastproj><projectname>") + project
           + "</projectname></lastproj><lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd>"
             "<lastlang><language>English</language></lastlang>"
           + internet + "</Conf_Settings>";
}

} // namespace

TEST(Startup, FirstStartInAnEmptyFolderWritesTheDefaults)
{
    Start s;
    auto w = s.window();
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(QDir(s.dir.path()).filePath(folder)).isDir()) << folder;
    EXPECT_FALSE(s.ctx->configuration.isOpen());
    EXPECT_EQ(s.ctx->settings.language, "English");
    EXPECT_FALSE(child<QTimer>(*w, "Timer_Update")->isActive());
    EXPECT_EQ(child<QLabel>(*w, "L_Name_Conf")->text(), "None Configuration Opened ");
    EXPECT_EQ(child<QLabel>(*w, "L_Name_Conf_L2")->text(), "Use Step1 to open or create new configuration");
    EXPECT_EQ(w->windowTitle(), "www.korvane.example - Configurator RO30418 - PROFIBUS Slave / Modbus TCP Master ");
    EXPECT_EQ(child<QPushButton>(*w, "Btn_CreateBin")->text(), "Update Device");
    EXPECT_EQ(child<QToolButton>(*w, "Btn_Opz")->toolTip(), "Options");
    // The close writes Marvex.xml, which did not exist until now; the checks below read that file.
    w->close();

    XmlDocument xml;
    ASSERT_TRUE(xml.loadFromFile(s.settingsPath()));
    const pugi::xml_node root = xml.root();
    EXPECT_STREQ(root.name(), "Conf_Settings");
    EXPECT_FALSE(root.next_sibling());
    // The exact element tree, in order.
    QStringList tree;
    for (pugi::xml_node l1 : root.children()) {
        tree << QString::fromUtf8(l1.name());
        // Each group adds its name, and each element in it adds an indented "name=text" line. The
        // type filter drops text nodes, and an element without text ends at the equals sign, as
        // projectname does.
        for (pugi::xml_node l2 : l1.children())
            if (l2.type() == pugi::node_element)
                tree << QStringLiteral("  %1=%2").arg(QString::fromUtf8(l2.name()),
                                                      QString::fromUtf8(l2.child_value()));
        EXPECT_FALSE(l1.first_attribute());
    }
    EXPECT_EQ(tree, QStringList({"lastproj", "  projectname=", "lastipadd", "  ipaddress=192.168.2.205", "lastlang",
                                 "  language=English", "lastinternet", "  enable_internet=0", "  enable_update=0",
                                 "  enable_jump_field_tables=0", "  Double_Click_Auto_Size=0"}));
    EXPECT_FALSE(test::readFile(s.settingsPath()).startsWith("<?xml"));
}

TEST(Startup, SettingsAreReadValueByValue)
{
    struct Case {
        const char* internet;
        bool enableInternet, enableUpdate, jump, autoSize, timer;
    };
    const Case cases[] = {
        {"<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
         "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>",
         true, true, true, true, true},
        // A flag is on only for exactly "1".
        {"<lastinternet><enable_internet>1</enable_internet><enable_update> 1</enable_update>"
         "<enable_jump_field_tables>01</enable_jump_field_tables><Double_Click_Auto_Size>yes</Double_Click_Auto_Size></lastinternet>",
         true, false, false, false, false},
        // No lastinternet: all four flags off; the rest is still read.
        {"<internet><enable_internet>1</enable_internet></internet>", false, false, false, false, false},
    };
    // Each case gets its own folder and context, so no flag carries over from the case before.
    for (const Case& c : cases) {
        Start s(settingsXml("", c.internet));
        auto w = s.window();
        EXPECT_EQ(s.ctx->settings.enable_internet, c.enableInternet) << c.internet;
        EXPECT_EQ(s.ctx->settings.enable_update, c.enableUpdate) << c.internet;
        EXPECT_EQ(s.ctx->settings.enable_jump_field_tables, c.jump) << c.internet;
        EXPECT_EQ(s.ctx->settings.Double_Click_Auto_Size, c.autoSize) << c.internet;
        // In the second case enable_internet is on, but " 1" leaves enable_update off, and the
        // timer stays off with it.
        EXPECT_EQ(child<QTimer>(*w, "Timer_Update")->isActive(), c.timer) << c.internet;
        EXPECT_EQ(s.ctx->settings.ipaddress, "10.0.0.9");
    }
}

TEST(Startup, RootIsTheFirstElementAndMissingValuesTakeDefaults)
{
    // The root is taken whatever its name. It has no lastipadd and no lastproj, so the address and
    // the project name take their defaults.
    Start s("<Other><lastlang><language>English</language></lastlang></Other>");
    auto w = s.window();
    EXPECT_EQ(s.ctx->settings.ipaddress, "192.168.2.205");
    EXPECT_EQ(s.ctx->settings.projectname, "");
    Start d(
        "<?xml version=\"1.0\"?><Conf_Settings><lastipadd><ipaddress>1.2.3.4</ipaddress></lastipadd></Conf_Settings>");
    auto w2 = d.window();
    EXPECT_EQ(d.ctx->settings.ipaddress, "1.2.3.4"); // the declaration ahead of the root is passed over
}

TEST(Startup, LastConfigurationReopensOrIsRememberedWhenItsFolderIsGone)
{
    Start s(settingsXml("Plant A", ""));
    // The folder has to exist before window() runs, because start-up decides there whether the
    // configuration can be reopened.
    QDir(s.dir.path()).mkpath("PROJECTS/Plant A/bin");
    {
        // The inner scope destroys this window before the second s.window() replaces the context
        // it was started on.
        auto w = s.window();
        EXPECT_TRUE(s.ctx->configuration.isOpen());
        EXPECT_EQ(child<QLabel>(*w, "L_Name_Conf")->text(), "Opened Configuration of the Converter : ");
        EXPECT_EQ(child<QLabel>(*w, "L_Name_Conf_L2")->text(), "Plant A");
        EXPECT_EQ(QFileInfo(s.ctx->configuration.parGenPath()).fileName(), "ParGen.xml");
    }
    QDir(QDir(s.dir.path()).filePath("PROJECTS/Plant A")).removeRecursively();
    auto w = s.window();
    EXPECT_FALSE(s.ctx->configuration.isOpen());
    w->close();
    XmlDocument xml;
    ASSERT_TRUE(xml.loadFromFile(s.settingsPath()));
    // The name survives a start and a close with nothing open, so the configuration can reopen
    // once its folder is back.
    EXPECT_EQ(XmlDocument::childText(xml.root().child("lastproj"), "projectname"), "Plant A");
}

TEST(Startup, ARememberedNameOutsideProjectsIsNotOpened)
{
    // Seen from PROJECTS, this name leads to the MASTER folder, which exists once the start is
    // over. The name is refused as a configuration but stays in the settings unchanged.
    Start s(settingsXml("../MASTER", ""));
    auto w = s.window();
    EXPECT_FALSE(s.ctx->configuration.isOpen());
    EXPECT_EQ(s.ctx->settings.projectname, "../MASTER");
}

TEST(Startup, MissingLanguageFallsBackToEnglishAndIsSavedSo)
{
    Start s("<Conf_Settings><lastlang><language>Klingon</language></lastlang></Conf_Settings>");
    auto w = s.window();
    // The setting itself changes, not just the texts shown, which is why the close below writes
    // English in place of Klingon.
    EXPECT_EQ(s.ctx->settings.language, "English");
    w->close();
    EXPECT_TRUE(test::readFile(s.settingsPath()).contains("<language>English</language>"));
}

TEST(Startup, UnreadableSettingsAreKeptAndReported)
{
    // The XML breaks off inside lastproj, so it can't be parsed. The settings fall back to
    // defaults and the broken bytes move on unchanged into the .bad copy.
    Start s("<Conf_Settings><lastproj>");
    auto w = s.window();
    EXPECT_EQ(s.ctx->settings.ipaddress, "192.168.2.205");
    EXPECT_TRUE(s.problem.contains("Marvex.xml.bad")) << s.problem.toStdString();
    EXPECT_EQ(test::readFile(s.settingsPath() + ".bad"), "<Conf_Settings><lastproj>");
}

// A folder with the first name (or an earlier copy) stays as it is: the file is kept under
// the next free number, the message names that copy, and the close writes the settings.
TEST(Startup, UnreadableSettingsAreKeptUnderTheNextFreeName)
{
    const QByteArray broken = "<Conf_Settings><lastproj>";
    Start s(broken);
    // A folder takes the first name, so the copy has to go to .bad.1. It is made before window(),
    // as start-up is when the copy is kept.
    QDir(s.dir.path()).mkdir("Marvex.xml.bad");
    auto w = s.window();
    EXPECT_TRUE(s.problem.endsWith(" it is kept as " + QDir::toNativeSeparators(s.settingsPath() + ".bad.1") + "."))
        << s.problem.toStdString();
    EXPECT_EQ(test::readFile(s.settingsPath() + ".bad.1"), broken);
    w->close();
    EXPECT_TRUE(QFileInfo(s.settingsPath() + ".bad").isDir());
    EXPECT_EQ(test::readFile(s.settingsPath() + ".bad.1"), broken);
    ProgramSettings saved;
    // Loading succeeds only if the close replaced the broken text with well-formed settings.
    EXPECT_TRUE(saved.load(s.settingsPath())) << "the close wrote the settings";
}

// Unreadable and not kept: the start-up message says that the file is left as it is, and
// neither OK of the software options nor the close writes over it, without a word.
TEST(Startup, SettingsThatCouldNotBeKeptAreNeverWrittenOver)
{
    const QByteArray broken = "<Conf_Settings><lastproj>";
    Start s(broken);
    // Uses up the names for a kept copy after the broken file is written and before start-up looks
    // for a free one.
    test::takeEveryKeptCopyName(s.settingsPath());
    auto w = s.window();
    EXPECT_TRUE(s.problem.contains("already exist, so it is left as it is.")) << s.problem.toStdString();
    EXPECT_TRUE(s.problem.endsWith("\nSettings changed in this session are not saved."));

    // The watch is set before the click because the options dialog is modal: Btn_Click below
    // returns only after this action has pressed OK and closed it.
    const test::ModalWatch watch = test::whenModalReady<TFSoftOptions>({}, [](TFSoftOptions& options) {
        child<QCheckBox>(options, "CB_Soft_Set_Jump_Table")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(options, "Btn_OK"), Qt::LeftButton);
    });
    w->Btn_Click(child<QToolButton>(*w, "Btn_Opz"));
    EXPECT_TRUE(s.ctx->settings.enable_jump_field_tables) << "the choice holds for this session";
    // Save_Setting reports success although it writes nothing, so the close raises no error box;
    // the file and the empty prompter below confirm both.
    EXPECT_TRUE(w->Save_Setting());
    w->close();
    EXPECT_EQ(test::readFile(s.settingsPath()), broken);
    EXPECT_TRUE(s.prompter.boxes.empty()) << s.prompter.texts().join('\n').toStdString();
}

TEST(Startup, UnwritableSettingsAreReportedAtClose)
{
    Start s;
    auto w = s.window();
    // A folder where the file should be makes the write fail on every platform.
    QDir(s.dir.path()).mkdir("Marvex.xml");
    w->close();
    // ASSERT stops the test here if no error was recorded, so first() is not called on an empty
    // list.
    ASSERT_EQ(s.prompter.errors().size(), 1);
    EXPECT_TRUE(s.prompter.errors().first().contains("Marvex.xml"));
}

TEST(MainWindow, StepsWithoutAConfigurationShowMessage18)
{
    Start s;
    auto w = s.window();
    // The buttons are disabled; a step run all the same refuses.
    for (const char* step : {"Btn_Prm_Gen", "Btn_Set_Access", "Btn_PROFIBUS_GSD", "Btn_CreateBin"}) {
        EXPECT_FALSE(child<QPushButton>(*w, step)->isEnabled()) << step;
        // A mouse click on a disabled button does nothing, so the handler is called directly to
        // reach its own check. Four steps give the four equal errors expected below.
        w->Btn_Click(child<QPushButton>(*w, step));
    }
    EXPECT_EQ(s.prompter.errors(), QStringList(4, "Error! Project not Valid"));
}

TEST(MainWindow, LayoutOfTheSteps)
{
    Start s;
    auto w = s.window();
    auto* newButton = child<QPushButton>(*w, "Btn_New");
    auto* updateButton = child<QPushButton>(*w, "Btn_CreateBin");
    auto* line = child<QFrame>(*w, "Shape1");
    EXPECT_EQ(w->width(), 694);
    EXPECT_EQ(newButton->size(), QSize(170, 36));
    // 180 is the button width of 170 plus a gap of 10. The row distance of 44 below is likewise
    // the height of 36 plus 8.
    EXPECT_EQ(child<QPushButton>(*w, "Btn_Open")->x(), newButton->x() + 180);
    EXPECT_EQ(child<QPushButton>(*w, "Btn_Prm_Gen")->y() - newButton->y(), 44);
    EXPECT_EQ(updateButton->y() - child<QPushButton>(*w, "Btn_PROFIBUS_GSD")->y(), 44);
    // The line lies 15 px below the button: 51 less its height of 36.
    EXPECT_EQ(line->y(), updateButton->y() + 51);
    EXPECT_EQ(line->width(), 674);
    // Below the menu bar.
    const int menuHeight = child<QMenuBar>(*w, "Menu_Bar")->height();
    EXPECT_GT(menuHeight, 10);
    // y() counts from the button's parent, which starts below the menu bar, and mapTo counts from
    // the window, so the two differ by the menu height.
    EXPECT_EQ(updateButton->mapTo(&*w, QPoint()).y(), menuHeight + updateButton->y());
    EXPECT_EQ(w->height(), menuHeight + updateButton->y() + 152);
    EXPECT_EQ(child<QToolButton>(*w, "Btn_Info")->size(), QSize(50, 50));
    EXPECT_TRUE(child<QLabel>(*w, "L_Step_6")->isHidden());
}
