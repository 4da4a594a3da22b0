// The Open Configuration dialog: what it shows of each configuration, and its actions on them.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/access/RequestTableFile.h"
#include "core/shell/ConfigurationArchive.h"
#include "core/shell/Configurations.h"
#include "gui/shell/UOpenConf.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace marvex;
using marvex::test::child;

namespace {

// Each row of the list as its four columns joined by " | ".
QStringList rows(TFOpenConf& dialog)
{
    QStringList out;
    auto* list = child<QTreeWidget>(dialog, "ListBox1");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        // Only the first three columns are joined. The fourth holds a modification time that
        // differs from run to run, so it is checked separately.
        out << QStringList{item->text(0), item->text(1), item->text(2)}.join(" | ");
    }
    return out;
}

QString current(TFOpenConf& dialog)
{
    // With no current row this gives an empty string, so a comparison fails cleanly instead of
    // following a null pointer.
    const QTreeWidgetItem* item = child<QTreeWidget>(dialog, "ListBox1")->currentItem();
    return item ? item->text(0) : QString();
}

void select(TFOpenConf& dialog, const QString& name)
{
    auto* list = child<QTreeWidget>(dialog, "ListBox1");
    const auto found = list->findItems(name, Qt::MatchExactly, 0);
    // ASSERT_EQ leaves only this helper, not the calling test, which then goes on with the earlier
    // selection and a recorded failure.
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
}

// Prepares three configurations that read differently: Press with valid tables, Broken with XML
// that does not parse, and Empty without tables of its own. The dialog's questions for names and
// files are answered from the two queues, so no further window opens.
struct OpenConfigurationDialog : ::testing::Test {
    test::TempWorkspace ws;
    // Read when the fixture is constructed, before SetUp replaces the variable, so that TearDown
    // can put it back.
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    QStringList names;        // what the name asker answers, in order
    QStringList archiveFiles; // what the archive chooser answers, in order

    void SetUp() override
    {
        // Deleting moves to the trash of the test's own data folder.
        QDir().mkpath(ws.path("data"));
        qputenv("XDG_DATA_HOME", ws.path("data").toUtf8());
        const QString press = ws.makeConfiguration("Press");
        test::writeParGen(press + "/ParGen.xml", {{"Device_Type", "1"}});
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        test::setValidRow(read, 1);
        test::setValidRow(read, 2);
        test::setValidRow(read, 3);
        // Two read rows and one write row keep the enable field that setValidRow left, 2 + 1 = 3,
        // the figure the list shows for Press.
        read.setText(3, R_Enable, QString());
        test::setValidRow(write, 1);
        ASSERT_TRUE(saveRequestTables(press + "/sdo.xml", read, write));
        test::writeFile(ws.makeConfiguration("Broken") + "/sdo.xml", "<sdo");
        ws.makeConfiguration("Empty");
        ws.ctx->configuration = ActiveConfiguration{"Press", ws.ctx->workspace.configurationFolder("Press")};
    }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set. It is then removed again,
        // since putting back an empty value would leave it defined.
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    }

    std::unique_ptr<TFOpenConf> makeDialog()
    {
        auto dialog = std::make_unique<TFOpenConf>(*ws.ctx, ws.prompter);
        // Each question takes one answer from the queue; an empty queue answers with an empty
        // string, which the dialog treats as cancelled. The lambdas hold the fixture's address, so
        // the dialog must not outlive it.
        dialog->setNameAsker([this](QWidget*, const QString&, const QString&, const QString&) {
            return names.isEmpty() ? QString() : names.takeFirst();
        });
        dialog->setArchiveFileChooser([this](QWidget*, bool, const QString&) {
            return archiveFiles.isEmpty() ? QString() : archiveFiles.takeFirst();
        });
        dialog->show();
        return dialog;
    }
};

} // namespace

TEST_F(OpenConfigurationDialog, ShowsEachConfigurationThroughItsTypedReading)
{
    auto dialog = makeDialog();
    const QString dip = ws.ctx->msg(Msg::ParGenDeviceWithDipSwitch);
    const QString jumper = ws.ctx->msg(Msg::ParGenDeviceWithJumper);
    // A configuration that does not read keeps its row, with the device left blank and a note in
    // place of the number.
    EXPECT_EQ(rows(*dialog),
              QStringList({"Broken |  | does not read", "Empty | " + jumper + " | 0", "Press | " + dip + " | 3"}));
    EXPECT_EQ(current(*dialog), "Press") << "the open configuration is selected";
    auto* list = child<QTreeWidget>(*dialog, "ListBox1");
    EXPECT_FALSE(list->topLevelItem(0)->toolTip(2).isEmpty()) << "the reason it does not read";
    EXPECT_EQ(list->topLevelItem(2)->text(3), QFileInfo(ws.ctx->workspace.configurationFolder("Press") + "/sdo.xml")
                                                  .lastModified()
                                                  .toString("yyyy-MM-dd HH:mm"));
}

