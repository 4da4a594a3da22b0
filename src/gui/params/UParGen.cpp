/*
 * Shows the communication settings of the active configuration in three collapsible groups and
 * writes them back on OK. FormCreate builds the controls, connects the handlers, then lays the
 * controls out and labels them; FormShow later loads the file and passes it to fill, and entries
 * reads the controls back for checking and saving. RePosition_Objects_418 computes the positions
 * from the hardware choice and the three expanded flags, so both a new choice and a collapse end
 * there. Is_Change is set by the change handlers, cleared after loading, and decides whether
 * Cancel asks first.
 */
#include "gui/params/UParGen.h"

#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/Prompter.h"
#include "core/shell/KeptFiles.h"
#include "core/params/CommunicationSave.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenCheck.h"
#include "core/params/ParGenFile.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace marvex {

namespace {

// Wide enough for the longest translation of every label and drop-down entry.
constexpr int kClientWidth = 360;
constexpr int kGroupLeft = 8;
// 360 - 2 * 8 = 344, which leaves the same margin on both sides of a group.
constexpr int kGroupWidth = kClientWidth - 2 * kGroupLeft;
constexpr int kFirstGroupTop = 70;
constexpr int kGroupGap = 6;
constexpr int kCollapsedHeight = 26;
constexpr int kBottomMargin = 15;
constexpr int kEditHeight = 21;
constexpr int kValueLeft = 146;
// The tallest client area in one column. A 1366 x 768 screen less its task bar and the title
// bar leaves some 690 px, and larger system fonts stretch the groups: a taller dialog (the
// hardware with jumper with every group open) puts the PROFIBUS group beside the Modbus one.
constexpr int kMostOneColumnHeight = 640;
// Made up of 13 px above the buttons, their height of 28 and 13 px below them;
// RePosition_Objects_418 uses the same 13 and 28.
constexpr int kButtonsHeight = 54; // from the last group's bottom to the dialog's

// Octet edits in a row: four edits with a dot label between each two.
constexpr int kOctetLeft = 16;
// An edit and its dot take 36 + 10 = 46 px, so the edits start at 16, 62, 108 and 154 and the dots
// at 52, 98 and 144.
constexpr int kOctetWidth = 36;
constexpr int kDotWidth = 10;

// First free pixel row below a widget, one more than QRect::bottom() gives. The value is in the
// coordinates of the widget's parent, so only siblings can be stacked with it.
int bottomOf(const QWidget* w)
{
    return w->y() + w->height();
}

// The button takes no focus, so a click on it leaves the keyboard in the entry being edited and
// Tab never stops on it.
QToolButton* makeGroupButton(QGroupBox* group, const char* name, Qt::ArrowType arrow)
{
    auto* b = named<QToolButton>(group, name);
    b->setArrowType(arrow);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    place(b, kGroupWidth - 16, 10, 11, 11);
    return b;
}

} // namespace

TFParGen::TFParGen(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFParGen", parent)
    , ctx_(context)
    , prompter_(prompter)
{
    // Set_Lang is virtual and is reached from here during construction, so the version of this
    // class runs even if a derived class overrides it.
    FormCreate();
}

void TFParGen::FormCreate()
{
    setFont(QFont(QStringLiteral("Verdana"), 8));
    createHeading();
    createSelectDeviceGroup();
    createModbusTcpMasterGroup();
    createProfibusSlaveGroup();
    createButtons();
    // The handlers are live from here on, so the steps below already trigger them: filling the
    // device list in Set_Lang sets Is_Change. That does no harm as long as FormShow clears the
    // flag after loading.
    connectHandlers();

    // The groups appear with the first layout.
    for (QGroupBox* g : {GB_select_Device, GB_Modbus_TCP_Master, GB_PROFIBUS_Slave})
        g->hide();
    CB_Select_Device->setCurrentIndex(0);
    Collapse_Expand_Creation();
    setKeyboardOrder();
    // The device list is still empty, so its index is -1, which counts as the hardware with
    // jumper. When Set_Lang adds the entries, the index becomes 0 and On_Change repeats the
    // layout.
    Move_GroupBoxs();
    Set_Lang();
}

void TFParGen::createHeading()
{
    L_SW_Code = makeSwCodeLabel(this);
    place(L_SW_Code, 8, 4, kGroupWidth, 34);
    L_SW_Desc = makeSwDescLabel(this);
    place(L_SW_Desc, 8, 42, kGroupWidth, 20);
}

void TFParGen::createGroupButtons(QGroupBox* group, const char* prefix, QToolButton*& collapse, QToolButton*& expand)
{
    // The joined name is a temporary that lives until the end of this statement, so the pointer
    // from constData() is valid during the call but must not be kept.
    collapse = makeGroupButton(group, (QByteArray(prefix) + "_Collapse").constData(), Qt::UpArrow);
    expand = makeGroupButton(group, (QByteArray(prefix) + "_Expande").constData(), Qt::DownArrow);
}

void TFParGen::createSelectDeviceGroup()
{
    GB_select_Device = named<QGroupBox>(this, "GB_select_Device");
    CB_Select_Device = named<QComboBox>(GB_select_Device, "CB_Select_Device");
    place(CB_Select_Device, 16, 20, kGroupWidth - 32, 23);
    createGroupButtons(GB_select_Device, "Btn_Select_Device", Btn_Select_Device_Collapse, Btn_Select_Device_Expande);
}

// The edits and dots become children of GB_Modbus_TCP_Master, which therefore has to exist before
// the first call. Array index i goes with the object name ending in i + 1: edits[0] of the address
// row is E_Modbus_TCP_Master_IP1.
void TFParGen::createOctetRow(QLineEdit* (&edits)[4], QLabel* (&dots)[3], const char* editPrefix, const char* dotPrefix,
                              int top)
{
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = QByteArray(editPrefix) + QByteArray::number(i + 1);
        edits[i] = named<QLineEdit>(GB_Modbus_TCP_Master, name.constData());
        place(edits[i], kOctetLeft + i * (kOctetWidth + kDotWidth), top, kOctetWidth, kEditHeight);
        // Routes the key presses of this edit through eventFilter before the edit sees them; that
        // is how a full stop can jump to the next octet.
        edits[i]->installEventFilter(this);
        takeOctetDigitsOnly(edits[i]);
        // Four edits have three gaps, so no dot follows the last one.
        if (i < 3) {
            const QByteArray dotName = QByteArray(dotPrefix) + QByteArray::number(i + 1);
            dots[i] = named<QLabel>(GB_Modbus_TCP_Master, dotName.constData(), QStringLiteral("."));
            dots[i]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            // The label is 4 px shorter than the edit and its text is aligned to the bottom, which
            // puts the dot slightly above the edit's lower edge.
            place(dots[i], kOctetLeft + kOctetWidth + i * (kOctetWidth + kDotWidth), top, kDotWidth, kEditHeight - 4);
        }
    }
}

