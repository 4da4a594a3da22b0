#pragma once
// The simulator window: runs the active configuration's device image against the Modbus TCP
// slaves (the engine of src/core/simulate), with the request table, the two PROFIBUS areas as
// hex grids and the error log. The tables are refreshed from the engine a few times a second,
// never once per answer, so that the window stays responsive with every request at its
// shortest poll time.
//
// Closing the window (Escape, the close box, the end of the session) asks first when it would
// lose something: a run with the write requests on (not declined), lines of the error log not
// saved since the last Save Log, or bytes typed into the output area. A typed byte is one that
// differs from what the window put there itself: zero at each opening, the slaves' values where
// the read-back before the first write filled them in. The answers: close (stopping the run),
// save the log first (only when it holds unsaved lines; a cancelled or failed save stays), or
// stay.
#include "core/simulate/Simulator.h"
#include "gui/common/MarvexDialog.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace marvex {

class Prompter;

struct AppContext;
class ByteOrderFinderPanel;
class SimRequestModel;

class TFSimulator : public MarvexDialog {
    Q_OBJECT
public:
    explicit TFSimulator(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFSimulator() override;

    void Set_Lang() override;
    // Builds the image of the active configuration; shows the builder's error and returns
    // false when it does not build.
    bool Load_Configuration();
    void Btn_StartClick();
    void Btn_StopClick();

    // The engine while it runs (for the window's tests); nullptr when stopped.
    const Simulator* simulator() const { return simulator_.get(); }

    // Where Save Log writes: a file name chosen by the user, empty when cancelled.
    using LogFileChooser = std::function<QString(QWidget* parent, const QString& caption)>;
    void setLogFileChooser(LogFileChooser chooser) { chooseLogFile_ = std::move(chooser); }
    void Btn_Save_LogClick();

    // Asks first when closing would lose something (see above).
    void reject() override;

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void FormCreate();
    void createRunControls(QVBoxLayout& outer);
    void createSubstitutionTable(QVBoxLayout& outer);
    void createRequestTable(QVBoxLayout& outer);
    void createAreaGrids(QVBoxLayout& outer);
    void createErrorLog(QVBoxLayout& outer);
    void refresh();
    void fillGrids();
    void showRunning();
    // The verdict of the run that ended, under the run controls; none hides the line.
    void showVerdict(const QString& verdict);
    void outputEdited(int row, int column);
    // With writes allowed: the slaves' values were read into the output area; asks whether the
    // writes go out now.
    void writeTargetsRead();
    // The substitutions of the table; the first refused one gets an error box and the keyboard.
    std::optional<std::vector<SlaveSubstitution>> substitutions();
    // Saves the log through the chooser; false when cancelled or not written (the error shown).
    bool saveLog();
    // Whether the window may close: nothing would be lost, or the user said so.
    bool mayClose();

    QPushButton* Btn_Start = nullptr;
    QPushButton* Btn_Stop = nullptr;
    QCheckBox* CB_Allow_Writes = nullptr;
    QLabel* L_Verdict = nullptr;
    QGroupBox* GB_Substitutions = nullptr;
    QTableWidget* G_Substitutions = nullptr;
    QPushButton* Btn_Add_Substitution = nullptr;
    QPushButton* Btn_Remove_Substitution = nullptr;
    QTableView* G_Requests = nullptr;
    QLabel* L_Input = nullptr;
    QTableWidget* G_Input = nullptr;
    QLabel* L_Output = nullptr;
    QTableWidget* G_Output = nullptr;
    QTabWidget* TW_Areas = nullptr;          // the output area and the finder
    ByteOrderFinderPanel* finder_ = nullptr; // reads the bytes selected in the input area
    QLabel* L_Errors = nullptr;
    QPlainTextEdit* M_Errors = nullptr;
    QPushButton* Btn_Save_Log = nullptr;
    QTimer* Timer_Refresh = nullptr;

    AppContext& ctx_;
    Prompter& prompter_;
    std::optional<SimSetup> setup_;
    QByteArray output_;              // the output area as the user left it, kept between runs
    QByteArray placed_;              // the output area as the window filled it; a byte that differs was typed
    bool logUnsaved_ = false;        // the log holds lines logged since it was last saved
    bool asking_ = false;            // the question before closing is up
    bool confirmationWaits_ = false; // the write targets were read while that question was up
    std::unique_ptr<Simulator> simulator_;
    SimRequestModel* model_ = nullptr;
    bool filling_ = false;
    LogFileChooser chooseLogFile_;
    std::vector<std::vector<int>> inputUsers_; // the requests that use each byte of the input area
};

} // namespace marvex
