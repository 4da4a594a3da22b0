/*
 * Builds the frame of a two-page update dialog: fixed-size pages laid over each other, a button
 * panel rearranged for the page in view, and a bar with a running time. The constructor creates
 * the controls, applyTexts labels them, and showFirstPage and showOptionsPage swap the pages by
 * hiding one set of controls and showing the other. runUpdater checks the command and the
 * configuration, then hands the launch to runBusy. The busy_ flag turns away a second run and
 * keeps reject from closing the dialog meanwhile.
 */
#include "gui/update/GuiUpdateDialog.h"

#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"
#include "gui/common/GuiWidgets.h"
#include "core/update/UpdateProposal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QShowEvent>
#include <QProgressBar>
#include <QTimer>

namespace marvex {

namespace {
// Wide enough for the longest translation of the boxes and for Back, Cancel and Update in a row.
constexpr int kClientWidth = 460;
constexpr int kClientHeight = 233;
constexpr int kTitleHeight = 69;
constexpr int kButtonPanelHeight = 40;
} // namespace

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("P_Busy"));
    PB_Busy = named<QProgressBar>(this, "PB_Busy");
    PB_Busy->setRange(0, 0); // no end known: the bar just moves
    PB_Busy->setTextVisible(false);
    place(PB_Busy, 0, 4, 86, 10);
    L_Busy_Time = named<QLabel>(this, "L_Busy_Time");
    L_Busy_Time->setAlignment(Qt::AlignCenter);
    place(L_Busy_Time, 0, 16, 86, 16);
    tick_ = new QTimer(this);
    // Four ticks a second keep the shown time at most about a quarter second behind; a one-second
    // tick could drift and skip a value.
    tick_->setInterval(250);
    connect(tick_, &QTimer::timeout, this, &BusyIndicator::showElapsed);
    // Hidden explicitly, so that showing the dialog does not show it too.
    hide();
}

void BusyIndicator::start()
{
    // Restarted before showElapsed reads it, so each run begins at 0:00.
    elapsed_.start();
    showElapsed();
    tick_->start();
    show();
}

void BusyIndicator::stop()
{
    tick_->stop();
    hide();
}

