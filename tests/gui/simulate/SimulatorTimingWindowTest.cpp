// The timing in the simulator window, offscreen, against a slave of our own on 127.0.0.1: the
// request table's timing columns, the line of each slave, and the proposed answer timeout
// taken over into ParGen.xml with one click after a question.
#include "HostileSlave.h"
#include "ImageTestSupport.h"
#include "ModbusTestServer.h"
#include "WindowTestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"
#include "core/shell/AppContext.h"
#include "gui/simulate/USimulator.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

enum Column { C_RttMedian = 13, C_RttP99 = 14, C_Period = 15 };

Row plant(Row row)
{
    return row.set("IP1", "10").set("IP2", "1").set("IP3", "2").set("IP4", "3").set("PollTime", "20");
}

struct SimulatorTimingWindow : ::testing::Test {
    SimulatorTimingWindow()
        : window(*config.ws.ctx, config.ws.prompter)
    {
        config.putParGen(parGenXml({{"Profi_NB_IN", "8"}, {"Profi_NB_OUT", "2"}, {"TCP_TimeOut", "1000"}}));
        config.putSdo(sdoXml({plant(readRow().set("NPoint", "2")), plant(readRow().set("Address_Profi", "4"))}, {}));
    }
    QString cell(int row, int column)
    {
        QAbstractItemModel* model = child<QTableView>(window, "G_Requests")->model();
        return model->data(model->index(row, column)).toString();
    }
    QPushButton* useButton() { return child<QPushButton>(window, "Btn_Use_Timeout"); }
    QString proposal() { return child<QLabel>(window, "L_Proposal")->text(); }
    QTimer* Timer_Refresh() { return child<QTimer>(window, "Timer_Refresh"); }
    void start()
    {
        child<QPushButton>(window, "Btn_Add_Substitution")->click();
        QTableWidget* table = child<QTableWidget>(window, "G_Substitutions");
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("10.1.2.3")));
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("127.0.0.1:%1").arg(slave.port())));
        child<QPushButton>(window, "Btn_Start")->click();
    }
    QString parGenTimeout() const
    {
        const Result<ParGenFile> file = ParGenFile::load(config.ws.ctx->configuration.parGenPath());
        return file ? GeneralParameters::fromFile(*file).TCP_TimeOut : QString();
    }

    HostileSlave slave;
    ImageConfiguration config;
    TFSimulator window;
};

