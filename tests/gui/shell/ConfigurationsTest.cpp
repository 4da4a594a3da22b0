#include "ModalWatch.h"
#include "TestSupport.h"
#include "core/shell/Configurations.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/shell/UNew_Project.h"
#include "gui/shell/UOpenConf.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvex;

TEST(CreateConfiguration, DialogCreatesOpensOrRefuses)
{
    test::TempWorkspace ws;
    TFNew_Project dialog(*ws.ctx);
    dialog.show();
    QTest::keyClick(dialog.E_New_Proj, Qt::Key_Return);
    EXPECT_EQ(ws.prompter.errors(), QStringList{"Error! Name Project is not valid"});
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(dialog.E_New_Proj, "Line 4");
    dialog.Btn_OK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx->configuration.name, "Line 4");
    EXPECT_TRUE(ws.ctx->configuration.isOpen());
    EXPECT_TRUE(ws.ctx->configuration.parGenPath().endsWith("PROJECTS/Line 4/ParGen.xml"));

    dialog.show();
    EXPECT_TRUE(dialog.E_New_Proj->text().isEmpty());
    QTest::keyClicks(dialog.E_New_Proj, "Line 4");
    dialog.Btn_OK->click();
    EXPECT_EQ(ws.prompter.errors().last(), "Error! Name project is not valid because directory already exists");
}

TEST(OpenConfiguration, ListsFoldersOnlyAndPreselects)
{
    test::TempWorkspace ws;
    const QString projects = ws.ctx->workspace.projects();
    for (const char* name : {"alpha", "Beta", ".hidden"})
        QDir().mkpath(projects + "/" + name);
    test::writeFile(projects + "/notes.txt", "x");

    TFOpenConf dialog(*ws.ctx);
    ws.ctx->configuration.open(ws.ctx->workspace, "BETA");
    dialog.show();
    QStringList listed = dialog.SL;
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Beta", "alpha"}));
    ASSERT_NE(dialog.ListBox1->currentItem(), nullptr);
    EXPECT_EQ(dialog.ListBox1->currentItem()->text(), "Beta");
    EXPECT_EQ(dialog.Name_Conf, "Beta");
    dialog.hide();

    // With no configuration open the first entry is preselected.
    ws.ctx->configuration.close();
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(dialog.Name_Conf, dialog.SL.first());
    dialog.hide();

    // With an empty PROJECTS the name of the earlier showing is kept.
    const QString before = dialog.Name_Conf;
    QDir(projects).removeRecursively();
    QDir().mkpath(projects);
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->count(), 0);
    EXPECT_EQ(dialog.Name_Conf, before);
}

TEST(MainWindow, NewAndOpenChangeTheActiveConfiguration)
{
    QTemporaryDir dir;
    AppContext ctx(dir.path());
    test::RecordingPrompter prompter;
    ctx.prompter = &prompter;
    TFMarvexeFirmWare w(ctx);

    {
        const test::ModalWatch watch = test::whenModalReady<TFNew_Project>({}, [&](TFNew_Project&) {
            QTest::keyClicks(w.FNew_Project->E_New_Proj, "Kiln");
            w.FNew_Project->Btn_OK->click();
        });
        w.Btn_New->click();
    }
    EXPECT_TRUE(ctx.configuration.isOpen());
    EXPECT_EQ(w.L_Name_Conf->text(), "Opened Configuration of the Converter : ");
    EXPECT_EQ(w.L_Name_Conf_L2->text(), "Kiln");

    // Confirming the open dialog with an empty name leaves no configuration open.
    QDir(ctx.workspace.projects() + "/Kiln").removeRecursively();
    w.FOpenConf->Name_Conf.clear();
    {
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>({}, [&](TFOpenConf&) { w.FOpenConf->Btn_OK->click(); });
        w.Btn_Open->click();
    }
    EXPECT_FALSE(ctx.configuration.isOpen());
    EXPECT_EQ(w.L_Name_Conf->text(), "None Configuration Opened ");
    w.Btn_Prm_Gen->click();
    EXPECT_EQ(prompter.errors(), QStringList{"Error! Project not Valid"});

    // Cancel changes nothing.
    QDir().mkpath(ctx.workspace.projects() + "/Dryer");
    {
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>({}, [&](TFOpenConf&) { w.FOpenConf->Btn_Cancel->click(); });
        w.Btn_Open->click();
    }
    EXPECT_FALSE(ctx.configuration.isOpen());
    {
        const test::ModalWatch watch = test::whenModalReady<TFOpenConf>({}, [&](TFOpenConf&) { w.FOpenConf->Btn_OK->click(); });
        w.Btn_Open->click();
    }
    EXPECT_TRUE(ctx.configuration.isOpen());
    EXPECT_EQ(ctx.configuration.name, "Dryer");
    w.close();
    EXPECT_TRUE(test::readFile(ctx.workspace.settingsFile()).contains("<projectname>Dryer</projectname>"));
}

TEST(Smoke, StartsAndExitsWithoutWritingSettings)
{
    QTemporaryDir dir;
    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }());
    p.start(QStringLiteral(MARVEX_GUI), {"--workspace", dir.path(), "--smoke"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(dir.path() + "/PROJECTS").isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Marvex.xml"));
}