// Rows that only one hardware generation uses are placed by RePosition_Objects_418.
void TFParGen::createModbusTcpMasterGroup()
{
    GB_Modbus_TCP_Master = named<QGroupBox>(this, "GB_Modbus_TCP_Master");
    L_Modbus_TCP_Master_IP = named<QLabel>(GB_Modbus_TCP_Master, "L_Modbus_TCP_Master_IP");
    place(L_Modbus_TCP_Master_IP, 16, 20, kGroupWidth - 32, 13);
    createOctetRow(E_Modbus_TCP_Master_IP, L_Point_IP, "E_Modbus_TCP_Master_IP", "L_Point_IP_", 36);
    L_Modbus_TCP_Master_SM = named<QLabel>(GB_Modbus_TCP_Master, "L_Modbus_TCP_Master_SM");
    place(L_Modbus_TCP_Master_SM, 16, 66, kGroupWidth - 32, 13);
    createOctetRow(E_Modbus_TCP_Master_SM, L_Point_SM, "E_Modbus_TCP_Master_SM", "L_Point_SM_", 82);
    CB_Modbus_TCP_Master_EN_GAT = named<QCheckBox>(GB_Modbus_TCP_Master, "CB_Modbus_TCP_Master_EN_GAT");
    place(CB_Modbus_TCP_Master_EN_GAT, 16, 112, kGroupWidth - 32, 17);
    createOctetRow(E_Modbus_TCP_Master_GAT, L_Point_GAT, "E_Modbus_TCP_Master_GAT", "L_Point_GAT_", 132);

    // The controls from here on get no position yet, because their rows depend on the hardware
    // choice.
    L_Modbus_TCP_Master_Port = named<QLabel>(GB_Modbus_TCP_Master, "L_Modbus_TCP_Master_Port");
    E_Modbus_TCP_Master_Port = named<QLineEdit>(GB_Modbus_TCP_Master, "E_Modbus_TCP_Master_Port");
    CB_Modbus_TCP_Master_Dont_Disco_Socket =
        named<QCheckBox>(GB_Modbus_TCP_Master, "CB_Modbus_TCP_Master_Dont_Disco_Socket");
    L_Modbus_TCP_Master_TimeOut = named<QLabel>(GB_Modbus_TCP_Master, "L_Modbus_TCP_Master_TimeOut");
    E_Modbus_TCP_Master_TimeOut = named<QLineEdit>(GB_Modbus_TCP_Master, "E_Modbus_TCP_Master_TimeOut");
    CB_Modbus_TCP_Master_Write_Only_OnChange =
        named<QCheckBox>(GB_Modbus_TCP_Master, "CB_Modbus_TCP_Master_Write_Only_OnChange");
    L_Modbus_RTU_Master_Cyclic_Delay = named<QLabel>(GB_Modbus_TCP_Master, "L_Modbus_RTU_Master_Cyclic_Delay");
    E_Modbus_RTU_Master_Cyclic_Delay = named<QLineEdit>(GB_Modbus_TCP_Master, "E_Modbus_RTU_Master_Cyclic_Delay");
    createGroupButtons(GB_Modbus_TCP_Master, "Btn_Modbus_TCP_Master", Btn_Modbus_TCP_Master_Collapse,
                       Btn_Modbus_TCP_Master_Expande);
}