TEST_F(SimulatorTimingWindow, ShowsTheTimingAndTakesTheProposedTimeoutOverAfterAQuestion)
{
    ASSERT_TRUE(window.Load_Configuration());
    showAndWait(window);
    // Before a run: the slave listed without figures, no proposal.
    QTableWidget* slaves = child<QTableWidget>(window, "G_SlaveTiming");
    ASSERT_EQ(slaves->rowCount(), 1);
    EXPECT_EQ(slaves->item(0, 0)->text(), QStringLiteral("10.1.2.3:502"));
    EXPECT_EQ(slaves->item(0, 4)->text(), QStringLiteral("-"));
    EXPECT_EQ(cell(0, C_RttMedian), QStringLiteral("-"));
    EXPECT_EQ(proposal(), QStringLiteral("Proposed answer timeout: none before 20 answers"));
    EXPECT_FALSE(useButton()->isEnabled());

    start();
    ASSERT_TRUE(runUntil([&] { return useButton()->isEnabled(); })) << proposal().toStdString();
    // On 127.0.0.1 the round trip is far below a ms: the proposal is the least one (unless a
    // busy machine held an answer back for more than 33 ms).
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^Proposed answer timeout: (\\d+)0 ms \\(now 1000 ms\\)$")).match(proposal());
    ASSERT_TRUE(shown.hasMatch()) << proposal().toStdString();
    const QString proposed = shown.captured(1) + QLatin1Char('0');
    EXPECT_GE(proposed.toInt(), 100);
    const QRegularExpression ms(QStringLiteral("^\\d+\\.\\d\\d$"));
    for (int column : {C_RttMedian, C_RttP99, C_Period})
        EXPECT_TRUE(ms.match(cell(1, column)).hasMatch()) << column << ": " << cell(1, column).toStdString();
    EXPECT_GE(cell(0, C_Period).toDouble(), 19.0);
    EXPECT_EQ(slaves->item(0, 0)->text(), QStringLiteral("127.0.0.1:%1").arg(slave.port()));
    EXPECT_TRUE(ms.match(slaves->item(0, 5)->text()).hasMatch()) << slaves->item(0, 5)->text().toStdString();
    EXPECT_EQ(slaves->item(0, 2)->text(), QStringLiteral("0"));

    // No: nothing changes. Yes: ParGen.xml holds the new timeout, written as Set Communication
    // writes it, and the next start runs with it.
    const QString question =
        QStringLiteral("Change the configuration's answer timeout from 1000 ms to %1 ms? The communication settings "
                       "are written as Set Communication writes them; the simulator uses the new timeout from its "
                       "next start.")
            .arg(proposed);
    const QByteArray before = readFile(config.ws.ctx->configuration.parGenPath());
    // The proposal as shown is the one taken over, whatever answers came since.
    Timer_Refresh()->stop();
    config.ws.prompter.answers = {false};
    useButton()->click();
    EXPECT_EQ(config.ws.prompter.questions(), QStringList{question});
    EXPECT_EQ(readFile(config.ws.ctx->configuration.parGenPath()), before);

    config.ws.prompter.clear();
    config.ws.prompter.answers = {true};
    useButton()->click();
    EXPECT_EQ(config.ws.prompter.questions(), QStringList{question});
    EXPECT_EQ(config.ws.prompter.informations(),
              QStringList{QStringLiteral("The answer timeout is now %1 ms.").arg(proposed)});
    EXPECT_TRUE(config.ws.prompter.errors().isEmpty()) << config.ws.prompter.errors().join('\n').toStdString();
    EXPECT_EQ(parGenTimeout(), proposed);
    const Result<ParGenFile> file = ParGenFile::load(config.ws.ctx->configuration.parGenPath());
    ASSERT_TRUE(file);
    const QString expected = config.folder + QStringLiteral("/expected.xml");
    ASSERT_TRUE(GeneralParameters::fromFile(*file).save(expected));
    EXPECT_EQ(readFile(config.ws.ctx->configuration.parGenPath()), readFile(expected));

    EXPECT_EQ(window.simulator()->setup().answerTimeoutMs, 1000) << "the run goes on as it was started";
    child<QPushButton>(window, "Btn_Stop")->click();
    child<QPushButton>(window, "Btn_Start")->click();
    ASSERT_TRUE(window.simulator());
    EXPECT_EQ(window.simulator()->setup().answerTimeoutMs, proposed.toInt());
    child<QPushButton>(window, "Btn_Stop")->click();
}

// A file Set Communication would refuse is left as it is, and the reason shown.
TEST_F(SimulatorTimingWindow, ARefusedFileIsNamedAndLeftAsItIs)
{
    ASSERT_TRUE(window.Load_Configuration());
    start();
    ASSERT_TRUE(runUntil([&] { return useButton()->isEnabled(); })) << proposal().toStdString();
    // Changed behind the window's back: a station address out of range.
    config.putParGen(parGenXml({{"Profi_NB_IN", "8"}, {"Profi_NB_OUT", "2"}, {"Profi_ID", "200"}}));
    const QByteArray before = readFile(config.ws.ctx->configuration.parGenPath());
    config.ws.prompter.answers = {true};
    useButton()->click();
    ASSERT_EQ(config.ws.prompter.errors().size(), 1);
    EXPECT_EQ(config.ws.prompter.errors().front(),
              withReason(config.ws.ctx->msg(Msg::SimTimeoutNotSet), config.ws.ctx->msg(Msg::ParGenProfibusIdRange)));
    EXPECT_EQ(readFile(config.ws.ctx->configuration.parGenPath()), before);
    child<QPushButton>(window, "Btn_Stop")->click();
}

} // namespace
} // namespace marvex::test
