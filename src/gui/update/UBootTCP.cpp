/*
 * Lets the user enter a device's IPv4 address in four boxes, pings it, and then starts the
 * Ethernet updater for that address. Showing the dialog fills the boxes from the proposed
 * addresses and clears the ping state. The Next button opens the options page only while
 * Esegui_Ping is set, running the ping itself if it is not. Ping, Next and the updater command
 * each read the address from the boxes through typedAddress, so the boxes are the single source of
 * the address.
 */
#include "gui/update/UBootTCP.h"

#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/Prompter.h"
#include "core/update/DevicePing.h"
#include "core/update/UpdateProposal.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace marvex {

TFBootTCP::TFBootTCP(AppContext& context, Prompter& prompter, QWidget* parent, DeviceUpdateServices services)
    : UpdateDialog(context, prompter, std::move(services), "TFBootTCP", parent)
{
    L_IP_Address = named<QLabel>(TS_First, "L_IP_Address");
    placeOnPage(L_IP_Address, 16, 75, 420, 16);
    QLineEdit** boxes[] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    const int lefts[] = {35, 91, 147, 203};
    // The boxes sit 56 apart: 35, 91, 147, 203. Index 0 creates E_IP1, and each box starts at "0".
    // The Latin-1 name buffer lives only until the end of its statement.
    for (int i = 0; i < 4; ++i) {
        *boxes[i] =
            named<QLineEdit>(TS_First, QStringLiteral("E_IP%1").arg(i + 1).toLatin1().constData(), QStringLiteral("0"));
        placeOnPage(*boxes[i], lefts[i], 97, 41, 22);
        takeOctetDigitsOnly(*boxes[i]);
    }
    // E_IP1 to E_IP3 turn a typed "." into a jump to the next box.
    for (QLineEdit* box : {E_IP1, E_IP2, E_IP3})
        box->installEventFilter(this);
    // Numbering starts at Label2, hence i + 2. Each dot falls in the gap between two boxes: the
    // first box ends at 35 + 41 = 76, the second starts at 91, and the dot is at 83.
    QLabel** dots[] = {&Label2, &Label3, &Label4};
    const int dotLefts[] = {83, 139, 195};
    for (int i = 0; i < 3; ++i) {
        *dots[i] =
            named<QLabel>(TS_First, QStringLiteral("Label%1").arg(i + 2).toLatin1().constData(), QStringLiteral("."));
        placeOnPage(*dots[i], dotLefts[i], 105, 6, 14);
    }
    L_Ping = named<QLabel>(TS_First, "L_Ping");
    placeOnPage(L_Ping, 16, 136, 420, 16);
    Btn_Ping = named<QPushButton>(TS_First, "Btn_Ping");
    Btn_Ping->setAutoDefault(false);
    placeOnPage(Btn_Ping, 35, 155, 110, 28);
    LPing = named<QLabel>(TS_First, "LPing");
    placeOnPage(LPing, 151, 163, 290, 16);

    Btn_Last_Address = named<QPushButton>(TS_First, "Btn_Last_Address");
    Btn_Last_Address->setAutoDefault(false);
    placeOnPage(Btn_Last_Address, 256, 96, 190, 24);
    Btn_Last_Address->hide();

    connect(Btn_Ping, &QPushButton::clicked, this, &TFBootTCP::LbButton1Click);
    // The lambda reads lastAddress_ at the click, so FormShow can change it without reconnecting.
    connect(Btn_Last_Address, &QPushButton::clicked, this, [this] { showAddress(lastAddress_); });
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootTCP::LbButton2Click);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootTCP::LbButton4Click);
    // Must come after the widgets are created, because it dereferences them.
    Set_Lang();
}