// The value control must already exist as a child of GB_PROFIBUS_Slave; only the label is created
// here. The label starts 3 px lower than the value to line up with its text, and is 126 px wide,
// so it ends at 142, just before the value column at 146.
void TFParGen::createValueRow(QLabel*& label, const char* labelName, QWidget* value, int top, int width)
{
    label = named<QLabel>(GB_PROFIBUS_Slave, labelName);
    place(label, 16, top + 3, kValueLeft - 20, 13);
    place(value, kValueLeft, top, width, kEditHeight);
}

void TFParGen::createProfibusSlaveGroup()
{
    GB_PROFIBUS_Slave = named<QGroupBox>(this, "GB_PROFIBUS_Slave");
    E_ID_DEV_PROFI_Slave = named<QLineEdit>(GB_PROFIBUS_Slave, "E_ID_DEV_PROFI_Slave");
    createValueRow(L_PROFIBUS_Slave_ID_Dev, "L_PROFIBUS_Slave_ID_Dev", E_ID_DEV_PROFI_Slave, 24, 60);
    CB_Baud_PROFI_Slave = named<QComboBox>(GB_PROFIBUS_Slave, "CB_Baud_PROFI_Slave");
    createValueRow(L_PROFIBUS_Slave_Baud, "L_PROFIBUS_Slave_Baud", CB_Baud_PROFI_Slave, 57, 180);
    E_B_IN_PROFI_Slave = named<QLineEdit>(GB_PROFIBUS_Slave, "E_B_IN_PROFI_Slave");
    createValueRow(L_PROFIBUS_Slave_NByteIn, "L_PROFIBUS_Slave_NByteIn", E_B_IN_PROFI_Slave, 90, 60);
    E_B_OUT_PROFI_Slave = named<QLineEdit>(GB_PROFIBUS_Slave, "E_B_OUT_PROFI_Slave");
    createValueRow(L_PROFIBUS_Slave_NByteOut, "L_PROFIBUS_Slave_NByteOut", E_B_OUT_PROFI_Slave, 123, 60);
    // The gateway detects the PROFIBUS baud rate by itself.
    CB_Baud_PROFI_Slave->addItem(QString());
    // The single entry stays blank until Set_Lang gives item 0 its text, so the item has to be
    // there before Set_Lang runs.
    CB_Baud_PROFI_Slave->setCurrentIndex(0);
    CB_Baud_PROFI_Slave->setEnabled(false);
    createGroupButtons(GB_PROFIBUS_Slave, "Btn_PROFIBUS_Slave", Btn_PROFIBUS_Slave_Collapse,
                       Btn_PROFIBUS_Slave_Expande);
}

void TFParGen::createButtons()
{
    Btn_OK = named<QPushButton>(this, "Btn_OK");
    Btn_Cancel = named<QPushButton>(this, "Btn_Cancel");
    // An auto-default button becomes the default while it has the focus. With this off for both,
    // OK keeps that role even when the focus is on Cancel.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    // Enter in any box presses OK, which checks the entries first.
    Btn_OK->setDefault(true);
}

void TFParGen::connectHandlers()
{
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
    // Each lambda carries its own button, because groupOf finds the group by comparing button
    // pointers.
    for (QToolButton* b : {Btn_Select_Device_Collapse, Btn_Modbus_TCP_Master_Collapse, Btn_PROFIBUS_Slave_Collapse})
        connect(b, &QToolButton::clicked, this, [this, b] { Btn_GB_Collapse(b); });
    for (QToolButton* b : {Btn_Select_Device_Expande, Btn_Modbus_TCP_Master_Expande, Btn_PROFIBUS_Slave_Expande})
        connect(b, &QToolButton::clicked, this, [this, b] { Btn_GB_Expande(b); });
    // Finds the edits that exist at this moment, so an edit created after connectHandlers would
    // not report its changes.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, [this, e] { On_Change(e); });
    for (QComboBox* c : {CB_Select_Device, CB_Baud_PROFI_Slave})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { On_Change(c); });
    for (QCheckBox* c : {CB_Modbus_TCP_Master_Dont_Disco_Socket, CB_Modbus_TCP_Master_Write_Only_OnChange})
        connect(c, &QCheckBox::toggled, this, &TFParGen::On_Click);
}

