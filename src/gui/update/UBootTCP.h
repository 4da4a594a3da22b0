#pragma once
#include "gui/update/GuiUpdateDialog.h"

class QLineEdit;

namespace marvex {

// The Ethernet update: the device's address, a ping that must find it, the actions, then the
// Ethernet updater.
class TFBootTCP : public UpdateDialog {
    Q_OBJECT
public:
    TFBootTCP(AppContext& context, QWidget* parent = nullptr,
              DeviceUpdateServices services = DeviceUpdateServices::forWindows());
    void Set_Lang();
    // The four boxes joined with "." as typed.
    QString typedAddress() const;
    // The command the update button starts, from the current controls.
    UpdaterCommand updaterCommand() const;

    // True when the latest ping since the dialog was shown found the device.
    bool Esegui_Ping = false;

    QLabel* L_IP_Address;
    QLineEdit* E_IP1;
    QLineEdit* E_IP2;
    QLineEdit* E_IP3;
    QLineEdit* E_IP4;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* L_Ping;
    QPushButton* Btn_Ping;
    QLabel* LPing;

public slots:
    void LbButton1Click(); // Btn_Ping
    void LbButton2Click(); // Btn_Next
    void LbButton4Click(); // Btn_Update

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace marvex
