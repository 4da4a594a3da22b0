/*
 * Checks how configurations are created, listed and opened: first on the two dialogs alone, then
 * through the main window, and last on the built program run as a child process. Results are read
 * from the widgets, from the context that dialog and test share, and from a prompter that records
 * errors. In the main window test the steps build on each other, since the active configuration
 * left by one is the starting point of the next. Modal dialogs there are answered by a watch set
 * up before the click that opens them.
 */
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/shell/Configurations.h"
#include "app/MarvexApplication.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/shell/UNew_Project.h"
#include "gui/shell/UOpenConf.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvex;
using marvex::test::child;

namespace {

// The names the open dialog lists, in its order.
QStringList listed(TFOpenConf& dialog)
{
    QStringList names;
    auto* list = child<QTreeWidget>(dialog, "ListBox1");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

} // namespace

TEST(CreateConfiguration, DialogCreatesOpensOrRefuses)
{
    test::TempWorkspace ws;
    TFNew_Project dialog(*ws.ctx, ws.prompter);
    dialog.show();
    auto* name = child<QLineEdit>(dialog, "E_New_Proj");
    auto* ok = child<QPushButton>(dialog, "Btn_OK");
    // Return in the empty field submits the dialog just as OK does; the refusal must leave it open
    // for another try.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(ws.prompter.errors(), QStringList{"Error! Name Project is not valid"});
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(name, "Line 4");
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx->configuration.name, "Line 4");
    EXPECT_TRUE(ws.ctx->configuration.isOpen());
    EXPECT_TRUE(ws.ctx->configuration.parGenPath().endsWith("PROJECTS/Line 4/ParGen.xml"));

    // The same dialog object is shown again, so the name typed before has to be cleared by the
    // showing itself. The folder made above now makes the same name a duplicate.
    dialog.show();
    EXPECT_TRUE(name->text().isEmpty());
    QTest::keyClicks(name, "Line 4");
    ok->click();
    EXPECT_EQ(ws.prompter.errors().last(), "Error! Name project is not valid because directory already exists");
}

TEST(OpenConfiguration, ListsFoldersOnlyAndPreselects)
{
    test::TempWorkspace ws;
    const QString projects = ws.ctx->workspace.projects();
    // Of these three folders and the plain file below, only "alpha" and "Beta" may be listed:
    // hidden folders and files are left out.
    for (const char* name : {"alpha", "Beta", ".hidden"})
        QDir().mkpath(projects + "/" + name);
    test::writeFile(projects + "/notes.txt", "x");

    TFOpenConf dialog(*ws.ctx);
    // Open under another letter case, as a file system that ignores case allows.
    ws.ctx->configuration = ActiveConfiguration{"BETA", ws.ctx->workspace.configurationFolder("BETA")};
    // The list is filled and the entry preselected on showing, so the active configuration has to
    // be set before this call.
    dialog.show();
    auto* list = child<QTreeWidget>(dialog, "ListBox1");
    QStringList names = listed(dialog);
    // Sorting makes the check independent of the dialog's own order; QString compares by character
    // code, which puts "Beta" before "alpha".
    names.sort();
    EXPECT_EQ(names, QStringList({"Beta", "alpha"}));
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), "Beta");
    // The name comes from the folder as listed, not from the "BETA" held in the active
    // configuration.
    EXPECT_EQ(dialog.chosenName(), "Beta");
    dialog.hide();

    // With no configuration open the first entry is preselected.
    ws.ctx->configuration.close();
    dialog.show();
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0);
    EXPECT_EQ(dialog.chosenName(), listed(dialog).first());
    dialog.hide();

    // With an empty PROJECTS the name of the earlier showing is kept.
    const QString before = dialog.chosenName();
    // The folder itself goes too, so it is made again to test an empty PROJECTS rather than a
    // missing one.
    QDir(projects).removeRecursively();
    QDir().mkpath(projects);
    dialog.show();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.chosenName(), before);
}