TEST_F(OpenConfigurationDialog, DuplicateRenameDeleteThroughTheCore)
{
    auto dialog = makeDialog();
    QSignalSpy changed(dialog.get(), &TFOpenConf::activeConfigurationChanged);

    // Nothing is selected first: the button works on Press, preselected as the open configuration,
    // and the copy then becomes the current row.
    names = {"Press 2"};
    child<QPushButton>(*dialog, "Btn_Duplicate")->click();
    EXPECT_EQ(current(*dialog), "Press 2");
    EXPECT_EQ(test::readFile(ws.ctx->workspace.configurationFolder("Press 2") + "/sdo.xml"),
              test::readFile(ws.ctx->workspace.configurationFolder("Press") + "/sdo.xml"));

    // A name refused by the rules of new, then a cancelled one: nothing changes.
    names = {"Empty"};
    // This acts on "Press 2", still current after the duplication. It uses up the only queued
    // name, so the second click below gets the empty answer.
    child<QPushButton>(*dialog, "Btn_Rename")->click();
    EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::NameFolderExists)});
    child<QPushButton>(*dialog, "Btn_Rename")->click();
    // Neither the copy nor the refused renames touched the open configuration, so no signal was
    // sent.
    EXPECT_EQ(changed.count(), 0);

    // Renaming the open configuration keeps it open under its new name.
    select(*dialog, "Press");
    names = {"Line A"};
    child<QPushButton>(*dialog, "Btn_Rename")->click();
    EXPECT_EQ(ws.ctx->configuration.name, "Line A");
    EXPECT_TRUE(ws.ctx->configuration.parGenPath().endsWith("PROJECTS/Line A/ParGen.xml"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(current(*dialog), "Line A");

    // Delete asks; No keeps it, Yes moves it to the trash.
    select(*dialog, "Line A");
    // Taken in order, one for each click on Delete: the first refuses, the second agrees.
    ws.prompter.answers = {false, true};
    child<QPushButton>(*dialog, "Btn_Delete")->click();
    EXPECT_TRUE(isExistingConfiguration(ws.ctx->workspace, "Line A"));
    child<QPushButton>(*dialog, "Btn_Delete")->click();
    EXPECT_FALSE(isExistingConfiguration(ws.ctx->workspace, "Line A"));
    EXPECT_EQ(ws.prompter.texts().count(ws.ctx->msg(Msg::ConfDeleteAsk).arg("Line A")), 2);
    EXPECT_FALSE(ws.ctx->configuration.isOpen());
    // One signal came from renaming the open configuration and one from deleting it.
    EXPECT_EQ(changed.count(), 2);
    // Three at the start, one added by Duplicate and one deleted: Broken, Empty and Press 2
    // remain.
    EXPECT_EQ(rows(*dialog).size(), 3);
}

TEST_F(OpenConfigurationDialog, ExportAndImportAnArchive)
{
    auto dialog = makeDialog();
    const QString zip = ws.path("press.zip");
    // The first entry answers the export and the second the import, so the same archive is written
    // and read back.
    archiveFiles = {zip, zip};
    child<QPushButton>(*dialog, "Btn_Export")->click();
    ASSERT_TRUE(QFileInfo::exists(zip)) << ws.prompter.texts().join('\n').toStdString();
    child<QPushButton>(*dialog, "Btn_Import")->click();
    // Press still exists, so the import takes a free name instead of overwriting it. The single
    // text also shows that the export reported nothing.
    EXPECT_EQ(ws.prompter.texts(), QStringList{ws.ctx->msg(Msg::ArchiveImported).arg("Press (2)")});
    EXPECT_EQ(current(*dialog), "Press (2)");

    // A file that is no archive is refused with its reason, and nothing is added.
    test::writeFile(ws.path("notes.zip"), "not a zip");
    archiveFiles = {ws.path("notes.zip")};
    child<QPushButton>(*dialog, "Btn_Import")->click();
    // value(0) gives an empty string when no error was recorded, so the check fails without
    // reading past the end of the list.
    EXPECT_TRUE(ws.prompter.errors().value(0).endsWith(ws.ctx->msg(Msg::ArchiveNotAZip)));
    // The three prepared configurations and "Press (2)"; the refused file left no row.
    EXPECT_EQ(rows(*dialog).size(), 4);
}
