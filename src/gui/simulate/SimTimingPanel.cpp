/*
 * Shows per-slave timing figures and offers the proposed answer timeout for takeover. The window's
 * refresh pushes the engine's current figures into the table and label and stores the proposal;
 * the button then acts on that stored value, not on the engine. Titles and button texts come from
 * Set_Lang, while the proposal line is written by refresh alone, so a language change reaches it
 * with the next refresh.
 */
#include "gui/simulate/SimTimingPanel.h"

#include "core/shell/AppContext.h"
#include "core/simulate/ProposedTimeout.h"
#include "core/simulate/SimTimingTexts.h"
#include "core/simulate/Simulator.h"
#include "foundation/Prompter.h"
#include "gui/common/GuiWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The order here is the order of the texts built in refresh; a column added or moved must change
// in both places, since a text left out there would just show as an empty cell.
constexpr Msg kColumns[] = {
    Msg::SimColSlave,     Msg::SimColAnswersPerSecond, Msg::SimColTimeouts, Msg::SimColRttMin,
    Msg::SimColRttMedian, Msg::SimColRttP99,           Msg::SimColRttMax,   Msg::SimColPeriod,
};
constexpr int kColumnCount = int(std::size(kColumns));

// Creates the cell on first use, read-only, with figures right-aligned and the slave name in
// column 0 left as it is. Text that has not changed is not written again, as refresh runs several
// times a second.
void setCell(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

} // namespace

SimTimingPanel::SimTimingPanel(const AppContext& context, Prompter& prompter, QWidget* parent)
    : QGroupBox(parent)
    , ctx_(context)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("GB_Timing"));
    auto* layout = new QVBoxLayout(this);
    G_SlaveTiming = named<QTableWidget>(this, "G_SlaveTiming", 0, kColumnCount);
    G_SlaveTiming->verticalHeader()->hide();
    G_SlaveTiming->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    G_SlaveTiming->horizontalHeader()->setStretchLastSection(true);
    G_SlaveTiming->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G_SlaveTiming->setMaximumHeight(110);
    layout->addWidget(G_SlaveTiming);
    auto* proposalRow = new QHBoxLayout;
    L_Proposal = named<QLabel>(this, "L_Proposal");
    // A long line wraps in the width the window gives; it never widens the window.
    L_Proposal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    L_Proposal->setWordWrap(true);
    L_Proposal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Btn_Use_Timeout = named<QPushButton>(this, "Btn_Use_Timeout");
    // Stays disabled until a refresh finds a proposal.
    Btn_Use_Timeout->setEnabled(false);
    proposalRow->addWidget(L_Proposal);
    proposalRow->addWidget(Btn_Use_Timeout);
    proposalRow->addStretch();
    layout->addLayout(proposalRow);
    connect(Btn_Use_Timeout, &QPushButton::clicked, this, &SimTimingPanel::Btn_Use_TimeoutClick);
}

void SimTimingPanel::Set_Lang()
{
    setTitle(ctx_.msg(Msg::SimTimingBySlave));
    QStringList titles;
    for (Msg m : kColumns)
        titles << ctx_.msg(m);
    G_SlaveTiming->setHorizontalHeaderLabels(titles);
    Btn_Use_Timeout->setText(ctx_.msg(Msg::SimUseAsTimeout));
    Btn_Use_Timeout->setToolTip(ctx_.msg(Msg::SimUseAsTimeoutHint));
}

void SimTimingPanel::refresh(const Simulator* simulator)
{
    // Without a simulator the count is 0, which empties the table and skips the loop below.
    const int slaves = simulator ? simulator->timing().slaveCount() : 0;
    // Added rows start without items, which setCell then makes; removed rows take their items with
    // them.
    if (G_SlaveTiming->rowCount() != slaves)
        G_SlaveTiming->setRowCount(slaves);
    for (int s = 0; s < slaves; ++s) {
        const TimingFigures f = simulator->slaveTiming(s);
        const QString texts[kColumnCount] = {
            simulator->timing().slaveName(s),
            f.answersPerSecond ? QString::number(*f.answersPerSecond, 'f', 1) : QStringLiteral("-"),
            QString::number(f.timeouts),
            timingMsText(f.rttMinMs),
            timingMsText(f.rttMedianMs),
            timingMsText(f.rttP99Ms),
            timingMsText(f.rttMaxMs),
            timingMsText(f.periodMedianMs),
        };
        for (int c = 0; c < kColumnCount; ++c)
            setCell(G_SlaveTiming, s, c, texts[c]);
    }
    // Kept together with the label text, so that a click takes over the number on screen.
    proposal_ = simulator ? simulator->proposedAnswerTimeoutMs() : std::nullopt;
    const QString text =
        simulator ? proposalText(*simulator, ctx_.messages) : ctx_.msg(Msg::SimNoProposedTimeout).arg(kProposalAnswers);
    if (L_Proposal->text() != text)
        L_Proposal->setText(text);
    Btn_Use_Timeout->setEnabled(proposal_.has_value());
}

void SimTimingPanel::Btn_Use_TimeoutClick()
{
    if (!proposal_)
        return;
    // A copy, because the run and its refreshes go on while the question is open and may replace
    // proposal_; the number asked about is the number written.
    const int ms = *proposal_;
    // Read before asking, as the question names the old value; if it cannot be read, nothing is
    // changed.
    const Result<QString> now = configuredAnswerTimeout(ctx_.configuration, ctx_.messages);
    if (!now) {
        prompter_.error(this, withReason(ctx_.msg(Msg::SimTimeoutNotSet), now.error()));
        return;
    }
    if (!prompter_.question(this, ctx_.msg(Msg::SimUseTimeoutQuestion).arg(*now).arg(ms)))
        return;
    if (const Result<> used = useAnswerTimeout(ctx_.configuration, ms, ctx_.messages); !used) {
        prompter_.error(this, used.error());
        return;
    }
    prompter_.information(this, ctx_.msg(Msg::SimTimeoutChanged).arg(ms));
    // Reached only after a successful change; the window then rebuilds its setup, which the next
    // start uses.
    emit answerTimeoutChanged();
}

} // namespace marvex