TEST(MainWindow, NewAndOpenChangeTheActiveConfiguration)
{
    QTemporaryDir dir;
    AppContext ctx(dir.path());
    test::RecordingPrompter prompter;
    Result<StartedProgram> started = startProgram(ctx, prompter, test::english());
    ASSERT_TRUE(started) << started.error().toStdString();
    TFMarvexeFirmWare& w = *started->mainWindow;

    auto* openButton = child<QPushButton>(w, "Btn_Open");
    auto* caption = child<QLabel>(w, "L_Name_Conf");

    {
        // The watch must exist before the click, because the click returns only after the modal
        // dialog has closed. The block ends the watch before the next dialog is opened.
        const test::ModalWatch watch = test::whenModalReady<TFNew_Project>({}, [&](TFNew_Project& dialog) {
            QTest::keyClicks(child<QLineEdit>(dialog, "E_New_Proj"), "Kiln");
            child<QPushButton>(dialog, "Btn_OK")->click();
        });
        child<QPushButton>(w, "Btn_New")->click();
    }
    EXPECT_TRUE(ctx.configuration.isOpen());
    EXPECT_EQ(caption->text(), "Opened Configuration of the Converter : ");
    EXPECT_EQ(child<QLabel>(w, "L_Name_Conf_L2")->text(), "Kiln");

    // Confirming the open dialog with an empty name leaves no configuration open: nothing is
    // listed, and the dialog has chosen no name yet.
    QDir(ctx.workspace.projects() + "/Kiln").removeRecursively();
    {
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>({}, [&](TFOpenConf& dialog) {
            EXPECT_TRUE(listed(dialog).isEmpty());
            EXPECT_TRUE(dialog.chosenName().isEmpty());
            child<QPushButton>(dialog, "Btn_OK")->click();
        });
        openButton->click();
    }
    EXPECT_FALSE(ctx.configuration.isOpen());
    EXPECT_EQ(caption->text(), "None Configuration Opened ");
    EXPECT_FALSE(child<QPushButton>(w, "Btn_Prm_Gen")->isEnabled());
    // A disabled button ignores click(), so the handler is called directly to show that it refuses
    // on its own as well.
    w.Btn_Click(child<QPushButton>(w, "Btn_Prm_Gen"));
    // Comparing the whole list also proves that the earlier steps, including the confirmation with
    // an empty name, reported no error.
    EXPECT_EQ(prompter.errors(), QStringList{"Error! Project not Valid"});

    // Cancel changes nothing.
    QDir().mkpath(ctx.workspace.projects() + "/Dryer");
    {
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>(
            {}, [&](TFOpenConf& dialog) { child<QPushButton>(dialog, "Btn_Cancel")->click(); });
        openButton->click();
    }
    EXPECT_FALSE(ctx.configuration.isOpen());
    {
        // With nothing open the first entry is preselected, and Dryer is the only folder left, so
        // OK alone opens it.
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>(
            {}, [&](TFOpenConf& dialog) { child<QPushButton>(dialog, "Btn_OK")->click(); });
        openButton->click();
    }
    EXPECT_TRUE(ctx.configuration.isOpen());
    EXPECT_EQ(ctx.configuration.name, "Dryer");

    // A folder removed while the dialog lists it is refused; the open configuration stays.
    QDir().mkpath(ctx.workspace.projects() + "/Oven");
    {
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>({}, [&](TFOpenConf& dialog) {
            auto* list = child<QTreeWidget>(dialog, "ListBox1");
            // The names from listed() are in row order, so the position of "Oven" there is also
            // its row in the list.
            list->setCurrentItem(list->topLevelItem(int(listed(dialog).indexOf("Oven"))));
            // Removed after it was selected and before OK, so the dialog still offers a name whose
            // folder has gone.
            QDir(ctx.workspace.projects() + "/Oven").removeRecursively();
            child<QPushButton>(dialog, "Btn_OK")->click();
        });
        openButton->click();
    }
    EXPECT_EQ(prompter.errors().last(), "Error! Project not Valid: Oven");
    EXPECT_EQ(ctx.configuration.name, "Dryer");
    EXPECT_TRUE(ctx.configuration.isOpen());
    // Closing the window writes the settings file, which must name Dryer and not the refused Oven.
    w.close();
    EXPECT_TRUE(test::readFile(ctx.workspace.settingsFile()).contains("<projectname>Dryer</projectname>"));
}

TEST(Smoke, StartsAndExitsWithoutWritingSettings)
{
    QTemporaryDir dir;
    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        // Added to the inherited environment, so the program needs no display but still finds its
        // libraries and paths.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }());
    p.start(QStringLiteral(MARVEX_GUI), {"--workspace", dir.path(), "--smoke"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // An exit code means something only after a normal exit, so the way the program ended is
    // checked first.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // A smoke run does prepare the workspace, but it leaves no settings file behind.
    EXPECT_TRUE(QFileInfo(dir.path() + "/PROJECTS").isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Marvex.xml"));
}

// The window refuses a workspace it cannot use before it opens: the reason on stderr (and in
// an error box, left out by --smoke) and exit code 2.
TEST(Smoke, AWorkspaceThatCannotBeUsedEndsTheProgramBeforeItOpens)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/notes.txt";
    test::writeFile(file, "x");
    struct Case {
        QString workspace;
        QString err;
    };
    // One case for each reason: no name at all, a path that is a file, and a folder that cannot be
    // created because its parent is a file.
    const Case cases[] = {
        {"", "marvex: --workspace names no folder."},
        {file, "marvex: The workspace " + QDir::toNativeSeparators(file) + " cannot be used.\nIt is not a folder.\n"},
        {file + "/sub", "marvex: The workspace " + QDir::toNativeSeparators(file + "/sub")
                            + " cannot be used.\nThe folder could not be created.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workspace.toStdString());
        QProcess p;
        p.setProcessEnvironment([] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            return env;
        }());
        p.start(QStringLiteral(MARVEX_GUI), {"--workspace", c.workspace, "--smoke"});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        // marvex.exe writes its lines in the system's text mode: CR LF on Windows.
        const QString err = QString::fromUtf8(p.readAllStandardError()).remove(QLatin1Char('\r'));
        // Only containment is required, so other lines on stderr do not fail the test.
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    }
    // None of the refused runs may leave anything behind, not even a PROJECTS folder next to the
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});
}