// Select Device, Modbus TCP Master, PROFIBUS Slave, OK, Cancel.
void TFParGen::setKeyboardOrder()
{
    QList<QWidget*> order{CB_Select_Device};
    for (QLineEdit* e : E_Modbus_TCP_Master_IP)
        order << e;
    for (QLineEdit* e : E_Modbus_TCP_Master_SM)
        order << e;
    order << CB_Modbus_TCP_Master_EN_GAT;
    for (QLineEdit* e : E_Modbus_TCP_Master_GAT)
        order << e;
    order << E_Modbus_TCP_Master_Port << CB_Modbus_TCP_Master_Dont_Disco_Socket << E_Modbus_TCP_Master_TimeOut
          << CB_Modbus_TCP_Master_Write_Only_OnChange << E_Modbus_RTU_Master_Cyclic_Delay << E_ID_DEV_PROFI_Slave
          << CB_Baud_PROFI_Slave << E_B_IN_PROFI_Slave << E_B_OUT_PROFI_Slave << Btn_OK << Btn_Cancel;
    // Each call links one pair, and the chain only comes out right when the pairs are set from
    // first to last. Controls hidden for the chosen hardware stay in the chain; Qt passes over
    // them while tabbing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Marks the three groups as expanded and shows the matching buttons. The two buttons of a group
// share one spot, so just one of them may be visible at a time; setExpanded keeps to this when it
// swaps them.
void TFParGen::Collapse_Expand_Creation()
{
    GB_Select_Device_Visible = true;
    GB_Modbus_TCP_Master_Visible = true;
    GB_PROFIBUS_Slave_Visible = true;
    for (QToolButton* b : {Btn_Select_Device_Collapse, Btn_Modbus_TCP_Master_Collapse, Btn_PROFIBUS_Slave_Collapse}) {
        b->move(280, 10);
        b->show();
    }
    for (QToolButton* b : {Btn_Select_Device_Expande, Btn_Modbus_TCP_Master_Expande, Btn_PROFIBUS_Slave_Expande}) {
        b->move(280, 10);
        b->hide();
    }
}

void TFParGen::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::ParGenCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::ParGenDescription));
    Btn_OK->setText(ctx_.msg(Msg::ParGenOk));
    Btn_OK->setToolTip(ctx_.msg(Msg::ParGenOkHint));
    Btn_Cancel->setText(ctx_.msg(Msg::ParGenCancel));
    Btn_Cancel->setToolTip(ctx_.msg(Msg::ParGenCancelHint));

    GB_select_Device->setTitle(ctx_.msg(Msg::ParGenSelectDevice));
    // Refilling the list puts the choice back on the first entry, so a stored hardware type has to
    // be set after Set_Lang, as fill does. The order of the entries is fixed too: index 0 is the
    // jumper and index 1 the DIP switch hardware in fill, entries and the layout.
    CB_Select_Device->clear();
    CB_Select_Device->addItems({ctx_.msg(Msg::ParGenDeviceWithJumper), ctx_.msg(Msg::ParGenDeviceWithDipSwitch)});
    CB_Select_Device->setCurrentIndex(0);
    CB_Select_Device->setToolTip(ctx_.msg(Msg::ParGenSelectDeviceHint));

    GB_Modbus_TCP_Master->setTitle(ctx_.msg(Msg::ParGenMasterGroup));
    L_Modbus_TCP_Master_IP->setText(ctx_.msg(Msg::ParGenMasterIp));
    L_Modbus_TCP_Master_SM->setText(ctx_.msg(Msg::ParGenMasterSubnet));
    CB_Modbus_TCP_Master_EN_GAT->setText(ctx_.msg(Msg::ParGenMasterGateway));
    CB_Modbus_TCP_Master_EN_GAT->setToolTip(ctx_.msg(Msg::ParGenMasterGatewayHint));
    // The hints are reached by adding i to the first one, so the four messages of each row must
    // stay consecutive in Msg, in octet order.
    for (int i = 0; i < 4; ++i) {
        E_Modbus_TCP_Master_IP[i]->setToolTip(ctx_.msg(Msg::ParGenMasterIpHint1 + i));
        E_Modbus_TCP_Master_SM[i]->setToolTip(ctx_.msg(Msg::ParGenMasterSubnetHint1 + i));
        E_Modbus_TCP_Master_GAT[i]->setToolTip(ctx_.msg(Msg::ParGenMasterGatewayHint1 + i));
    }
    L_Modbus_TCP_Master_Port->setText(ctx_.msg(Msg::ParGenMasterPort));
    E_Modbus_TCP_Master_Port->setToolTip(ctx_.msg(Msg::ParGenMasterPortHint));
    CB_Modbus_TCP_Master_Dont_Disco_Socket->setText(ctx_.msg(Msg::ParGenMasterKeepSocket));
    CB_Modbus_TCP_Master_Dont_Disco_Socket->setToolTip(ctx_.msg(Msg::ParGenMasterKeepSocketHint));
    L_Modbus_TCP_Master_TimeOut->setText(ctx_.msg(Msg::ParGenMasterTimeOut));
    E_Modbus_TCP_Master_TimeOut->setToolTip(ctx_.msg(Msg::ParGenMasterTimeOutHint));
    CB_Modbus_TCP_Master_Write_Only_OnChange->setText(ctx_.msg(Msg::ParGenMasterWriteOnChange));
    CB_Modbus_TCP_Master_Write_Only_OnChange->setToolTip(ctx_.msg(Msg::ParGenMasterWriteOnChangeHint));
    L_Modbus_RTU_Master_Cyclic_Delay->setText(ctx_.msg(Msg::ParGenMasterCyclicDelay));
    E_Modbus_RTU_Master_Cyclic_Delay->setToolTip(ctx_.msg(Msg::ParGenMasterCyclicDelayHint));

    GB_PROFIBUS_Slave->setTitle(ctx_.msg(Msg::ParGenProfibusGroup));
    L_PROFIBUS_Slave_ID_Dev->setText(ctx_.msg(Msg::ParGenProfibusId));
    E_ID_DEV_PROFI_Slave->setToolTip(ctx_.msg(Msg::ParGenProfibusIdHint));
    L_PROFIBUS_Slave_Baud->setText(ctx_.msg(Msg::ParGenProfibusBaud));
    CB_Baud_PROFI_Slave->setItemText(0, ctx_.msg(Msg::ParGenAutoBaudrate));
    CB_Baud_PROFI_Slave->setToolTip(ctx_.msg(Msg::ParGenProfibusBaudHint));
    L_PROFIBUS_Slave_NByteIn->setText(ctx_.msg(Msg::ParGenProfibusBytesIn));
    E_B_IN_PROFI_Slave->setToolTip(ctx_.msg(Msg::ParGenProfibusBytesInHint));
    L_PROFIBUS_Slave_NByteOut->setText(ctx_.msg(Msg::ParGenProfibusBytesOut));
    E_B_OUT_PROFI_Slave->setToolTip(ctx_.msg(Msg::ParGenProfibusBytesOutHint));

    for (QToolButton* b : {Btn_Select_Device_Collapse, Btn_Modbus_TCP_Master_Collapse, Btn_PROFIBUS_Slave_Collapse})
        b->setToolTip(ctx_.msg(Msg::ParGenCollapse));
    for (QToolButton* b : {Btn_Select_Device_Expande, Btn_Modbus_TCP_Master_Expande, Btn_PROFIBUS_Slave_Expande})
        b->setToolTip(ctx_.msg(Msg::ParGenExpand));
}

