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
//
// The window is a column of panes one above the other, their sizes the user's (kept in the
// program settings and restored at the next opening): the substitutions, the requests, the
// areas (the input area beside the output area) and the log. Another panel takes a pane of
// its own with one line, for instance in FormCreate:
//   S_Panes->insertWidget(2, panel); // between the requests and the areas
//   S_Areas->addWidget(panel);       // beside the areas
// (panes() and areaPanes() give the two splitters to code outside the window).
#include "core/simulate/Simulator.h"
#include "gui/common/MarvexDialog.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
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
class SimTimingPanel;
class SignalTrend;
class SimSignalTable;
class SimLogView;
class CompletingDelegate;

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

    // The trend of signals (Trend...), kept from the window's opening; it is fed the signal values.
    SignalTrend* trendWindow() const { return trend_; }

    // The engine while it runs (for the window's tests); nullptr when stopped.
    const Simulator* simulator() const { return simulator_.get(); }

    // Where Save Log writes: a file name chosen by the user, empty when cancelled.
    using LogFileChooser = std::function<QString(QWidget* parent, const QString& caption)>;
    void setLogFileChooser(LogFileChooser chooser) { chooseLogFile_ = std::move(chooser); }
    void Btn_Save_LogClick();

    // Asks first when closing would lose something (see above).
    void reject() override;

    // The column of panes, and the row of the areas beside each other.
    QSplitter* panes() const { return S_Panes; }
    QSplitter* areaPanes() const { return S_Areas; }

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void FormCreate();
    void createRunControls(QVBoxLayout& outer);
    void createSubstitutionTable();
    void createRequestTable();
    void createAreaGrids();
    void createErrorLog();
    // The splitters' sizes as the user left them, while they have as many panes as then.
    void restorePanes();
    void keepPanes();
    // Widths that show the texts of each column whole in the language in use; a text that is
    // still cut (an error, a long Mnemonic) is whole in its tooltip.
    void sizeColumns();
    void addSubstitution();
    void removeSubstitution();
    void logged(const SimLogEntry& entry);
    // Shows the byte of the output area, with the bits of its bit requests.
    void showOutputByte(int index);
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
    QSplitter* S_Panes = nullptr;
    QSplitter* S_Areas = nullptr;
    QGroupBox* GB_Substitutions = nullptr;
    QTableWidget* G_Substitutions = nullptr;
    QPushButton* Btn_Add_Substitution = nullptr;
    QPushButton* Btn_Remove_Substitution = nullptr;
    QTableView* G_Requests = nullptr;
    SimTimingPanel* P_Timing = nullptr; // under the request table
    QLabel* L_Input = nullptr;
    QTableWidget* G_Input = nullptr;
    QLabel* L_Output = nullptr;
    QTableWidget* G_Output = nullptr;
    QTabWidget* TW_Areas = nullptr;          // the output area and the finder
    ByteOrderFinderPanel* finder_ = nullptr; // reads the bytes selected in the input area
    QLabel* L_Errors = nullptr;
    SimLogView* M_Errors = nullptr;
    QPushButton* Btn_Save_Log = nullptr;
    QTimer* Timer_Refresh = nullptr;
    QPushButton* Btn_Trend = nullptr;
    SignalTrend* trend_ = nullptr;
    SimSignalTable* W_Signals = nullptr;       // beside the areas; hidden without signals
    CompletingDelegate* slaveCells_ = nullptr; // the substituted slave's cells offer the configuration's slaves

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
