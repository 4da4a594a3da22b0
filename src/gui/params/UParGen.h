#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace marvex {

class Prompter;

struct AppContext;
struct GeneralParameters;
struct ParGenFailure;

// Set Communication: edits the communication settings of the active configuration and
// writes its ParGen.xml once every entry is valid.
class TFParGen : public MarvexDialog {
    Q_OBJECT
public:
    TFParGen(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // True when every entry is valid; otherwise shows the first failure in an error box.
    bool Controllo_Dati();
    void Set_Lang() override;
    void Collapse_Expand_Creation();
    void Move_GroupBoxs();
    void RePosition_Objects_418();

    // The entries as the file would take them.
    GeneralParameters entries() const;

private:
    bool GB_Select_Device_Visible = true;
    bool GB_PROFIBUS_Slave_Visible = true;
    bool GB_Modbus_TCP_Master_Visible = true;
    bool Is_Change = false;

    QGroupBox* GB_select_Device = nullptr;
    QComboBox* CB_Select_Device = nullptr;
    QToolButton* Btn_Select_Device_Collapse = nullptr;
    QToolButton* Btn_Select_Device_Expande = nullptr;

    QGroupBox* GB_Modbus_TCP_Master = nullptr;
    QLabel* L_Modbus_TCP_Master_IP = nullptr;
    QLineEdit* E_Modbus_TCP_Master_IP[4]{}; // E_Modbus_TCP_Master_IP1 .. IP4
    QLabel* L_Modbus_TCP_Master_SM = nullptr;
    QLineEdit* E_Modbus_TCP_Master_SM[4]{}; // E_Modbus_TCP_Master_SM1 .. SM4
    QCheckBox* CB_Modbus_TCP_Master_EN_GAT = nullptr;
    QLineEdit* E_Modbus_TCP_Master_GAT[4]{}; // E_Modbus_TCP_Master_GAT1 .. GAT4
    QLabel* L_Point_IP[3]{};
    QLabel* L_Point_SM[3]{};
    QLabel* L_Point_GAT[3]{};
    QLabel* L_Modbus_TCP_Master_Port = nullptr;
    QLineEdit* E_Modbus_TCP_Master_Port = nullptr;
    QCheckBox* CB_Modbus_TCP_Master_Dont_Disco_Socket = nullptr;
    QLabel* L_Modbus_TCP_Master_TimeOut = nullptr;
    QLineEdit* E_Modbus_TCP_Master_TimeOut = nullptr;
    QCheckBox* CB_Modbus_TCP_Master_Write_Only_OnChange = nullptr;
    QLabel* L_Modbus_RTU_Master_Cyclic_Delay = nullptr;
    QLineEdit* E_Modbus_RTU_Master_Cyclic_Delay = nullptr;
    QToolButton* Btn_Modbus_TCP_Master_Collapse = nullptr;
    QToolButton* Btn_Modbus_TCP_Master_Expande = nullptr;

    QGroupBox* GB_PROFIBUS_Slave = nullptr;
    QLabel* L_PROFIBUS_Slave_ID_Dev = nullptr;
    QLineEdit* E_ID_DEV_PROFI_Slave = nullptr;
    QLabel* L_PROFIBUS_Slave_Baud = nullptr;
    QComboBox* CB_Baud_PROFI_Slave = nullptr;
    QLabel* L_PROFIBUS_Slave_NByteIn = nullptr;
    QLineEdit* E_B_IN_PROFI_Slave = nullptr;
    QLabel* L_PROFIBUS_Slave_NByteOut = nullptr;
    QLineEdit* E_B_OUT_PROFI_Slave = nullptr;
    QToolButton* Btn_PROFIBUS_Slave_Collapse = nullptr;
    QToolButton* Btn_PROFIBUS_Slave_Expande = nullptr;

    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public slots:
    void Btn_OKClick();
    void Btn_CancelClick();
    void Btn_GB_Collapse(QObject* sender);
    void Btn_GB_Expande(QObject* sender);
    void On_Change(QObject* sender);
    void On_Click();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void escapePressed() override;
    void FormCreate();
    void FormShow() override;
    void FormActivate();
    // A full stop in an octet edit moves on to the next octet edit and is discarded.
    // Returns true when the key was consumed.
    bool KeyPress(QObject* sender, QChar key);

private:
    // The steps of FormCreate, in their order.
    void createHeading();
    void createSelectDeviceGroup();
    void createModbusTcpMasterGroup();
    void createProfibusSlaveGroup();
    void createButtons();
    void connectHandlers();
    void setKeyboardOrder();
    // The collapse and expand buttons of a group, named PREFIX_Collapse and PREFIX_Expande.
    void createGroupButtons(QGroupBox* group, const char* prefix, QToolButton*& collapse, QToolButton*& expand);
    // Four octet edits of the Modbus TCP Master group, named EDITPREFIX1..4, with the dot
    // labels DOTPREFIX1..3 between them.
    void createOctetRow(QLineEdit* (&edits)[4], QLabel* (&dots)[3], const char* editPrefix, const char* dotPrefix,
                        int top);
    // A label of the PROFIBUS Slave group with its value control on the same row.
    void createValueRow(QLabel*& label, const char* labelName, QWidget* value, int top, int width);

    // The controls that collapsing and expanding a group touch.
    struct GroupParts {
        QGroupBox* group = nullptr;
        QList<QWidget*> firstRow;
        QToolButton* collapse = nullptr;
        QToolButton* expand = nullptr;
        bool* expanded = nullptr;
    };
    GroupParts groupOf(QObject* button);
    void setExpanded(const GroupParts& parts, bool expanded);
    void fill(const GeneralParameters& values);
    QLineEdit* nextOctet(QObject* sender) const;
    // The control of the entry a check reads.
    QWidget* entryControl(const ParGenFailure& failure) const;
    // Gives the keyboard to a control, its text selected, after expanding its group. A control
    // that the chosen hardware does not show (a gateway ticked before the hardware with
    // jumper was chosen) is reached through the hardware choice, which gets the keyboard.
    void focusEntry(QWidget* control);

    AppContext& ctx_;
    Prompter& prompter_;
};

} // namespace marvex
