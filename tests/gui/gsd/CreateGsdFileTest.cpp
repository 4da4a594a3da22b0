#include "GsdTestSupport.h"
#include "ModalWatch.h"
#include "WindowTestSupport.h"

#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/gsd/UProfibus_GSD.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// An open configuration and a file chooser that records its calls and answers as told.
struct GsdStep : ::testing::Test {
    void SetUp() override { folder = ws.makeConfiguration(QStringLiteral("Plant1")); }

    bool run()
    {
        return Create_GSD_File(*ws.ctx, ws.prompter, nullptr, [this](QWidget*, const FileRequest& request) {
            ++chooserCalls;
            shown = request;
            return answer;
        });
    }
    QString inFolder(const QString& name) const { return QDir(folder).filePath(name); }
    QStringList gsdFiles() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".gsd"), Qt::CaseInsensitive);
    }

    TempWorkspace ws;
    QString folder;
    QString answer;
    int chooserCalls = 0;
    FileRequest shown;
};

TEST_F(GsdStep, WithoutParGenShowsMessage155AndAsksNothing)
{
    answer = inFolder(QStringLiteral("Plant"));
    EXPECT_FALSE(run());
    EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::GsdNeedsCommunication)});
    EXPECT_EQ(ws.prompter.boxes.size(), 1u);
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(gsdFiles().isEmpty());
}

TEST_F(GsdStep, UnreadableOrOutOfRangeParGenIsReportedBeforeTheDialog)
{
    answer = inFolder(QStringLiteral("Plant"));
    writeFile(ws.ctx->configuration.parGenPath(), "<GeneralParameter><Profi_NB_IN>");
    EXPECT_FALSE(run());
    writeParGen(ws.ctx->configuration.parGenPath(), "10", "300");
    EXPECT_FALSE(run());

    const QStringList errors = ws.prompter.errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.at(0).contains(QLatin1String("ParGen.xml"))) << errors.at(0).toStdString();
    EXPECT_TRUE(errors.at(1).contains(QLatin1String("Profi_NB_OUT = 300"))) << errors.at(1).toStdString();
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(gsdFiles().isEmpty());
}

TEST_F(GsdStep, DialogProposesTheConfigurationsNameWithTheGsdFilter)
{
    writeParGen(ws.ctx->configuration.parGenPath(), "10", "100");
    answer = inFolder(QStringLiteral("Plant"));
    EXPECT_TRUE(run());
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(shown.kind, FileKind::Gsd);
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.title, ws.ctx->msg(Msg::FileTitleGsd));
    EXPECT_EQ(shown.proposedName, QStringLiteral("Plant1.gsd"));
    EXPECT_EQ(shown.filter, QStringLiteral("Generic Station Description (*.gsd)"));
    // A new file needs no question; the step says what it wrote.
    EXPECT_TRUE(ws.prompter.questions().isEmpty());
    EXPECT_EQ(
        ws.prompter.informations(),
        QStringList{
            QStringLiteral("%1 was written.").arg(QDir::toNativeSeparators(inFolder(QStringLiteral("Plant.gsd"))))});
    EXPECT_EQ(readFile(inFolder(QStringLiteral("Plant.gsd"))), gsdText(10, 100));
}

TEST_F(GsdStep, CancelWritesNothingAndSaysNothing)
{
    writeParGen(ws.ctx->configuration.parGenPath(), "10", "100");
    answer.clear();
    EXPECT_FALSE(run());
    EXPECT_TRUE(ws.prompter.boxes.empty());
    EXPECT_TRUE(gsdFiles().isEmpty());
}

TEST_F(GsdStep, SavedNameFollowsTheNameRule)
{
    writeParGen(ws.ctx->configuration.parGenPath(), "0", "10");
    const std::pair<const char*, const char*> cases[] = {
        {"Plant", "Plant.gsd"},
        {"Line.GSD", "Line.GSD"},
        {"my.gsd.txt", "my.gsd.txt.gsd"},
    };
    for (const auto& [typed, saved] : cases) {
        answer = inFolder(QString::fromUtf8(typed));
        EXPECT_TRUE(run()) << typed;
        EXPECT_EQ(readFile(inFolder(QString::fromUtf8(saved))), gsdText(0, 10)) << typed;
    }
    EXPECT_EQ(gsdFiles().size(), 3) << gsdFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("Plant"))));
    EXPECT_TRUE(ws.prompter.questions().isEmpty());
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
}

TEST_F(GsdStep, ExistingFileIsReplacedOnlyAfterYes)
{
    writeParGen(ws.ctx->configuration.parGenPath(), "244", "244");
    const QString target = inFolder(QStringLiteral("Plant.gsd"));
    writeFile(target, "earlier file");
    answer = inFolder(QStringLiteral("Plant")); // the name rule finds the existing Plant.gsd

    ws.prompter.answers = {false};
    EXPECT_FALSE(run());
    EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::FileExistsOverwrite)});
    EXPECT_EQ(readFile(target), QByteArray("earlier file"));

    ws.prompter.clear();
    ws.prompter.answers = {true};
    EXPECT_TRUE(run());
    EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::FileExistsOverwrite)});
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
    EXPECT_EQ(readFile(target), gsdText(244, 244));
}

