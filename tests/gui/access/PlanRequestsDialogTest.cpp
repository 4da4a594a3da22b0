// Plan Requests in Set Access: the plan of the lists shown, taken as one step of the undo
// history, and refused where a signal would be left uncarried.
#include "AccessTestSupport.h"
#include "ModalWatch.h"
#include "PlanTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "gui/access/UPlanRequests.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Four INT16 signals of one slave, each read by a row of its own.
struct PlanWindow : ::testing::Test {
    PlanWindow()
    {
        std::vector<ModbusRequest> read;
        SignalList list;
        for (int k = 0; k < 4; ++k) {
            read.push_back(request(SdoList::Read, kSlaveA, RequestType::HoldingRegister, 10 + k, 1, 2 * k));
            list.push_back(signal(QStringLiteral("T%1").arg(k), SdoList::Read, kSlaveA, ModbusTable::HoldingRegister,
                                  10 + k, "INT16"));
        }
        plan.put(read, {}, list);
        access = std::make_unique<TFModbus_TCP_Master_Set_Access>(*plan.config.ws.ctx, plan.config.ws.prompter);
        access->show();
        QApplication::processEvents();
    }
    // Clicks Plan Requests and runs action in its window once it is up.
    bool inPlan(const std::function<void(TFPlanRequests&)>& action)
    {
        const ModalWatch watch =
            whenModalReady<TFPlanRequests>(QStringLiteral("TFPlanRequests"), action, {}, ModalWatch::Opening::Optional);
        QTest::mouseClick(child<QPushButton>(*access, "Btn_Plan"), Qt::LeftButton);
        return watch.acted();
    }
    // The read list's length once OK saved the lists.
    int savedReadRows()
    {
        QTest::mouseClick(child<QPushButton>(*access, "Btn_OK"), Qt::LeftButton);
        RequestTable r(SdoList::Read);
        RequestTable w(SdoList::Write);
        EXPECT_TRUE(
            loadRequestTables(plan.config.ws.ctx->configuration.sdoPath(), 502, r, w, plan.config.ws.ctx->messages));
        return r.listLength();
    }

    PlanConfiguration plan;
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> access;
};

TEST_F(PlanWindow, ShowsThePlanAndAppliesBothListsAsOneStep)
{
    QString report;
    ASSERT_TRUE(inPlan([&](TFPlanRequests& window) {
        report = window.M_Plan->toPlainText();
        EXPECT_TRUE(window.Btn_Apply->isEnabled());
        EXPECT_FALSE(window.L_Why->isVisible());
        window.Btn_Apply->click();
    }));
    for (const char* name : {"T0", "T1", "T2", "T3"})
        EXPECT_TRUE(report.contains(QLatin1String(name))) << report.toStdString();
    // Undone, the four rows are back; done again, one request carries the four signals.
    QTableView* grid = child<QTableView>(*access, "ACG_Modbus_Read");
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(savedReadRows(), 1);
}

TEST_F(PlanWindow, CancelChangesNothingAndAPlanThatLeavesASignalOutIsNotApplied)
{
    ASSERT_TRUE(inPlan([](TFPlanRequests& window) { window.Btn_Cancel->click(); }));
    // A hole over the last signal's register: the plan cannot carry it.
    ASSERT_TRUE(
        saveHoles(holesPath(plan.config.ws.ctx->configuration),
                  {*holeOf(QStringLiteral("10.0.0.1/1/holding register/13-13"), plan.config.ws.ctx->messages)}));
    ASSERT_TRUE(inPlan([](TFPlanRequests& window) {
        EXPECT_FALSE(window.Btn_Apply->isEnabled());
        EXPECT_TRUE(window.L_Why->isVisible());
        EXPECT_TRUE(window.L_Why->text().contains(QLatin1String("T3"))) << window.L_Why->text().toStdString();
        window.Btn_Cancel->click();
    }));
    EXPECT_EQ(savedReadRows(), 4);
}

} // namespace
} // namespace marvex::test
