/*
 * Lets the user pick a COM port on the first page and the actions on the second, then starts the
 * serial updater through the base class. FormShow refills the port list and returns to the first
 * page, Btn_NextClick opens the options only with a port selected, and Btn_UpdateClick builds the
 * command from the controls as they stand at that moment.
 */
#include "gui/update/UBootSer.h"

#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/Prompter.h"

#include <QComboBox>
#include <QStyle>
#include <QToolButton>

namespace marvex {

TFBootSer::TFBootSer(AppContext& context, Prompter& prompter, QWidget* parent, DeviceUpdateServices services)
    : UpdateDialog(context, prompter, std::move(services), "TFBootSer", parent)
{
    L_Steps1 = named<QLabel>(TS_First, "L_Steps1");
    placeOnPage(L_Steps1, 16, 75, 420, 16);
    // Holds the addresses of the member pointers so that the loop can assign them: i = 0 creates
    // L_Steps2 at y = 93. L_Steps5 is created separately because it sits below the port row.
    QLabel** steps[] = {&L_Steps2, &L_Steps3, &L_Steps4};
    const int tops[] = {93, 112, 131};
    for (int i = 0; i < 3; ++i) {
        *steps[i] = named<QLabel>(TS_First, QStringLiteral("L_Steps%1").arg(i + 2).toLatin1().constData());
        placeOnPage(*steps[i], 36, tops[i], 400, 16);
    }
    CB_Com = named<QComboBox>(TS_First, "CB_Com");
    CB_Com->setEditable(false);
    placeOnPage(CB_Com, 54, 151, 145, 22);
    Btn_COM_List = named<QToolButton>(TS_First, "Btn_COM_List");
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    placeOnPage(Btn_COM_List, 209, 148, 28, 28);
    L_Steps5 = named<QLabel>(TS_First, "L_Steps5");
    placeOnPage(L_Steps5, 36, 176, 400, 16);

    connect(Btn_COM_List, &QToolButton::clicked, this, &TFBootSer::Btn_COM_ListClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootSer::Btn_NextClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootSer::Btn_UpdateClick);
    // Must follow the creation of the controls, since it writes to each label, the combo box and
    // the tool button.
    Set_Lang();
}

void TFBootSer::Set_Lang()
{
    // The entries fill Texts by position. Only the first box hint is passed; applyTexts derives
    // the other three.
    applyTexts({Msg::SerialUpdateCaption, Msg::SerialUpdateDescription, Msg::SerialUpdateOptions,
                Msg::SerialUpdateFirmware, Msg::SerialUpdateReadFirmware, Msg::SerialUpdateConfiguration,
                Msg::SerialUpdateReadConfiguration, Msg::SerialUpdateFirmwareHint, Msg::SerialUpdateCancel,
                Msg::SerialUpdateCancelHint, Msg::SerialUpdateNext, Msg::SerialUpdateNextHint, Msg::SerialUpdateExecute,
                Msg::SerialUpdateExecuteHint});
    L_Steps1->setText(ctx_.msg(Msg::SerialUpdateSteps));
    QLabel* steps[] = {L_Steps2, L_Steps3, L_Steps4, L_Steps5};
    // The four step ids must be consecutive: i = 3 gives L_Steps5 the id three after
    // SerialUpdateStep1.
    for (int i = 0; i < 4; ++i)
        steps[i]->setText(ctx_.msg(Msg::SerialUpdateStep1 + i));
    CB_Com->setToolTip(ctx_.msg(Msg::SerialUpdatePortHint));
    Btn_COM_List->setToolTip(ctx_.msg(Msg::SerialUpdateRefreshPorts));
}

void TFBootSer::update_ComPort()
{
    CB_Com->clear();
    for (int n : services_.enumPorts())
        CB_Com->addItem(QStringLiteral("COM%1").arg(n));
    // Each refill selects the first port again, whatever was chosen before. With no ports, -1
    // leaves the current text empty, which is what Btn_NextClick tests.
    CB_Com->setCurrentIndex(CB_Com->count() > 0 ? 0 : -1);
}

void TFBootSer::FormShow()
{
    update_ComPort();
    showFirstPage();
}

void TFBootSer::Btn_COM_ListClick()
{
    update_ComPort();
}

void TFBootSer::Btn_NextClick()
{
    if (CB_Com->currentText().isEmpty()) {
        prompter_.error(this, ctx_.msg(Msg::SerialUpdateNoPort));
        return;
    }
    showOptionsPage();
}

UpdaterCommand TFBootSer::updaterCommand() const
{
    return serialUpdateCommand(updateFolders(ctx_.workspace, ctx_.configuration), CB_Com->currentText(), actions());
}

void TFBootSer::Btn_UpdateClick()
{
    runUpdater(updaterCommand());
}

} // namespace marvex