void TFBootTCP::Set_Lang()
{
    applyTexts({Msg::EthernetUpdateCaption, Msg::EthernetUpdateCaption, Msg::EthernetUpdateOptions,
                Msg::EthernetUpdateFirmware, Msg::EthernetUpdateReadFirmware, Msg::EthernetUpdateConfiguration,
                Msg::EthernetUpdateReadConfiguration, Msg::EthernetUpdateFirmwareHint, Msg::EthernetUpdateCancel,
                Msg::EthernetUpdateCancelHint, Msg::EthernetUpdateNext, Msg::EthernetUpdateNextHint,
                Msg::EthernetUpdateExecute, Msg::EthernetUpdateExecuteHint});
    QLineEdit* boxes[] = {E_IP1, E_IP2, E_IP3, E_IP4};
    // Adding i to the first hint requires the four address hints to be consecutive in Msg.
    for (int i = 0; i < 4; ++i)
        boxes[i]->setToolTip(ctx_.msg(Msg::EthernetUpdateAddressHint1 + i));
    L_Ping->setText(ctx_.msg(Msg::EthernetUpdateCheckConnection));
    Btn_Ping->setText(ctx_.msg(Msg::EthernetUpdatePing));
    Btn_Ping->setToolTip(ctx_.msg(Msg::EthernetUpdatePingHint));
}

QString TFBootTCP::typedAddress() const
{
    return joinAddress(E_IP1->text(), E_IP2->text(), E_IP3->text(), E_IP4->text());
}

void TFBootTCP::FormShow()
{
    showFirstPage();
    LPing->clear();
    // The configuration's address first, the last one used as the second choice.
    const QStringList proposed = proposedUpdateAddresses(ctx_.configuration, ctx_.settings.ipaddress);
    if (!proposed.isEmpty())
        showAddress(proposed.first());
    // With two proposals the first fills the boxes and the second goes on the button; with fewer,
    // the empty string hides the button.
    lastAddress_ = proposed.size() > 1 ? proposed.at(1) : QString();
    Btn_Last_Address->setText(ctx_.msg(Msg::UpdateLastAddress).arg(lastAddress_));
    Btn_Last_Address->setVisible(!lastAddress_.isEmpty());
    L_IP_Address->setText(ctx_.msg(Msg::EthernetUpdateAddress) + QStringLiteral(" DE30418"));
    // Needed even after showAddress, which does not run without a proposal and resets nothing for
    // an address it rejects.
    Esegui_Ping = false;
}

void TFBootTCP::showAddress(const QString& address)
{
    QString ip1, ip2, ip3, ip4;
    // A rejected address leaves the boxes, the ping flag and the ping text as they were.
    if (!Valid_IP(address, ip1, ip2, ip3, ip4))
        return;
    E_IP1->setText(ip1);
    E_IP2->setText(ip2);
    E_IP3->setText(ip3);
    E_IP4->setText(ip4);
    // Another address is not the one pinged.
    Esegui_Ping = false;
    LPing->clear();
}

bool TFBootTCP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        // Any other watched object gives nullptr, and the key goes on to the base class.
        QWidget* next = watched == E_IP1 ? E_IP2 : watched == E_IP2 ? E_IP3 : watched == E_IP3 ? E_IP4 : nullptr;
        if (next) {
            moveFocusTo(next);
            return true; // the dot is swallowed
        }
    }
    return UpdateDialog::eventFilter(watched, event);
}

void TFBootTCP::LbButton1Click()
{
    if (isBusy())
        return;
    Esegui_Ping = false;
    const QString host = typedAddress();
    PingOutcome outcome;
    // The lambda fills outcome by reference and the next line reads it, so runBusy must finish the
    // ping before it returns.
    runBusy([&] { outcome = pingDevice(*services_.echo, *services_.clock, host); });
    Esegui_Ping = outcome.result == PingResult::Found;
    LPing->setStyleSheet(Esegui_Ping ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    LPing->setText(ctx_.msg(pingMessage(outcome.result)));
}

void TFBootTCP::LbButton2Click()
{
    // Next without a successful Ping tries the device first, so that "not found" is only said
    // of a device that was looked for.
    if (!Esegui_Ping)
        LbButton1Click();
    if (!Esegui_Ping) {
        prompter_.error(this, ctx_.msg(Msg::DeviceNotFoundInNetwork));
        return;
    }
    showOptionsPage();
    // Stored only once the ping check has passed; FormShow reads this setting as a proposal the
    // next time.
    ctx_.settings.ipaddress = typedAddress();
}

UpdaterCommand TFBootTCP::updaterCommand() const
{
    return ethernetUpdateCommand(updateFolders(ctx_.workspace, ctx_.configuration), typedAddress(), actions());
}

void TFBootTCP::LbButton4Click()
{
    runUpdater(updaterCommand());
}

} // namespace marvex
