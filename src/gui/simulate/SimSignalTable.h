#pragma once
// The signals of the simulator window: a table of the configuration's signals with their
// engineering values as the run decodes them (SimSignals), and the recording of them to CSV
// (SimRecorder). A write signal's value cell takes a typed engineering value: it goes into the
// output area, a refusal is shown with its reason and changes nothing. A configuration without
// signals shows none of this.
#include "core/simulate/SimSignals.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

namespace marvex {

struct AppContext;
class Prompter;
class SimRecorder;

class SimSignalTable : public QWidget {
    Q_OBJECT
public:
    SimSignalTable(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~SimSignalTable() override;

    // The signals of a configuration, placed on its setup; none hides the widget.
    void setPlaced(std::vector<SimSignal> placed);
    // The engine whose areas the table shows from now on (a recording of the one before ends);
    // nullptr lets go of it.
    void setSimulator(Simulator* simulator);
    // Called with the bytes a typed value put into the output area.
    void setWritten(std::function<void(int position, const QByteArray& bytes)> written)
    {
        written_ = std::move(written);
    }
    // Shows the values as they stand; a recording ends with the run.
    void refresh();
    void setLang();

    // The signals of the run (for the window's tests); nullptr without an engine.
    const SimSignals* values() const { return values_.get(); }

    // Where Record writes: a file name chosen by the user, empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void Btn_RecordClick();

private:
    void valueEdited(int row, int column);
    void fillRows();
    void recordEnded(const QString& text);
    void showRecording();

    QLabel* L_Signals = nullptr;
    QPushButton* Btn_Record = nullptr;
    QLabel* L_Record_State = nullptr;
    QTableWidget* G_Signals = nullptr;

    AppContext& ctx_;
    Prompter& prompter_;
    std::vector<SimSignal> placed_;
    Simulator* simulator_ = nullptr;
    std::unique_ptr<SimSignals> values_;
    std::unique_ptr<SimRecorder> recorder_;
    std::function<void(int, const QByteArray&)> written_;
    FileChooser chooseFile_;
    bool filling_ = false;
};

} // namespace marvex