// FormActivate runs each time the window becomes active, not just when it is first shown; the
// event then continues to QDialog as usual.
bool TFParGen::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TFParGen::FormActivate()
{
    // The frame includes the title bar, so a negative top means the bar is partly off the screen
    // and hard to drag. move() positions the frame as well, so 0 brings the bar fully into view
    // and x stays as it was.
    if (frameGeometry().top() < 0)
        move(x(), 0);
}

void TFParGen::FormShow()
{
    const Result<ParGenFile> file = ParGenFile::load(ctx_.configuration.parGenPath());
    // An unreadable file shows the defaults; it is kept as ParGen.xml.bad when OK replaces it.
    fill(file ? GeneralParameters::fromFile(*file) : GeneralParameters::forUnreadableFile());
    if (!file) {
        const QString& reason = file.error();
        // The zero timer postpones the message until control is back in the event loop, so
        // FormShow finishes first. The lambda holds its own copy of the text, since file is gone
        // by then, and passing this as context drops the call if the dialog is destroyed before it
        // runs.
        QTimer::singleShot(0, this, [this, reason] { prompter_.error(this, reason); });
    }
    // fill has just fired the change handlers, so the flag is cleared after it; otherwise Cancel
    // would ask about changes the user never made.
    Is_Change = false;
    // Needed although On_Change also lays out: the combo box signals only a changed index, so
    // loading a file for the entry already selected would trigger nothing.
    Move_GroupBoxs();
}

void TFParGen::fill(const GeneralParameters& values)
{
    // A device type other than WithDipSwitch selects the jumper entry. The values that the chosen
    // hardware does not show are filled in below all the same, so they appear if the user
    // switches.
    CB_Select_Device->setCurrentIndex(values.Device_Type == Hardware::WithDipSwitch ? 1 : 0);
    for (int i = 0; i < 4; ++i) {
        E_Modbus_TCP_Master_IP[i]->setText(values.TCP_IP[i]);
        E_Modbus_TCP_Master_SM[i]->setText(values.TCP_SM[i]);
        E_Modbus_TCP_Master_GAT[i]->setText(values.TCP_GA[i]);
    }
    CB_Modbus_TCP_Master_EN_GAT->setChecked(values.TCP_EN_GAT);
    E_Modbus_TCP_Master_Port->setText(values.TCP_Port);
    CB_Modbus_TCP_Master_Dont_Disco_Socket->setChecked(values.TCP_Disconnect);
    E_Modbus_TCP_Master_TimeOut->setText(values.TCP_TimeOut);
    CB_Modbus_TCP_Master_Write_Only_OnChange->setChecked(values.TCP_Write_on_Data);
    E_Modbus_RTU_Master_Cyclic_Delay->setText(values.TCP_CyclicT);
    E_ID_DEV_PROFI_Slave->setText(values.Profi_ID);
    E_B_IN_PROFI_Slave->setText(values.Profi_NB_IN);
    E_B_OUT_PROFI_Slave->setText(values.Profi_NB_OUT);
}