void BusyIndicator::showElapsed()
{
    // Whole seconds, rounded down: 75 s gives 1:15 and 5 s gives 0:05. Minutes are not carried
    // into hours, so an hour reads 60:00.
    const qint64 seconds = elapsed_.elapsed() / 1000;
    L_Busy_Time->setText(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

UpdateDialog::UpdateDialog(AppContext& context, Prompter& prompter, DeviceUpdateServices services,
                           const char* objectName, QWidget* parent)
    : MarvexDialog(objectName, parent, WindowFrame::FixedCloseBox)
    , ctx_(context)
    , prompter_(prompter)
    , services_(std::move(services))
{
    setFixedClientSize(kClientWidth, kClientHeight);
    addTitleBand(kClientWidth, kTitleHeight);

    // 233 - 69 - 40 leaves 124 pixels. Both pages take this same rectangle and neither is hidden
    // here, so showFirstPage or showOptionsPage has to run before the dialog is usable.
    const int pageHeight = kClientHeight - kTitleHeight - kButtonPanelHeight;
    TS_First = named<QWidget>(this, "TS_First");
    place(TS_First, 0, kTitleHeight, kClientWidth, pageHeight);
    TS_Options = named<QWidget>(this, "TS_Options");
    place(TS_Options, 0, kTitleHeight, kClientWidth, pageHeight);

    L_Options = named<QLabel>(TS_Options, "L_Options");
    placeOnPage(L_Options, 16, 75, kClientWidth - 26, 16);
    CB_Firmware = named<QCheckBox>(TS_Options, "CB_Firmware");
    placeOnPage(CB_Firmware, 36, 96, kClientWidth - 46, 19);
    CB_Read_Firm = named<QCheckBox>(TS_Options, "CB_Read_Firm");
    placeOnPage(CB_Read_Firm, 56, 119, kClientWidth - 66, 19);
    CB_Conf = named<QCheckBox>(TS_Options, "CB_Conf");
    placeOnPage(CB_Conf, 36, 142, kClientWidth - 46, 19);
    CB_Read_Conf = named<QCheckBox>(TS_Options, "CB_Read_Conf");
    placeOnPage(CB_Read_Conf, 56, 165, kClientWidth - 66, 19);
    for (QCheckBox* box : {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf})
        box->setChecked(true);

    P_Button = named<QWidget>(this, "P_Button");
    place(P_Button, 0, kClientHeight - kButtonPanelHeight, kClientWidth, kButtonPanelHeight);
    // The first page: Cancel, Next; the options page: Back, Cancel, Update (placed by the page).
    Btn_Back = named<QPushButton>(P_Button, "Btn_Back");
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    Btn_Next = named<QPushButton>(P_Button, "Btn_Next");
    place(Btn_Next, 134, 6, 110, 28);
    Btn_Update = named<QPushButton>(P_Button, "Btn_Update");
    place(Btn_Update, 198, 6, 164, 28);
    P_Busy = new BusyIndicator(P_Button);
    // Starts at x = 366, just right of Btn_Update, which ends at 198 + 164 = 362.
    place(P_Busy, kClientWidth - 94, 4, 86, 32);
    // Otherwise a focused button would take over Enter; this way the default set by the page
    // functions holds.
    for (QPushButton* b : {Btn_Back, Btn_Cancel, Btn_Next, Btn_Update})
        b->setAutoDefault(false);
    // reject is virtual, so Cancel reaches UpdateDialog::reject and its busy check.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Back, &QPushButton::clicked, this, &UpdateDialog::showFirstPage);
}

void UpdateDialog::placeOnPage(QWidget* w, int left, int top, int width, int height)
{
    // The page begins below the title band, so its height comes off: a top of 165 becomes 96
    // within the page.
    place(w, left, top - kTitleHeight, width, height);
}

void UpdateDialog::applyTexts(const Texts& t)
{
    setWindowTitle(ctx_.msg(t.caption));
    L_SW_Desc->setText(ctx_.msg(t.description));
    L_Options->setText(ctx_.msg(t.options));
    // Both arrays and the four hint messages must keep the same order, since one index picks the
    // text, the box and the hint.
    const Msg boxTexts[] = {t.firmware, t.readFirmware, t.configuration, t.readConfiguration};
    QCheckBox* boxes[] = {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf};
    for (int i = 0; i < 4; ++i) {
        boxes[i]->setText(ctx_.msg(boxTexts[i]));
        boxes[i]->setToolTip(ctx_.msg(t.firmwareHint + i));
    }
    Btn_Back->setText(ctx_.msg(Msg::UpdateBack));
    Btn_Back->setToolTip(ctx_.msg(Msg::UpdateBackHint));
    Btn_Cancel->setText(ctx_.msg(t.cancel));
    Btn_Cancel->setToolTip(ctx_.msg(t.cancelHint));
    Btn_Next->setText(ctx_.msg(t.next));
    Btn_Next->setToolTip(ctx_.msg(t.nextHint));
    Btn_Update->setText(ctx_.msg(t.update));
    Btn_Update->setToolTip(ctx_.msg(t.updateHint));
}

UpdateActions UpdateDialog::actions() const
{
    // Passed by position: swapping two boxes here would silently swap the actions.
    return {CB_Firmware->isChecked(), CB_Read_Firm->isChecked(), CB_Conf->isChecked(), CB_Read_Conf->isChecked()};
}

void UpdateDialog::showFirstPage()
{
    TS_Options->hide();
    Btn_Back->hide();
    Btn_Update->hide();
    TS_First->show();
    // Both pages share this one Cancel button, so each page function moves and resizes it.
    place(Btn_Cancel, 16, 6, 110, 28);
    Btn_Cancel->show();
    Btn_Next->show();
    // Enter goes on to the options page.
    Btn_Next->setDefault(true);
}

void UpdateDialog::showOptionsPage()
{
    TS_First->hide();
    Btn_Next->hide();
    TS_Options->show();
    place(Btn_Back, 16, 6, 80, 28);
    Btn_Back->show();
    place(Btn_Cancel, 102, 6, 90, 28);
    Btn_Cancel->show();
    Btn_Update->show();
    // Enter starts the update.
    Btn_Update->setDefault(true);
}

void UpdateDialog::runBusy(const std::function<void()>& work)
{
    // A nested call returns without running its work, and the caller is not told.
    if (busy_)
        return;
    busy_ = true;
    QList<QPointer<QWidget>> disabled;
    for (QWidget* w : findChildren<QAbstractButton*>()) {
        // Only buttons enabled now are remembered, so one that was already disabled stays so
        // afterwards. The search covers the check boxes as well, and QPointer turns null if a
        // button is deleted during the work.
        if (w->isEnabled()) {
            w->setEnabled(false);
            disabled << w;
        }
    }
    P_Busy->start();
    // Restores the dialog however the work ends.
    struct Restore {
        UpdateDialog* dialog;
        QList<QPointer<QWidget>>& widgets;
        ~Restore()
        {
            dialog->P_Busy->stop();
            for (const QPointer<QWidget>& w : widgets)
                if (w)
                    w->setEnabled(true);
            dialog->busy_ = false;
        }
    } restore{this, disabled};
    // Runs in the calling thread; the bar and the time move only while the work lets events be
    // processed. restore is declared after disabled, so it is destroyed first and its reference to
    // the list is still valid.
    work();
}

void UpdateDialog::runUpdater(const UpdaterCommand& command)
{
    // Checked first, so that the user is not asked about the configuration when there is no
    // program to run.
    if (const Result<> present = updaterPresent(command, ctx_.messages); !present) {
        prompter_.error(this, present.error());
        return;
    }
    // A configuration without an enabled request makes a device that exchanges nothing.
    if (CB_Conf->isChecked() && !hasEnabledRequests(ctx_.configuration, ctx_.messages)
        && !prompter_.question(this, ctx_.msg(Msg::UpdateNoEnabledRequests)))
        return;
    // Capturing by reference is fine because runBusy finishes the work before it returns.
    // services_.launcher must be set by then.
    runBusy([&] { startUpdater(*services_.launcher, command); });
}

void UpdateDialog::reject()
{
    // No closing while an updater or a ping is waited for.
    if (busy_)
        return;
    QDialog::reject();
}

} // namespace marvex
