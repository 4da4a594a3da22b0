#pragma once
// Signals, opened from Set Access: the signal list of the configuration (signals.xml), one row
// a signal, its fields edited as texts, with where each lies on the request lists Set Access
// shows and whether a request carries it. OK saves the list when every signal reads and none
// is torn or named twice; Cancel drops the edits, asking first.
#include "gui/common/MarvexDialog.h"
#include "core/access/Configuration.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/signals/SignalCsv.h"
#include "core/signals/SignalListEdits.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace marvex {

class Prompter;
struct AppContext;
class SignalGridModel;
class TFSignalColumns;
class TFTemplateApply;
class TFTemplateSave;

class TFSignals : public MarvexDialog {
    Q_OBJECT
public:
    TFSignals(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFSignals() override;

    // The request lists the signals are placed on, as Set Access shows them; runs before each
    // showing. Lists that fail their checks place nothing, and the window says so.
    void setLists(const RequestTable& read, const RequestTable& write, const AccessParameters& params);

    void Set_Lang() override;

    // Asks for the file of an export (save is true) or an import; an empty text cancels. The
    // window's own asks with the file dialogs; tests answer with a file of their own.
    using CsvFileChooser = std::function<QString(QWidget* parent, bool save, const QString& caption)>;
    void setCsvFileChooser(CsvFileChooser chooser) { chooseCsvFile_ = std::move(chooser); }

    // A change of the list loaded at the next showing, applied then as one edit (Undo takes it
    // back): the new list, or the reason it cannot be made (shown, nothing changed).
    using LoadedChange = std::function<Expected<SignalList, QString>(const SignalList&)>;
    void changeOnShow(LoadedChange change) { changeOnShow_ = std::move(change); }

public slots:
    void Btn_OKClick();
    void Btn_AddRowClick();
    void Btn_DeleteRowClick();
    void Btn_ImportClick();
    void Btn_ExportClick();
    void Btn_SaveTemplateClick();
    void Btn_ApplyTemplateClick();
    // Cancel, Escape and the close box: asks before dropping edits.
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // Reads every row again (after any edit) and shows what it found: the cells, the warnings.
    void refresh();
    // The rows changed in number or order: the grid shows them anew, keeping the current cell.
    void rowsReset();
    // The block of the selected cells, or the current cell; nothing when neither.
    std::optional<CellBlock> selectedBlock() const;
    void copyCells();
    void pasteCells();
    void clearCells();
    void undo();
    void redo();
    void sortByColumn(int column);
    // Replaces the rows by the signals of the file read through the mapping, as one edit; shows
    // the refusal instead when the file does not read. True when the rows were replaced.
    bool importCsv(const QString& path, const QByteArray& bytes, const SignalColumnMapping& mapping);
    // The signals of the rows when every one reads; else shows the refusal under the heading.
    std::optional<SignalList> rowSignals(Msg heading);
    // The signal of the current row; nullopt when the row reads none.
    std::optional<Signal> currentSignal() const;

    AppContext& ctx_;
    Prompter& prompter_;
    CsvFileChooser chooseCsvFile_;

    SignalListEdits edits_;
    std::vector<SignalRowRead> reads_;
    // The requests of the lists of Set Access, when they pass their checks.
    std::optional<Configuration> placedOn_;
    // signals.xml could not be read at the showing: OK does not write over it.
    QString loadFailure_;
    LoadedChange changeOnShow_;
    int sortColumn_ = -1;
    bool sortAscending_ = true;

    SignalGridModel* model_ = nullptr;
    QLabel* L_NotPlaced = nullptr;
    QTableView* G_Signals = nullptr;
    QLabel* L_Warnings = nullptr;
    QListWidget* LB_Warnings = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_AddRow = nullptr;
    QPushButton* Btn_DeleteRow = nullptr;
    QPushButton* Btn_Import = nullptr;
    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_SaveTemplate = nullptr;
    QPushButton* Btn_ApplyTemplate = nullptr;
    TFSignalColumns* columnsStep_ = nullptr;
    TFTemplateSave* saveStep_ = nullptr;
    TFTemplateApply* applyStep_ = nullptr;
};

} // namespace marvex
