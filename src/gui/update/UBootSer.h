#pragma once
#include "gui/update/GuiUpdateDialog.h"

class QComboBox;
class QToolButton;

namespace marvex {

// The serial update: the steps to put the device into boot mode, the COM port, the actions,
// then the serial updater.
class TFBootSer : public UpdateDialog {
    Q_OBJECT
public:
    TFBootSer(AppContext& context, Prompter& prompter, QWidget* parent = nullptr,
              DeviceUpdateServices services = DeviceUpdateServices::forWindows());
    void Set_Lang() override;
    void update_ComPort();
    // The command the update button starts, from the current controls.
    UpdaterCommand updaterCommand() const;

private:
    QLabel* L_Steps1 = nullptr;
    QLabel* L_Steps2 = nullptr;
    QLabel* L_Steps3 = nullptr;
    QLabel* L_Steps4 = nullptr;
    QLabel* L_Steps5 = nullptr;
    QComboBox* CB_Com = nullptr;
    QToolButton* Btn_COM_List = nullptr;

public slots:
    void Btn_COM_ListClick();
    void Btn_NextClick();
    void Btn_UpdateClick();

protected:
    void FormShow() override;
};

} // namespace marvex
