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
        return Create_GSD_File(*ws.ctx, ws.prompter, nullptr,
                               [this](QWidget*, const QString& startFolder, const QString& filter) {
                                   ++chooserCalls;
                                   shownFolder = startFolder;
                                   shownFilter = filter;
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
    QString shownFolder;
    QString shownFilter;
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

TEST_F(GsdStep, DialogStartsInTheConfigurationFolderWithTheGsdFilter)
{
    writeParGen(ws.ctx->configuration.parGenPath(), "10", "100");
    answer = inFolder(QStringLiteral("Plant"));
    EXPECT_TRUE(run());
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(shownFilter, QStringLiteral("Generic Station Description (*.gsd)"));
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

// Qt's own save dialog: opened in the configuration folder with the single filter, no
// default extension, no overwrite question of its own; the typed name comes back as typed.
TEST_F(GsdStep, QtSaveDialogIsSetUpForTheStep)
{
    writeFile(inFolder(QStringLiteral("Plant")), "exists, yet the dialog must not ask");
    QFileDialog* seen = nullptr;
    QStringList filters;
    QString directory;
    bool confirmOverwrite = true;
    QString defaultSuffix = QStringLiteral("unset");
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    int otherBoxes = 0;
    // The dialog builds its controls while it is shown and, once active, gives the keyboard to
    // its file name field; from then on its set-up is complete, and the field is where the name
    // is typed (selectFile() leaves a field that has the focus alone).
    const auto nameFieldHasFocus = [](QFileDialog& dialog) {
        const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return name && name->hasFocus();
    };
    // Reads the dialog's set-up, types the name and accepts.
    const ModalWatch saveDialog = whenModalReady<QFileDialog>(
        QStringLiteral("GsdSaveDialog"),
        [&](QFileDialog& dialog) {
            seen = &dialog;
            filters = dialog.nameFilters();
            directory = dialog.directory().absolutePath();
            confirmOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            defaultSuffix = dialog.defaultSuffix();
            mode = dialog.acceptMode();
            // setText: what typing leaves in the field, without the completer's popup, which
            // depends on how far the folder has been listed.
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Plant"));
            // Queued, so that a box the dialog might open does not run inside the watch's action.
            QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
        },
        nameFieldHasFocus);
    // Any further modal box (an overwrite question of the dialog's own) is counted and
    // dismissed, so the test cannot hang on it.
    const ModalWatch furtherBox(
        QStringLiteral("a box over the save dialog"), [](QWidget& w) { return !qobject_cast<QFileDialog*>(&w); },
        [&](QWidget& box) {
            ++otherBoxes;
            QMetaObject::invokeMethod(&box, "close", Qt::QueuedConnection);
        },
        ModalWatch::Opening::Optional);
    const QString chosen = gsdSaveDialog()(nullptr, folder, gsdFileFilter(ws.ctx->messages));

    ASSERT_NE(seen, nullptr) << "the save dialog did not open";
    EXPECT_EQ(filters, QStringList{QStringLiteral("Generic Station Description (*.gsd)")});
    EXPECT_EQ(QDir(directory), QDir(folder));
    EXPECT_FALSE(confirmOverwrite);
    EXPECT_TRUE(defaultSuffix.isEmpty());
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(otherBoxes, 0);
    EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(), QFileInfo(inFolder(QStringLiteral("Plant"))).absoluteFilePath());
    EXPECT_TRUE(ws.prompter.boxes.empty());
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