TEST_F(GsdStep, FileThatCannotBeWrittenIsReported)
{
    writeParGen(ws.ctx->configuration.parGenPath(), "10", "10");
    answer = inFolder(QStringLiteral("no-such-folder/Plant"));
    EXPECT_FALSE(run());
    const QStringList errors = ws.prompter.errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QLatin1String("no-such-folder"))) << errors.first().toStdString();
}

// The program's file dialog as the step opens it: in the configuration folder the first time,
// then in the folder last chosen for GSD files, with the step's title, the single filter and the
// proposed name, no default extension and no overwrite question of its own; a name typed
// without an extension gets the filter's.
struct SeenDialog {
    QString title, directory, proposed, chosen;
    QStringList filters;
    bool confirmOverwrite = true;
    QString defaultSuffix = QStringLiteral("unset");
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool opened = false;
    int otherBoxes = 0;
};

SeenDialog runGsdDialog(AppContext& ctx, const QString& typed)
{
    SeenDialog seen;
    // The dialog builds its controls while it is shown and, once active, gives the keyboard to
    // its file name field; from then on its set-up is complete, and the field is where the name
    // is typed (selectFile() leaves a field that has the focus alone).
    const auto nameFieldHasFocus = [](QFileDialog& dialog) {
        const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return name && name->hasFocus();
    };
    const ModalWatch saveDialog = whenModalReady<QFileDialog>(
        QStringLiteral("GsdSaveDialog"),
        [&](QFileDialog& dialog) {
            seen.opened = true;
            seen.title = dialog.windowTitle();
            seen.filters = dialog.nameFilters();
            seen.directory = dialog.directory().absolutePath();
            seen.confirmOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            seen.defaultSuffix = dialog.defaultSuffix();
            seen.mode = dialog.acceptMode();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.proposed = name->text();
            // setText: what typing leaves in the field, without the completer's popup, which
            // depends on how far the folder has been listed.
            name->setText(typed);
            // Queued, so that a box the dialog might open does not run inside the watch's action.
            QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
        },
        nameFieldHasFocus);
    // Any further modal box (an overwrite question of the dialog's own) is counted and
    // dismissed, so the test cannot hang on it.
    const ModalWatch furtherBox(
        QStringLiteral("a box over the save dialog"), [](QWidget& w) { return !qobject_cast<QFileDialog*>(&w); },
        [&](QWidget& box) {
            ++seen.otherBoxes;
            QMetaObject::invokeMethod(&box, "close", Qt::QueuedConnection);
        },
        ModalWatch::Opening::Optional);
    seen.chosen = chooseFile(ctx, nullptr,
                             {FileKind::Gsd, true, ctx.msg(Msg::FileTitleGsd), gsdFileFilter(ctx.messages),
                              QStringLiteral("Plant1.gsd"), "GsdSaveDialog"});
    return seen;
}

TEST_F(GsdStep, ProgramFileDialogIsSetUpForTheStepAndKeepsItsFolder)
{
    writeFile(inFolder(QStringLiteral("Plant.gsd")), "exists, yet the dialog must not ask");
    const SeenDialog first = runGsdDialog(*ws.ctx, QStringLiteral("Plant"));
    ASSERT_TRUE(first.opened) << "the save dialog did not open";
    EXPECT_EQ(first.title, ws.ctx->msg(Msg::FileTitleGsd));
    EXPECT_EQ(first.filters, QStringList{QStringLiteral("Generic Station Description (*.gsd)")});
    EXPECT_EQ(QDir(first.directory), QDir(folder));
    EXPECT_EQ(first.proposed, QStringLiteral("Plant1.gsd"));
    EXPECT_FALSE(first.confirmOverwrite);
    EXPECT_TRUE(first.defaultSuffix.isEmpty());
    EXPECT_EQ(first.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(first.otherBoxes, 0);
    EXPECT_EQ(QFileInfo(first.chosen).absoluteFilePath(),
              QFileInfo(inFolder(QStringLiteral("Plant.gsd"))).absoluteFilePath());
    EXPECT_TRUE(ws.prompter.boxes.empty());

    // Saved elsewhere, the next dialog opens there; once that folder is gone, in the configuration's.
    const QString other = ws.path(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(other));
    const SeenDialog elsewhere = runGsdDialog(*ws.ctx, QDir(other).filePath(QStringLiteral("Line.gsd")));
    EXPECT_EQ(QFileInfo(elsewhere.chosen).absolutePath(), QFileInfo(other).absoluteFilePath());
    EXPECT_EQ(QDir(runGsdDialog(*ws.ctx, QStringLiteral("Again")).directory), QDir(other));
    ASSERT_TRUE(QDir(other).removeRecursively());
    EXPECT_EQ(QDir(runGsdDialog(*ws.ctx, QStringLiteral("Back")).directory), QDir(folder));
}

TEST(GsdMainWindow, StepFourRunsTheGsdStep)
{
    TempWorkspace ws;
    TFMarvexeFirmWare window(*ws.ctx, ws.prompter);
    window.setSaveOnClose(false);
    ws.makeConfiguration(QStringLiteral("Plant1"));
    window.Active_Configuration_Changed();
    child<QPushButton>(window, "Btn_PROFIBUS_GSD")->click();
    EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::GsdNeedsCommunication)});
}

} // namespace
} // namespace marvex::test
