#pragma once
#include "gui/update/GuiUpdateDialog.h"

class QLineEdit;

namespace marvex {

// The Ethernet update: the device's address, a ping that must find it, the actions, then the
// Ethernet updater.
class TFBootTCP : public UpdateDialog {
    Q_OBJECT
public:
    TFBootTCP(AppContext& context, Prompter& prompter, QWidget* parent = nullptr,
              DeviceUpdateServices services = DeviceUpdateServices::forWindows());
    void Set_Lang() override;
    // The four boxes joined with "." as typed.
    QString typedAddress() const;
    // The command the update button starts, from the current controls.
    UpdaterCommand updaterCommand() const;

private:
    // True when the latest ping since the dialog was shown found the device.
    bool Esegui_Ping = false;

    QLabel* L_IP_Address = nullptr;
    QLineEdit* E_IP1 = nullptr;
    QLineEdit* E_IP2 = nullptr;
    QLineEdit* E_IP3 = nullptr;
    QLineEdit* E_IP4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* L_Ping = nullptr;
    QPushButton* Btn_Ping = nullptr;
    QLabel* LPing = nullptr;
    // The second proposal (the last address used), one click away; hidden without one.
    QPushButton* Btn_Last_Address = nullptr;
    QString lastAddress_;

    void showAddress(const QString& address);

public slots:
    void LbButton1Click(); // Btn_Ping
    void LbButton2Click(); // Btn_Next
    void LbButton4Click(); // Btn_Update

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace marvex