// The inverse of fill: a setting added to one has to be added to the other, or it is lost between
// loading and saving. Hidden controls are read too, so gateway octets are returned even with the
// hardware with jumper chosen. The texts are passed on unchecked.
GeneralParameters TFParGen::entries() const
{
    GeneralParameters p;
    p.Device_Type = CB_Select_Device->currentIndex() == 1 ? Hardware::WithDipSwitch : Hardware::WithJumper;
    for (int i = 0; i < 4; ++i) {
        p.TCP_IP[i] = E_Modbus_TCP_Master_IP[i]->text();
        p.TCP_SM[i] = E_Modbus_TCP_Master_SM[i]->text();
        p.TCP_GA[i] = E_Modbus_TCP_Master_GAT[i]->text();
    }
    p.TCP_EN_GAT = CB_Modbus_TCP_Master_EN_GAT->isChecked();
    p.TCP_Port = E_Modbus_TCP_Master_Port->text();
    p.TCP_Disconnect = CB_Modbus_TCP_Master_Dont_Disco_Socket->isChecked();
    p.TCP_TimeOut = E_Modbus_TCP_Master_TimeOut->text();
    p.TCP_Write_on_Data = CB_Modbus_TCP_Master_Write_Only_OnChange->isChecked();
    p.TCP_CyclicT = E_Modbus_RTU_Master_Cyclic_Delay->text();
    p.Profi_ID = E_ID_DEV_PROFI_Slave->text();
    p.Profi_NB_IN = E_B_IN_PROFI_Slave->text();
    p.Profi_NB_OUT = E_B_OUT_PROFI_Slave->text();
    return p;
}

void TFParGen::Move_GroupBoxs()
{
    RePosition_Objects_418();
}

// Works from top to bottom, because each group is placed from the actual bottom of the one above
// it and each expanded height from the bottom of its last row. A row must therefore be placed
// before the height of its group is computed.
void TFParGen::RePosition_Objects_418()
{
    // Select Device
    GB_select_Device->show();
    // At the listed sizes the combo box ends at 20 + 23 = 43, so the open group is 58 px high and
    // ends at 128; the Modbus group then starts at 134. Collapsed, it is 26 px high.
    const int deviceHeight = GB_Select_Device_Visible ? bottomOf(CB_Select_Device) + kBottomMargin : kCollapsedHeight;
    place(GB_select_Device, kGroupLeft, kFirstGroupTop, kGroupWidth, deviceHeight);

    // Modbus TCP Master: the current hardware uses the default gateway; the hardware with
    // jumper uses the port and the socket and write options instead.
    const bool dipSwitch = CB_Select_Device->currentIndex() == 1;
    CB_Modbus_TCP_Master_EN_GAT->setVisible(dipSwitch);
    for (QLineEdit* e : E_Modbus_TCP_Master_GAT)
        e->setVisible(dipSwitch);
    for (QLabel* l : L_Point_GAT)
        l->setVisible(dipSwitch);
    // The casts give the list one element type; a label, an edit and a check box have different
    // pointer types, from which the list could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(L_Modbus_TCP_Master_Port), static_cast<QWidget*>(E_Modbus_TCP_Master_Port),
                       static_cast<QWidget*>(CB_Modbus_TCP_Master_Dont_Disco_Socket),
                       static_cast<QWidget*>(CB_Modbus_TCP_Master_Write_Only_OnChange)})
        w->setVisible(!dipSwitch);
    auto valueRow = [](QLabel* label, QLineEdit* edit, int labelTop, int editTop) {
        place(label, 16, labelTop, kValueLeft - 20, 13);
        place(edit, kValueLeft, editTop, 60, kEditHeight);
    };
    if (dipSwitch) {
        valueRow(L_Modbus_TCP_Master_TimeOut, E_Modbus_TCP_Master_TimeOut, 191, 188);
        valueRow(L_Modbus_RTU_Master_Cyclic_Delay, E_Modbus_RTU_Master_Cyclic_Delay, 225, 222);
    } else {
        // The port edit takes top 132, the row of the gateway octets on the other hardware, so the
        // two sets must never be visible together.
        valueRow(L_Modbus_TCP_Master_Port, E_Modbus_TCP_Master_Port, 135, 132);
        place(CB_Modbus_TCP_Master_Dont_Disco_Socket, 16, 169, kGroupWidth - 32, 17);
        valueRow(L_Modbus_TCP_Master_TimeOut, E_Modbus_TCP_Master_TimeOut, 203, 200);
        place(CB_Modbus_TCP_Master_Write_Only_OnChange, 16, 237, kGroupWidth - 32, 17);
        valueRow(L_Modbus_RTU_Master_Cyclic_Delay, E_Modbus_RTU_Master_Cyclic_Delay, 271, 268);
    }
    GB_Modbus_TCP_Master->show();
    // The cyclic delay is the lowest row in both arrangements, which makes it the measure of the
    // height: 222 + 21 + 15 = 258 with DIP switch, 268 + 21 + 15 = 304 with jumper. A row added
    // below it would be cut off.
    const int masterHeight =
        GB_Modbus_TCP_Master_Visible ? bottomOf(E_Modbus_RTU_Master_Cyclic_Delay) + kBottomMargin : kCollapsedHeight;
    place(GB_Modbus_TCP_Master, kGroupLeft, bottomOf(GB_select_Device) + kGroupGap, kGroupWidth, masterHeight);

    // PROFIBUS Slave: below the Modbus group, or beside it when one column would be too tall.
    GB_PROFIBUS_Slave->show();
    const int slaveHeight =
        GB_PROFIBUS_Slave_Visible ? bottomOf(E_B_OUT_PROFI_Slave) + kBottomMargin : kCollapsedHeight;
    const int below = bottomOf(GB_Modbus_TCP_Master) + kGroupGap;
    // With every group open and the listed sizes, the jumper hardware gives 444 + 159 + 54 = 657,
    // more than 640, so two columns are used; the DIP switch hardware gives 398 + 159 + 54 = 611
    // and stays in one. Collapsing the device group brings the jumper case down to 625, back to
    // one column.
    const bool twoColumns = below + slaveHeight + kButtonsHeight > kMostOneColumnHeight;
    place(GB_PROFIBUS_Slave, twoColumns ? kClientWidth : kGroupLeft, twoColumns ? GB_Modbus_TCP_Master->y() : below,
          kGroupWidth, slaveHeight);

    // Two columns come to 360 + 344 + 8 = 712 px, the last 8 being the right margin.
    const int width = twoColumns ? kClientWidth + kGroupWidth + kGroupLeft : kClientWidth;
    // Side by side, either group may be the lower one, for example when the Modbus group is
    // collapsed.
    const int bottom = std::max(bottomOf(GB_Modbus_TCP_Master), bottomOf(GB_PROFIBUS_Slave));
    // Both buttons are measured from the right edge: at width 360, OK covers 122 to 234 and Cancel
    // 240 to 352, which leaves a gap of 6 and a margin of 8.
    place(Btn_OK, width - 238, bottom + 13, 112, 28);
    place(Btn_Cancel, width - 120, bottom + 13, 112, 28);
    setFixedSize(width, bottom + kButtonsHeight);
}

