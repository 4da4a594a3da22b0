#include "gui/update/UBootSer.h"

#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/Prompter.h"

#include <QComboBox>
#include <QStyle>
#include <QToolButton>

namespace marvex {

TFBootSer::TFBootSer(AppContext& context, QWidget* parent, DeviceUpdateServices services)
    : UpdateDialog(context, std::move(services), "TFBootSer", parent)
{
    L_Steps1 = named<QLabel>(TS_First, "L_Steps1");
    placeOnPage(L_Steps1, 16, 75, 320, 16);
    QLabel** steps[] = {&L_Steps2, &L_Steps3, &L_Steps4};
    const int tops[] = {93, 112, 131};
    for (int i = 0; i < 3; ++i) {
        *steps[i] = named<QLabel>(TS_First, QStringLiteral("L_Steps%1").arg(i + 2).toLatin1().constData());
        placeOnPage(*steps[i], 36, tops[i], 300, 16);
    }
    CB_Com = named<QComboBox>(TS_First, "CB_Com");
    CB_Com->setEditable(false);
    placeOnPage(CB_Com, 54, 151, 145, 22);
    Btn_COM_List = named<QToolButton>(TS_First, "Btn_COM_List");
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    placeOnPage(Btn_COM_List, 209, 148, 28, 28);
    L_Steps5 = named<QLabel>(TS_First, "L_Steps5");
    placeOnPage(L_Steps5, 36, 176, 300, 16);

    connect(Btn_COM_List, &QToolButton::clicked, this, &TFBootSer::Btn_COM_ListClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootSer::Btn_NextClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootSer::Btn_UpdateClick);
    Set_Lang();
}

void TFBootSer::Set_Lang()
{
    applyTexts({73, 74, 81, 82, 83, 84, 85, 336, 86, 334, 87, 335, 88, 340});
    L_Steps1->setText(ctx_.msg(75));
    L_Steps2->setText(ctx_.msg(76));
    L_Steps3->setText(ctx_.msg(77));
    L_Steps4->setText(ctx_.msg(78));
    L_Steps5->setText(ctx_.msg(79));
    CB_Com->setToolTip(ctx_.msg(333));
    Btn_COM_List->setToolTip(ctx_.msg(80));
}

void TFBootSer::update_ComPort()
{
    CB_Com->clear();
    for (int n : services_.enumPorts())
        CB_Com->addItem(QStringLiteral("COM%1").arg(n));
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
        ctx_.prompter->error(this, ctx_.msg(89));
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
    const UpdaterCommand command = updaterCommand();
    runBusy([&] { startUpdater(*services_.launcher, command); });
}

} // namespace marvex
