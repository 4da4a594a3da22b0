/*
 * Shows a request plan as text and lets the user take or refuse it. The constructor builds the
 * controls and ends with Set_Lang, which gives them their texts; setPlan then fills in the report
 * and works out the reasons against applying it. Apply and Cancel just end the dialog as accepted
 * or rejected, so taking over the planned lists is left to the code that opened it.
 */
#include "gui/access/UPlanRequests.h"

#include "core/lang/MessageTable.h"
#include "core/plan/ShownListsPlan.h"
#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marvex {

TFPlanRequests::TFPlanRequests(AppContext& context, QWidget* parent)
    : MarvexDialog("TFPlanRequests", parent, WindowFrame::Sizeable)
    , ctx_(context)
{
    constexpr int kWidth = 900;
    constexpr int kHeight = 560;
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    M_Plan = named<QPlainTextEdit>(this, "M_Plan");
    M_Plan->setReadOnly(true);
    M_Plan->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Plan->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(M_Plan, 1);
    L_Why = named<QLabel>(this, "L_Why");
    L_Why->setWordWrap(true);
    L_Why->hide();
    layout->addWidget(L_Why);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Apply = named<QPushButton>(this, "Btn_Apply");
    Btn_Cancel = named<QPushButton>(this, "Btn_Cancel");
    for (QPushButton* b : {Btn_Apply, Btn_Cancel}) {
        // With autoDefault off and no default button set, Enter presses neither button, so a plan
        // is not applied by a stray key.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(Btn_Apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFPlanRequests::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::PlanWinCaption));
    Btn_Apply->setText(ctx_.msg(Msg::PlanWinApply));
    Btn_Apply->setToolTip(ctx_.msg(Msg::PlanWinApplyHint));
    Btn_Cancel->setText(ctx_.msg(Msg::AccessCancel));
}

void TFPlanRequests::setPlan(const ShownListsPlan& shown)
{
    M_Plan->setPlainText(shown.report.join(QLatin1Char('\n')));
    QStringList why;
    // Uncarried signals come first: the pinned rows are mentioned when every signal is carried.
    // Two uncarried signals give three lines, the general one and one for each signal.
    if (!shown.plan.carriesEverySignal()) {
        why << ctx_.msg(Msg::PlanWinNotAll);
        for (const UncarriedSignal& u : shown.plan.uncarried)
            why << ctx_.msg(Msg::PlanSignalNotCarried).arg(u.name, u.reason);
    } else if (!shown.pinnedRowsStay) {
        why << ctx_.msg(Msg::PlanWinPinnedMove);
    }
    L_Why->setText(why.join(QLatin1Char('\n')));
    L_Why->setVisible(!why.isEmpty());
    // An empty list of reasons is the one condition for Apply, so a new obstacle needs just its
    // line in why.
    Btn_Apply->setEnabled(why.isEmpty());
}

} // namespace marvex