// Either button of a group yields the same parts, including a pointer to the dialog's own flag, so
// a caller can change the state through it. An unknown sender yields empty parts, whose null group
// makes setExpanded do nothing.
TFParGen::GroupParts TFParGen::groupOf(QObject* button)
{
    if (button == Btn_Select_Device_Collapse || button == Btn_Select_Device_Expande)
        return {GB_select_Device,
                {CB_Select_Device},
                Btn_Select_Device_Collapse,
                Btn_Select_Device_Expande,
                &GB_Select_Device_Visible};
    if (button == Btn_Modbus_TCP_Master_Collapse || button == Btn_Modbus_TCP_Master_Expande)
        return {GB_Modbus_TCP_Master,
                {L_Modbus_TCP_Master_IP},
                Btn_Modbus_TCP_Master_Collapse,
                Btn_Modbus_TCP_Master_Expande,
                &GB_Modbus_TCP_Master_Visible};
    if (button == Btn_PROFIBUS_Slave_Collapse || button == Btn_PROFIBUS_Slave_Expande)
        return {GB_PROFIBUS_Slave,
                {L_PROFIBUS_Slave_ID_Dev, E_ID_DEV_PROFI_Slave},
                Btn_PROFIBUS_Slave_Collapse,
                Btn_PROFIBUS_Slave_Expande,
                &GB_PROFIBUS_Slave_Visible};
    return {};
}

// A collapsed group shows only its caption: its first row, which would reach into the
// caption's height, is hidden; the rows below are cut off by the group's height.
void TFParGen::setExpanded(const GroupParts& parts, bool expanded)
{
    if (!parts.group)
        return;
    // At the collapsed height of 26, the device combo box and the Modbus label at top 20 and the
    // PROFIBUS ID edit at top 24 would still show. The first octet edits at top 36 lie outside and
    // need no hiding.
    for (QWidget* w : parts.firstRow)
        w->setVisible(expanded);
    parts.collapse->setVisible(expanded);
    parts.expand->setVisible(!expanded);
    *parts.expanded = expanded;
    // The expanded height comes from the layout.
    if (!expanded)
        parts.group->resize(kGroupWidth, kCollapsedHeight);
    // Must come after the flag is written, since the layout takes the heights from it. It also
    // moves the groups below and may switch between one and two columns.
    Move_GroupBoxs();
}

void TFParGen::Btn_GB_Collapse(QObject* sender)
{
    setExpanded(groupOf(sender), false);
}

void TFParGen::Btn_GB_Expande(QObject* sender)
{
    setExpanded(groupOf(sender), true);
}

void TFParGen::On_Change(QObject* sender)
{
    Is_Change = true;
    // The hardware choice decides which rows exist, so it is the one change that needs a new
    // layout.
    if (sender == CB_Select_Device)
        Move_GroupBoxs();
}

void TFParGen::On_Click()
{
    Is_Change = true;
}

// Treats the rows as one chain of twelve: address 0 to 3, subnet mask 4 to 7, gateway 8 to 11. A
// stop in the last address octet (index 3) thus leads to the first mask octet (index 4). The last
// gateway octet and a sender outside the chain give null.
QLineEdit* TFParGen::nextOctet(QObject* sender) const
{
    const QLineEdit* chain[12];
    for (int i = 0; i < 4; ++i) {
        chain[i] = E_Modbus_TCP_Master_IP[i];
        chain[4 + i] = E_Modbus_TCP_Master_SM[i];
        chain[8 + i] = E_Modbus_TCP_Master_GAT[i];
    }
    for (int i = 0; i < 11; ++i) {
        if (chain[i] == sender)
            return const_cast<QLineEdit*>(chain[i + 1]);
    }
    return nullptr;
}

