// The commissioning record step: the file proposed beside the configuration, the choosers,
// Write through the core with its refusals in the Prompter (the step stays open), and the rows
// a save leaves out marked in the record's text.
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "core/report/CommissioningPdf.h"
#include "gui/report/UReport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Drives the report dialog through its named child widgets in a temporary workspace, then checks
// its fields, the messages the prompter recorded and the files on disk. SetUp fills the
// configuration folder before it builds the dialog, because the proposed file is checked against
// that folder. The chooser callback logs its arguments in chosen and returns answer, so a test
// sets answer before it clicks a browse button. A separate plain test renders the record's HTML
// straight from a table filled in memory, without the dialog.
struct ReportStep : ::testing::Test {
    void SetUp() override
    {
        folder = ws.makeConfiguration(QStringLiteral("Plant1"));
        for (const char* file : {"ParGen.xml", "sdo.xml"})
            writeFile(QDir(folder).filePath(QLatin1String(file)),
                      fixture(QStringLiteral("core/plc/fixtures/sample/") + QLatin1String(file)));
        step = std::make_unique<TFReport>(*ws.ctx, ws.prompter, nullptr,
                                          [this](QWidget*, const QString& start, const QString& filter, bool save) {
                                              chosen.push_back({start, filter, save});
                                              return answer;
                                          });
        step->show();
    }
    // Type and object name must both match a widget of the dialog, as the callers use the result
    // directly.
    template <typename W>
    W* child(const char* name) const
    {
        return step->findChild<W*>(QLatin1String(name));
    }
    // Both fields are set on each call, so leaving out run also clears a run typed by an earlier
    // call.
    void write(const QString& file, const QString& run = {})
    {
        child<QLineEdit>("E_File")->setText(QDir::toNativeSeparators(file));
        child<QLineEdit>("E_Run")->setText(run);
        child<QPushButton>("Btn_OK")->click();
    }

    struct Call {
        QString start;
        QString filter;
        bool save;
    };
    TempWorkspace ws;
    QString folder;
    // Declared after ws and so destroyed before it, while the context and prompter the dialog was
    // given still exist.
    std::unique_ptr<TFReport> step;
    QString answer;
    std::vector<Call> chosen;
};

TEST_F(ReportStep, ProposesTheFileBesideTheConfigurationAndWritesIt)
{
    const QString proposed = QDir(folder).filePath(QStringLiteral("Plant1.pdf"));
    EXPECT_EQ(child<QLineEdit>("E_File")->text(), QDir::toNativeSeparators(proposed));
    child<QPushButton>("Btn_OK")->click();
    EXPECT_EQ(ws.prompter.errors(), QStringList{});
    EXPECT_EQ(ws.prompter.informations(),
              QStringList{ws.ctx->msg(Msg::FileWritten).arg(QDir::toNativeSeparators(proposed))});
    // A PDF file begins with this signature, so the check needs no parsing.
    EXPECT_TRUE(readFile(proposed).startsWith("%PDF"));
    EXPECT_EQ(step->result(), QDialog::Accepted);
}

TEST_F(ReportStep, TheChoosersFillTheirFields)
{
    answer = ws.path(QStringLiteral("elsewhere/record.pdf"));
    child<QPushButton>("Btn_BrowseFile")->click();
    answer = ws.path(QStringLiteral("run.json"));
    child<QPushButton>("Btn_BrowseRun")->click();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(chosen[0].save);
    EXPECT_TRUE(chosen[0].filter.endsWith(QStringLiteral("(*.pdf)")));
    EXPECT_FALSE(chosen[1].save);
    EXPECT_EQ(chosen[1].start, folder);
    EXPECT_EQ(child<QLineEdit>("E_File")->text(),
              QDir::toNativeSeparators(ws.path(QStringLiteral("elsewhere/record.pdf"))));
    EXPECT_EQ(child<QLineEdit>("E_Run")->text(), QDir::toNativeSeparators(ws.path(QStringLiteral("run.json"))));
    // A cancelled chooser leaves the field as it was.
    answer.clear();
    child<QPushButton>("Btn_BrowseRun")->click();
    EXPECT_EQ(child<QLineEdit>("E_Run")->text(), QDir::toNativeSeparators(ws.path(QStringLiteral("run.json"))));
}

TEST_F(ReportStep, RefusalsGoToThePrompterAndTheStepStaysOpen)
{
    const QString existing = ws.path(QStringLiteral("exists.pdf"));
    writeFile(existing, "earlier file");
    writeFile(ws.path(QStringLiteral("other.json")), R"({"records":[]})");

    // A name made only of blanks counts as no file.
    write(QStringLiteral("  "));
    EXPECT_EQ(ws.prompter.errors(), QStringList{ws.ctx->msg(Msg::ReportDlgNoFile)});

    // The checks compare whole lists, so the messages of the previous refusal have to go first.
    ws.prompter.clear();
    // The queued false declines the overwrite question, and the earlier bytes must survive.
    ws.prompter.answers = {false};
    write(existing);
    EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::FileExistsOverwrite)});
    EXPECT_EQ(readFile(existing), QByteArray("earlier file"));

    ws.prompter.clear();
    // The file name is new, so no overwrite question comes up; the run file alone causes the
    // refusal, and nothing may be written.
    write(ws.path(QStringLiteral("record.pdf")), ws.path(QStringLiteral("other.json")));
    EXPECT_EQ(ws.prompter.errors(),
              QStringList{ws.ctx->msg(Msg::ReportRunOtherConfiguration)
                              .arg(QDir::toNativeSeparators(ws.path(QStringLiteral("other.json"))))});
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("record.pdf"))));
    EXPECT_TRUE(step->isVisible());
    EXPECT_NE(step->result(), QDialog::Accepted);
}

// A list from the editing buffer can hold rows a save leaves out; the record marks them, and
// the disabled rows of the hardware that skips them.
TEST(ReportText, MarksDisabledRowsAndRowsASaveLeavesOut)
{
    CommissioningRecord record;
    record.configuration.parameters.hardware = Hardware::WithDipSwitch;
    RequestTable& read = record.lists.read;
    read.clear();
    read.setRowTexts(1, {QStringLiteral("N"), QStringLiteral("10.0.0.1"), QStringLiteral("502"), QStringLiteral("1"),
                         QStringLiteral("Holding Register"), QStringLiteral("7"), QStringLiteral("1"),
                         QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("N"), QStringLiteral("Idle pump")});
    // Row 3 gets a mnemonic and nothing else, unlike the filled row 1, which makes it a row that a
    // save leaves out.
    read.setText(3, R_Mnemonic, QStringLiteral("Spare pump"));
    const QString html = commissioningRecordHtml(record, english(), QSizeF(100, 100));
    // Cuts the HTML from the mnemonic to the end of its table row, so a mark counts only if it
    // follows the mnemonic in that same row. A mnemonic that is not found gives an empty string,
    // which fails the check.
    const auto rowOf = [&](const QString& mnemonic) {
        const qsizetype at = html.indexOf(mnemonic);
        return at < 0 ? QString() : html.mid(at, html.indexOf(QStringLiteral("</tr>"), at) - at);
    };
    EXPECT_TRUE(rowOf(QStringLiteral("Idle pump")).contains(english().msg(Msg::ReportRowDisabled)));
    EXPECT_TRUE(rowOf(QStringLiteral("Spare pump")).contains(english().msg(Msg::ReportRowLeftOut)));
}

} // namespace
} // namespace marvex::test
