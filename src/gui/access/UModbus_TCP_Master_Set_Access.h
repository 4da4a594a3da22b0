#pragma once
#include "gui/common/MarvexDialog.h"
#include "core/access/RequestListEdits.h"
#include "core/access/RequestProblems.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/tables/AreaMap.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

#include <functional>
#include <optional>
#include <vector>

namespace marvex {

class Prompter;

struct AppContext;
class AreaMapView;
class RequestTableModel;
class RequestTextDelegate;
class TFPlcVariables;
class TFSignals;
class TFScanSlave;
class TFPlanRequests;

// Set Access: the read list and the write list of the Modbus TCP master, one grid each.
// Every showing reloads ParGen.xml and sdo.xml; OK validates both lists and writes sdo.xml.
class TFModbus_TCP_Master_Set_Access : public MarvexDialog {
    Q_OBJECT
public:
    TFModbus_TCP_Master_Set_Access(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFModbus_TCP_Master_Set_Access() override;

    void Set_Lang() override;
    // Validates both lists, first for characters sdo.xml cannot hold, then by the row checks;
    // shows the error box of the first failed check, makes its cell current and gives false.
    bool Controllo_dati();
    // Prepares the grids and loads the files; runs each time the dialog is shown.
    void FormShow() override;

    // Asks for the file of an export (save is true) or an import; an empty text cancels. The
    // window's own asks with the file dialogs; tests answer with a file of their own.
    using CsvFileChooser = std::function<QString(QWidget* parent, bool save, const QString& caption)>;
    void setCsvFileChooser(CsvFileChooser chooser) { chooseCsvFile_ = std::move(chooser); }

    // The cells of the row last copied (tests put in a row of another size).
    QStringList& copiedRow() { return copiedRow_; }
    // The parameters held since the last showing (params_).
    const AccessParameters& accessParameters() const { return params_; }

private:
    // What the lists take from ParGen.xml, read at each showing and passed on whole.
    AccessParameters params_;
    QStringList Hint_ModbusTCP_Master_Read;
    QStringList Hint_ModbusTCP_Master_Write;
    bool Do_Copy_In_Read = false;
    bool Do_Copy_In_Write = false;
    // The row last copied: kept for the whole run, as the dialog is (a row copied before the
    // dialog was closed is pasted after it opens again only once copied again, by the flags).
    QStringList copiedRow_;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TS_Modbus_Read = nullptr;
    QWidget* TS_Modbus_Write = nullptr;
    QTableView* ACG_Modbus_Read = nullptr;
    QTableView* ACG_Modbus_Write = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_Import = nullptr;
    QPushButton* Btn_PlcVariables = nullptr;
    QPushButton* Btn_Signals = nullptr;
    QPushButton* Btn_ScanSlave = nullptr;
    QPushButton* Btn_Plan = nullptr;
    // Scan Slave, on the slaves of the lists as shown; its ranges become rows of the read list.
    TFScanSlave* scanWindow_ = nullptr;
    TFPlanRequests* planWindow_ = nullptr;
    // PLC Variables, opened on the lists as shown.
    TFPlcVariables* plcVariables_ = nullptr;
    // Signals, placed on the lists as shown.
    TFSignals* signalsWindow_ = nullptr;
    // The map of each area under its grid, with its summary line.
    AreaMapView* Map_Read = nullptr;
    AreaMapView* Map_Write = nullptr;
    QLabel* L_MapSummary_Read = nullptr;
    QLabel* L_MapSummary_Write = nullptr;
    // The map's overlapping pairs and rows past the area's end, named.
    QListWidget* LB_Conflicts_Read = nullptr;
    QListWidget* LB_Conflicts_Write = nullptr;
    // Every failing check of both lists, one a line, as OK would report them; a click shows
    // the cell.
    QListWidget* LB_Problems = nullptr;
    // The find bar over the shown list (Ctrl+F), hidden until asked for.
    QWidget* P_Find = nullptr;
    QLabel* L_Find = nullptr;
    QLineEdit* E_Find = nullptr;
    QPushButton* Btn_FindNext = nullptr;
    QPushButton* Btn_FindPrevious = nullptr;
    QLabel* L_FindResult = nullptr;
    // The grids' context menu and keys: Fill Down (Ctrl+D), Fill Series (Ctrl+Shift+D), Find.
    QAction* Act_FillDown = nullptr;
    QAction* Act_FillSeries = nullptr;
    QAction* Act_Find = nullptr;

    // The request lists shown in the grids, with their history.
    RequestListEdits edits_;
    RequestTable& readTable = edits_.table(SdoList::Read);
    RequestTable& writeTable = edits_.table(SdoList::Write);
    RequestTableModel* readModel = nullptr;
    RequestTableModel* writeModel = nullptr;
    AreaMap readMap{SdoList::Read};
    AreaMap writeMap{SdoList::Write};
    RequestProblems readProblems;
    RequestProblems writeProblems;

public slots:
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // Export and import of the list of the tab shown, as a CSV file.
    void Btn_ExportClick();
    void Btn_ImportClick();
    // Checks both lists as OK does, then opens PLC Variables on them.
    void Btn_PlcVariablesClick();
    // Opens Signals on the lists as shown (it places nothing while they fail their checks).
    void Btn_SignalsClick();
    // Opens Scan Slave on the slaves of both lists.
    void Btn_ScanSlaveClick();
    void Btn_PlanClick();
    // Enter in a grid (Jump_Field_On_Enter); true when the key was consumed.
    bool ACG_Modbus_KeyPress(QTableView* grid, int key);
    // The heading hint of a grid column.
    QString ACG_Modbus_GridHint(QTableView* grid, int row, int column) const;
    void ACG_Modbus_DblClickCell(QTableView* grid, int row, int column);

    // Cancel, Escape and the close box: asks before dropping edits.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QTableView* makeGrid(QWidget* tab, const char* name, RequestTableModel* model);
    // The map and summary line under a grid, redrawn at every change of its table.
    void makeMap(QWidget* tab, SdoList list);
    // Rebuilds the map of a list from its table and the area sizes in use.
    void refreshMap(SdoList list);
    // The grid of the tab that is shown and its current row (1-based; 0 when none).
    QTableView* shownGrid() const;
    int currentRow(QTableView* grid) const;
    // Shows the list's tab and makes the cell of the row and field current, scrolled into view,
    // with the keyboard in the grid.
    void showCell(SdoList list, int row, RequestField field);
    // OK with rows holding data that a save leaves out (the row that ends a list, when it
    // holds data of its own, and those below it): asks, list by list, whether to save without
    // them. False (and the first row without an address shown) when the user says No.
    bool confirmRowsLeftOut();
    // The signals of the configuration (signals.xml) on the lists as they stand: false, after
    // the error box, when one would be torn (its registers held only in part).
    bool signalsStayWhole();
    // OK after a load that stopped part-way: keep the file as sdo.xml.bad (or the next free
    // numbered name) first, if the user agrees. False when OK must not write.
    bool keepIncompleteFile();
    // Runs an edit of the grid's list as one step of the history.
    void undoable(QTableView* grid, const std::function<void()>& action);
    // Ctrl+Z: the list before its last edit (cell, Delete Row, Insert Row, Paste, import, the
    // grid's own Paste and Delete) comes back. Ctrl+Y and Ctrl+Shift+Z: the edit that Ctrl+Z
    // took back is made again.
    void undo();
    void redo();
    // Shows the list that the history gave back, on its tab.
    void showFromHistory(std::optional<SdoList> list);
    // The grid's Ctrl+C, Ctrl+V and Delete on the selected cells (RequestListEdits): copied
    // as tab-separated lines, pasted from the current cell on, emptied.
    void copyCells(QTableView* grid);
    void pasteCells(QTableView* grid);
    void clearCells(QTableView* grid);
    // Ctrl+X: the block copied, then emptied.
    void cutCells(QTableView* grid);
    // Fill Down and Fill Series on the block of the shown grid.
    void fillCells(FillKind kind);
    // A press on the row numbers selects whole rows (from the anchor row on with Shift, or
    // dragged); true when the event was taken.
    bool rowNumberMouse(QTableView* grid, QEvent* event);
    // The find bar: shown with the keyboard in it; the next or previous cell holding its text.
    void makeFindBar(QVBoxLayout* layout);
    void showFindBar();
    void findCell(bool forward);
    // The problems list under the tabs: made once; filled from the problems of both lists.
    void makeProblems(QVBoxLayout* layout);
    void refreshProblems();
    RequestProblems& problemsOf(SdoList list) { return list == SdoList::Read ? readProblems : writeProblems; }

    AppContext& ctx_;
    Prompter& prompter_;
    QStringList positionsIn_;
    QStringList positionsOut_;
    CsvFileChooser chooseCsvFile_;
    int rowAnchor_ = 0;        // the row a press on the row numbers started at
    bool loadStopped_ = false; // sdo.xml could not be read when the window opened, or only part-way
};

} // namespace marvex
