#pragma once
// What the serial and the Ethernet update dialogs share: the title panel, two pages in the
// same area (the first page, then the options page with the four action boxes), the button
// panel (Cancel and Next on the first page; Back, Cancel and Update on the options page), and
// the busy indicator that runs while the updater or a ping is waited for. While
// busy, the dialog's buttons are disabled and the dialog cannot be closed, so no second
// update starts meanwhile.
#include "gui/common/MarvexDialog.h"
#include "core/update/CommandLines.h"
#include "core/update/DeviceUpdateServices.h"
#include "core/lang/MessageIds.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <initializer_list>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace marvex {

class Prompter;

struct AppContext;

// A busy bar with the elapsed time (minutes:seconds); hidden while idle.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent);
    void start();
    void stop();

private:
    QProgressBar* PB_Busy = nullptr;
    QLabel* L_Busy_Time = nullptr;

    void showElapsed();
    QElapsedTimer elapsed_;
    QTimer* tick_ = nullptr;
};

class UpdateDialog : public MarvexDialog {
    Q_OBJECT
public:
    // The entries of the texts the two dialogs share.
    struct Texts {
        Msg caption, description, options;
        Msg firmware, readFirmware, configuration, readConfiguration; // box texts
        Msg firmwareHint;                                             // the next three follow it
        Msg cancel, cancelHint, next, nextHint, update, updateHint;
    };

    bool isBusy() const { return busy_; }
    // The four boxes as update actions.
    UpdateActions actions() const;

protected:
    QWidget* TS_First = nullptr;   // the steps page (serial) or the address page (Ethernet)
    QWidget* TS_Options = nullptr; // the options page
    QLabel* L_Options = nullptr;
    QCheckBox* CB_Firmware = nullptr;
    QCheckBox* CB_Read_Firm = nullptr;
    QCheckBox* CB_Conf = nullptr;
    QCheckBox* CB_Read_Conf = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_Back = nullptr; // the options page back to the first
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Next = nullptr;
    QPushButton* Btn_Update = nullptr;
    BusyIndicator* P_Busy = nullptr;

public slots:
    void reject() override;

protected:
    UpdateDialog(AppContext& context, Prompter& prompter, DeviceUpdateServices services, const char* objectName,
                 QWidget* parent);
    void applyTexts(const Texts& texts);
    void showFirstPage();
    void showOptionsPage();
    // Runs work with the busy indicator shown and the buttons disabled.
    void runBusy(const std::function<void()>& work);
    // Starts the updater and waits for it, busy; a missing updater program is reported in an
    // error box instead and nothing is started.
    void runUpdater(const UpdaterCommand& command);
    void FormShow() override = 0;
    // Places a control of a page at its position in the dialog's client area.
    static void placeOnPage(QWidget* w, int left, int top, int width, int height);

    AppContext& ctx_;
    Prompter& prompter_;
    DeviceUpdateServices services_;

private:
    bool busy_ = false;
};

} // namespace marvex