bool TFParGen::KeyPress(QObject* sender, QChar key)
{
    if (key != QLatin1Char('.'))
        return false;
    // The stop counts as consumed even when there is no next octet, so it is not entered in the
    // last edit either; moveFocusTo has to cope with null for that.
    moveFocusTo(nextOctet(sender));
    return true;
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as the arrows, give an empty string and go on to the edit
        // untouched. Returning true ends the handling of the key here, so the edit never receives
        // the stop.
        if (key->text().size() == 1 && KeyPress(watched, key->text().at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFParGen::escapePressed()
{
    // Escape leaves the dialog the way Cancel does, with the question when something changed.
    Btn_CancelClick();
}

bool TFParGen::Controllo_Dati()
{
    // The qualified name calls the free function of the check; without marvex:: the lookup would
    // stop at this member of the same name.
    const std::vector<ParGenFailure> failed = marvex::Controllo_Dati(entries());
    if (failed.empty())
        return true;
    // Only the first failure is reported, so several wrong entries come up one at a time on
    // repeated checks.
    prompter_.error(this, ctx_.msg(failed.front().message));
    focusEntry(entryControl(failed.front()));
    return false;
}

QWidget* TFParGen::entryControl(const ParGenFailure& failure) const
{
    // Keeps the index inside the four-element arrays whatever the failure carries: -1 becomes 0
    // and 7 becomes 3.
    const int octet = std::clamp(failure.octet, 0, 3);
    switch (failure.entry) {
    case ParGenEntry::MasterIp: return E_Modbus_TCP_Master_IP[octet];
    case ParGenEntry::MasterSubnet: return E_Modbus_TCP_Master_SM[octet];
    case ParGenEntry::MasterGateway: return E_Modbus_TCP_Master_GAT[octet];
    case ParGenEntry::MasterTimeOut: return E_Modbus_TCP_Master_TimeOut;
    case ParGenEntry::MasterCyclicDelay: return E_Modbus_RTU_Master_Cyclic_Delay;
    case ParGenEntry::ProfibusId: return E_ID_DEV_PROFI_Slave;
    case ParGenEntry::ProfibusBytesIn: return E_B_IN_PROFI_Slave;
    case ParGenEntry::ProfibusBytesOut: return E_B_OUT_PROFI_Slave;
    case ParGenEntry::MasterPort: return E_Modbus_TCP_Master_Port;
    case ParGenEntry::MasterKeepSocket: return CB_Modbus_TCP_Master_Dont_Disco_Socket;
    case ParGenEntry::MasterWriteOnChange: return CB_Modbus_TCP_Master_Write_Only_OnChange;
    // The baud rate box is disabled and cannot take the focus, so this case falls through to the
    // hardware choice.
    case ParGenEntry::ProfibusBaud: break;
    }
    return CB_Select_Device;
}

void TFParGen::focusEntry(QWidget* control)
{
    // Opens the group that contains the control, if it is collapsed. The three expand buttons
    // serve as keys for groupOf, so the parts are always filled here and parts.group needs no null
    // check.
    auto expandAround = [this](QWidget* w) {
        for (QToolButton* expand :
             {Btn_Select_Device_Expande, Btn_Modbus_TCP_Master_Expande, Btn_PROFIBUS_Slave_Expande}) {
            const GroupParts parts = groupOf(expand);
            if (parts.group->isAncestorOf(w) && !*parts.expanded)
                setExpanded(parts, true);
        }
    };
    // Has to come before the isHidden() test: a collapsed group hides its first row, so the
    // PROFIBUS ID edit would otherwise be taken for a control that the hardware does not use.
    expandAround(control);
    if (control->isHidden()) {
        control = CB_Select_Device;
        // The device group may be collapsed as well, and its combo box is then hidden, so it is
        // opened before the focus goes there.
        expandAround(control);
    }
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

void TFParGen::Btn_OKClick()
{
    // The entries go to saveCommunication as typed, and a failure keeps the dialog open with them
    // intact so the user can correct and retry.
    const QString path = ctx_.configuration.parGenPath();
    const Expected<QString, CommunicationNotSaved> saved = saveCommunication(entries(), path, ctx_.messages);
    if (!saved) {
        prompter_.error(this, saved.error().text);
        // The list of failed entries may be empty, in which case no control is to blame and the
        // focus stays where it is.
        if (!saved.error().failed.empty())
            focusEntry(entryControl(saved.error().failed.front()));
        return;
    }
    // A non-empty result names a kept file, which the user is told about before the dialog closes.
    if (!saved->isEmpty())
        prompter_.information(this, keptFileNote(path, *saved, ctx_.messages));
    accept();
}

void TFParGen::Btn_CancelClick()
{
    // The question appears only when Is_Change is set; declining it returns to the dialog with the
    // entries untouched.
    if (Is_Change && !prompter_.question(this, ctx_.msg(Msg::ExitWithoutSaving)))
        return;
    reject();
}

} // namespace marvex
