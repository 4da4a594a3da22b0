/*
 * Builds and runs the window that edits the read and write request lists of sdo.xml. FormCreate
 * makes the widgets once, and FormShow then loads the parameters and both tables and resets both
 * models. Block edits, row operations, imports, plans and undo steps change the tables through
 * edits_, after which the model of the changed list announces the change. Those model signals
 * recheck the rows, refill the problem list and rebuild the area map, so code that changes a table
 * must let its model say so. Rows are counted from 1 in the tables and from 0 in the models. OK
 * runs the checks and questions in order and writes the file last.
 */
#include "gui/access/UModbus_TCP_Master_Set_Access.h"

#include "gui/access/GuiAreaMap.h"
#include "gui/access/GuiRequestGrid.h"
#include "core/access/ModbusFunctions.h"
#include "core/access/RequestRules.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"
#include "gui/access/UComon.h"
#include "gui/access/UPlcVariables.h"
#include "gui/access/UPlanRequests.h"
#include "gui/signals/USignals.h"
#include "core/plan/ShownListsPlan.h"
#include "gui/scan/UScanSlave.h"
#include "core/scan/ScanForms.h"
#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Prompter.h"
#include "foundation/Files.h"
#include "foundation/XmlDocument.h"
#include "core/shell/KeptFiles.h"
#include "core/tables/AreaMapText.h"
#include "core/tables/RequestCsv.h"
#include "core/signals/SignalFile.h"

#include <algorithm>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QShortcut>
#include "gui/common/FileDialogs.h"

#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The drop-down list of Position offers at most this many entries, so that an area size
// edited by hand into a huge number cannot exhaust the memory.
constexpr int kMaxPositionEntries = 65536;

// The texts "0" up to count - 1, for the drop-down lists: a count of 8 gives "0" to "7", and an
// area of 244 bytes gives "0" to "243". A zero or negative count gives an empty list, and a count
// above kMaxPositionEntries is cut to it.
QStringList numberTexts(int count)
{
    QStringList texts;
    count = std::min(count, kMaxPositionEntries);
    // A negative count passes the min above unchanged, so it is raised to 0 here before it is used
    // as a size.
    texts.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        texts << QString::number(i);
    return texts;
}

// Column widths of a grid, by field.
int columnWidth(RequestField field)
{
    switch (field) {
    case R_Enable: return 46;
    case R_IP: return 104;
    case R_Port: return 48;
    case R_Slave_ID: return 52;
    case R_Type: return 110;
    case R_Address_Mod: return 58;
    case R_NPoint: return 52;
    case R_PollTime: return 60;
    case R_OnChange: return 68;
    case R_MaxError: return 62;
    case R_Address_Profi: return 60;
    case R_Bit: return 56;
    case R_Swap: return 40;
    // A field without a case of its own still gets a usable width.
    default: return 120;
    }
}

// The grid's columns as wide as their headings need in the language in use: a column only
// grows, and never becomes narrower than its design width. Hidden columns are fitted when
// they are shown.
void fitColumnsToHeadings(QTableView* grid)
{
    // Column 0, the row number, is left out: makeGrid fixes its width. For the others the widest
    // of three values wins: with a design width of 48 and a heading that needs 61 the column
    // becomes 61, and one already 90 wide stays at 90.
    const RequestTable& table = requestModel(grid)->table();
    const QHeaderView* header = grid->horizontalHeader();
    for (int c = 1; c <= table.fieldCount(); ++c)
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(
                c, std::max({grid->columnWidth(c), columnWidth(table.columnField(c)), header->sectionSizeHint(c)}));
    // The Type cell's drop-down shows its longest entry whole, beside its arrow.
    QComboBox probe;
    // The probe is never shown; it exists to be measured. It needs the grid's font and the list's
    // own entries before its size hint is asked, or the width would belong to another text.
    probe.setFont(grid->font());
    probe.addItems(requestTypeTexts(table.list()));
    const int type = table.fieldColumn(R_Type);
    // (The editor covers the cell less its grid line.)
    grid->setColumnWidth(type, std::max(grid->columnWidth(type), probe.sizeHint().width() + 1));
}

// A list under the grid as high as its lines, up to four (more scroll), and shown only when it
// has any: the grid keeps the rest of the room.
void fitListToLines(QListWidget* list)
{
    // Each line is taken to be as high as the first, which is asked for only when there is one.
    // Two lines of 16 pixels with a frame of 1 give 2 * 16 + 2 * 1 + 2 = 36 pixels.
    constexpr int kMostLines = 4;
    const int lines = std::min(list->count(), kMostLines);
    if (lines > 0)
        list->setFixedHeight(lines * list->sizeHintForRow(0) + 2 * list->frameWidth() + 2);
    list->setVisible(lines > 0);
}

} // namespace

TFModbus_TCP_Master_Set_Access::TFModbus_TCP_Master_Set_Access(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFModbus_TCP_Master_Set_Access", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
{
    // Runs after ctx_ and prompter_ are set, because FormCreate hands both to the child windows
    // and reads texts through ctx_.
    FormCreate();
}

TFModbus_TCP_Master_Set_Access::~TFModbus_TCP_Master_Set_Access() = default;

// Builds the window without loading any list; FormShow does that. The order matters: the models
// come before the grids that show them, each grid before the map placed under it, and all widgets
// before Set_Lang, which writes to them.
void TFModbus_TCP_Master_Set_Access::FormCreate()
{
    resize(1000, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    addTitleBand(616, 66);
    P_Title->setFixedHeight(66);
    layout->addWidget(P_Title);

    readModel = new RequestTableModel(readTable, this);
    writeModel = new RequestTableModel(writeTable, this);
    PageControl1 = named<QTabWidget>(this, "PageControl1");
    // The tab pages start without a parent; addTab below gives them to the tab widget, which then
    // owns them.
    TS_Modbus_Read = named<QWidget>(nullptr, "TS_Modbus_Read");
    TS_Modbus_Write = named<QWidget>(nullptr, "TS_Modbus_Write");
    PageControl1->addTab(TS_Modbus_Read, QString());
    PageControl1->addTab(TS_Modbus_Write, QString());
    ACG_Modbus_Read = makeGrid(TS_Modbus_Read, "ACG_Modbus_Read", readModel);
    ACG_Modbus_Write = makeGrid(TS_Modbus_Write, "ACG_Modbus_Write", writeModel);
    // Comes after both makeGrid calls: makeMap adds its widgets to the layout that makeGrid put on
    // the tab and connects to the model's signals.
    makeMap(TS_Modbus_Read, SdoList::Read);
    makeMap(TS_Modbus_Write, SdoList::Write);
    layout->addWidget(PageControl1, 1);
    makeFindBar(layout);
    makeProblems(layout);

    P_Button = named<QWidget>(this, "P_Button");
    P_Button->setFixedHeight(40);
    Btn_OK = named<QPushButton>(P_Button, "Btn_OK");
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    Btn_DelRow = named<QPushButton>(P_Button, "Btn_DelRow");
    Btn_InsRow = named<QPushButton>(P_Button, "Btn_InsRow");
    Btn_CopyRow = named<QPushButton>(P_Button, "Btn_CopyRow");
    Btn_PasteRow = named<QPushButton>(P_Button, "Btn_PasteRow");
    Btn_Export = named<QPushButton>(P_Button, "Btn_Export");
    Btn_Import = named<QPushButton>(P_Button, "Btn_Import");
    Btn_PlcVariables = named<QPushButton>(P_Button, "Btn_PlcVariables");
    Btn_Signals = named<QPushButton>(P_Button, "Btn_Signals");
    Btn_ScanSlave = named<QPushButton>(P_Button, "Btn_ScanSlave");
    Btn_Plan = named<QPushButton>(P_Button, "Btn_Plan");
    for (QPushButton* b : {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_Export,
                           Btn_Import, Btn_PlcVariables, Btn_Signals, Btn_ScanSlave, Btn_Plan}) {
        // Enter belongs to the grids; no button is pressed by it.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    layout->addWidget(P_Button);

    connect(Btn_OK, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this,
            &TFModbus_TCP_Master_Set_Access::undo);
    // Both keys on every system, whatever the desktop's own redo key.
    auto* redo = new QShortcut(this);
    // Replaces the single key a shortcut normally carries with two, so either one triggers redo.
    redo->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redo, &QShortcut::activated, this, &TFModbus_TCP_Master_Set_Access::redo);
    Act_FillDown = named<QAction>(this, "Act_FillDown");
    Act_FillDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(Act_FillDown, &QAction::triggered, this, [this] { fillCells(FillKind::Down); });
    Act_FillSeries = named<QAction>(this, "Act_FillSeries");
    Act_FillSeries->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    connect(Act_FillSeries, &QAction::triggered, this, [this] { fillCells(FillKind::Series); });
    Act_Find = named<QAction>(this, "Act_Find");
    Act_Find->setShortcut(QKeySequence::Find);
    connect(Act_Find, &QAction::triggered, this, &TFModbus_TCP_Master_Set_Access::showFindBar);
    // Each action is added in two places. On the window its shortcut works wherever the focus is
    // within it; on the grids it becomes an entry of the context menu, which makeGrid sets to list
    // the grid's own actions. It stays one action, so its text is set once in Set_Lang.
    for (QAction* action : {Act_FillDown, Act_FillSeries, Act_Find}) {
        addAction(action);
        for (QTableView* grid : {ACG_Modbus_Read, ACG_Modbus_Write})
            grid->addAction(action);
    }
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_PasteRowClick);
    connect(Btn_Export, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_ExportClick);
    connect(Btn_Import, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_ImportClick);
    connect(Btn_PlcVariables, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_PlcVariablesClick);
    connect(Btn_Signals, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_SignalsClick);
    // The child windows are made once and kept, with this window as their parent. Each button's
    // handler gives its window the current data just before exec.
    plcVariables_ = new TFPlcVariables(ctx_, prompter_, this);
    signalsWindow_ = new TFSignals(ctx_, prompter_, this);
    connect(Btn_ScanSlave, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_ScanSlaveClick);
    connect(Btn_Plan, &QPushButton::clicked, this, &TFModbus_TCP_Master_Set_Access::Btn_PlanClick);
    planWindow_ = new TFPlanRequests(ctx_, this);
    scanWindow_ = new TFScanSlave(ctx_, prompter_, this);
    // Adds the ranges a scan found to the read list. The new table is built beside the present
    // one, so an error leaves the list as it was. The table is replaced, through edits_, only when
    // at least one row was added; the message with the count, and with what was left out if
    // anything was, comes in both cases.
    scanWindow_->addRows = [this](const ScanResult& result) {
        Expected<ScanRows, QString> rows = readListWithScanRanges(readTable, result, params_, ctx_.messages);
        if (!rows) {
            prompter_.error(scanWindow_, rows.error());
            return;
        }
        const int added = rows->added;
        const QString leftOut = rows->leftOut;
        if (added > 0) {
            edits_.replace(std::move(rows->table));
            readModel->tableReset();
        }
        prompter_.information(scanWindow_, ctx_.msg(Msg::ScanWinRowsAdded).arg(added)
                                               + (leftOut.isEmpty() ? QString() : QLatin1Char('\n') + leftOut));
    };
    // The change is handed over first and the signals window opened after it, through the same
    // handler as the button, so the window also gets the current lists. The function holds its own
    // copy of the result, because it may run after this call's argument is gone.
    scanWindow_->addSignals = [this](const ScanResult& result) {
        signalsWindow_->changeOnShow([this, result](const SignalList& signalList) -> Expected<SignalList, QString> {
            return signalsWithScanRanges(signalList, result, ctx_.messages);
        });
        Btn_SignalsClick();
    };
    // Asks for a CSV file to save or to open. A name made from the configuration's name is
    // proposed for saving only; opening proposes none. The callers take an empty path to mean that
    // nothing was chosen and stop without a message.
    chooseCsvFile_ = [this](QWidget* parent, bool save, const QString& caption) {
        const QString filter = ctx_.msg(Msg::CsvFileType) + QStringLiteral(" (*.csv)");
        return chooseFile(
            ctx_, parent,
            {FileKind::Csv, save, caption, filter,
             save ? proposedFileName(ctx_.configuration.name, QStringLiteral("requests"), QStringLiteral(".csv"))
                  : QString()});
    };

    L_SW_Code->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));
    PageControl1->setCurrentWidget(TS_Modbus_Read);
    Hint_ModbusTCP_Master_Read.clear();
    Hint_ModbusTCP_Master_Write.clear();
    // Last, because it also calls refreshProblems and refreshMap, which use the problem list, both
    // maps, their summary labels and the conflict lists made above.
    Set_Lang();
}

// Makes one grid with its layout, delegates, hints and event filters, and returns it for the
// caller to store. It is called once for each list; what differs between the two grids comes from
// the model's table.
QTableView* TFModbus_TCP_Master_Set_Access::makeGrid(QWidget* tab, const char* name, RequestTableModel* model)
{
    auto* grid = named<QTableView>(tab, name);
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    // The grid takes the room the window grows by; the map, its lines and the lists below it
    // keep the height they need.
    tabLayout->addWidget(grid, 1);

    // The row heights are fixed before the model arrives, so that the 512 rows are not
    // measured one by one.
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height follows the font: a font 16 pixels high gives rows of 24.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->setModel(model);
    // A block of cells, as a spreadsheet selects them: a drag, Shift+click, Shift+arrows,
    // Ctrl+A, and whole rows by their number.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With AnyKeyPressed a typed key opens an editor on the current cell. The keys this window
    // handles itself are therefore caught in eventFilter, before the grid sees them.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->setWordWrap(false);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The user may drag every column edge but that of the row number.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    grid->setColumnWidth(0, 34);

    const RequestTable& table = model->table();
    const auto onEnter = [this, grid](int key) { ACG_Modbus_KeyPress(grid, key); };
    // This delegate serves the columns that get none of their own below. Views do not take
    // ownership of delegates, so each is given the grid as its parent and lives as long as the
    // grid.
    auto* text = new RequestTextDelegate(grid);
    text->setOnEnter(onEnter);
    // The check reads params_ at the moment of typing, so it follows what FormShow loaded after
    // the grid was built. The cell's row is raised by one for the table, which counts from 1,
    // while the column number is the same in both.
    text->setTypingCheck([this, model](const QModelIndex& cell, const QString& typed) {
        const RequestTable& table = model->table();
        const std::optional<RowCheckFailure> failure =
            RequestProblems::typedFailure(table, params_, {cell.row() + 1, cell.column()}, typed);
        return failure ? failureText(table.list(), *failure, ctx_.messages) : QString();
    });
    grid->setItemDelegate(text);
    auto* check = new RequestCheckBoxDelegate(grid);
    const SdoList list = table.list();
    auto* types = new RequestDropDownDelegate([list] { return requestTypeTexts(list); }, grid);
    // The texts are fetched when an editor opens, not here: at this point FormShow has not yet
    // filled positionsIn_ and positionsOut_. The list kind is captured by value, as it must
    // outlast this method.
    auto* positions = new RequestDropDownDelegate(
        [this, list] { return list == SdoList::Read ? positionsIn_ : positionsOut_; }, grid);
    auto* bits = new RequestDropDownDelegate([] { return numberTexts(8); }, grid);
    // The check-box delegate is missing here because it is no RequestTextDelegate and has no Enter
    // handler to set.
    for (RequestTextDelegate* d : {types, positions, bits})
        d->setOnEnter(onEnter);
    // The column order comes from the table, so the delegates are chosen by field and not by a
    // fixed column number; the two lists may place a field differently.
    for (int c = 1; c <= table.fieldCount(); ++c) {
        const RequestField f = table.columnField(c);
        grid->setColumnWidth(c, columnWidth(f));
        if (isCheckBoxField(f))
            grid->setItemDelegateForColumn(c, check);
        else if (f == R_Type)
            grid->setItemDelegateForColumn(c, types);
        else if (f == R_Address_Profi)
            grid->setItemDelegateForColumn(c, positions);
        else if (f == R_Bit)
            grid->setItemDelegateForColumn(c, bits);
    }

    // Headings count as row 0 in the handlers of this window; cells start at row 1. The two
    // double-click connections below follow the same rule.
    model->setHintProvider([this, grid](int column) { return ACG_Modbus_GridHint(grid, 0, column); });
    // Two filters are needed: key presses arrive at the grid itself, mouse events at its viewport.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionDoubleClicked, this,
            [this, grid](int column) { ACG_Modbus_DblClickCell(grid, 0, column); });
    connect(grid, &QTableView::doubleClicked, this,
            [this, grid](const QModelIndex& index) { ACG_Modbus_DblClickCell(grid, index.row() + 1, index.column()); });
    return grid;
}

// Puts the map, its summary line and its conflict list under a grid, then connects the list's
// model to them. From then on a dataChanged or modelReset of the model is enough to bring the
// checks, the problem list and the map up to date.
void TFModbus_TCP_Master_Set_Access::makeMap(QWidget* tab, SdoList list)
{
    const bool read = list == SdoList::Read;
    const AreaMap& map = read ? readMap : writeMap;
    RequestTableModel* model = read ? readModel : writeModel;
    auto* view = new AreaMapView(map, model->table(), ctx_.messages);
    view->setObjectName(QLatin1String(read ? "Map_Read" : "Map_Write"));
    auto* scroll = named<QScrollArea>(tab, read ? "SB_Map_Read" : "SB_Map_Write");
    // The map takes the tab's width: it widens with the window.
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // As high as the map's lines, up to eight: eight lines of 32 bytes show an area of 244
    // bytes whole; larger ones scroll (refreshMap).
    auto* summary = named<QLabel>(tab, read ? "L_MapSummary_Read" : "L_MapSummary_Write");
    // Relies on the vertical layout made by makeGrid. The widgets are added without a stretch, so
    // the grid, which has one, takes the spare height.
    static_cast<QVBoxLayout*>(tab->layout())->addWidget(summary);
    tab->layout()->addWidget(scroll);
    // The map's conflicts, one a line; a click shows the row.
    auto* conflicts = named<QListWidget>(tab, read ? "LB_Conflicts_Read" : "LB_Conflicts_Write");
    conflicts->hide();
    tab->layout()->addWidget(conflicts);
    (read ? LB_Conflicts_Read : LB_Conflicts_Write) = conflicts;
    // The item's UserRole holds the 1-based row that refreshMap stored there; the click leads to
    // that row's Position cell.
    connect(conflicts, &QListWidget::itemClicked, this,
            [this, list](QListWidgetItem* item) { showCell(list, item->data(Qt::UserRole).toInt(), R_Address_Profi); });
    // Rows a save leaves out are grey with a tooltip saying why; the Position cell of a row on
    // the map has the row's colour there.
    // A cell whose text fails its check is red, with the check's text as its tooltip.
    model->setDecoration([this, model](int row, int column, int role) -> QVariant {
        // Answers in order of precedence. A failing check comes first, so its red replaces the map
        // colour and its text replaces the tooltip about a row left out. The text colour is kept
        // out of that test, so a failing cell in a row left out still has grey text. A role other
        // than background and text colour gets a text as its answer, so the model must ask here
        // for nothing but these two and the tooltip.
        const RequestTable& table = model->table();
        if (role != Qt::ForegroundRole)
            if (const std::optional<RowCheckFailure> failure =
                    problemsOf(table.list()).cellFailure(row, table.columnField(column)))
                return role == Qt::BackgroundRole ? QVariant(QColor::fromRgba(kFailingCellColour))
                                                  : QVariant(failureText(table.list(), *failure, ctx_.messages));
        if (role == Qt::BackgroundRole) {
            if (table.columnField(column) != R_Address_Profi)
                return {};
            // Only the Position cell takes the row's colour. The map is searched for the row, and
            // a row that has no place on it keeps the normal background.
            const AreaMap& map = table.list() == SdoList::Read ? readMap : writeMap;
            for (const PlacedRow& placed : map.rows())
                if (placed.row == row)
                    return QColor(QRgb(rowColour(row)));
            return {};
        }
        // Concerns the whole row: each of its cells is given the grey text and the note, whatever
        // its column.
        const QString note = rowLeftOutNote(table, row, ctx_.messages);
        if (note.isEmpty())
            return {};
        if (role == Qt::ForegroundRole)
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return note;
    });
    (read ? Map_Read : Map_Write) = view;
    (read ? L_MapSummary_Read : L_MapSummary_Write) = summary;

    // The map follows every change of the table at once: an edit, a row operation, a load.
    model->setBeforeEdit([this, list] { edits_.beforeCellEdit(list); });
    // The test for the lone background role also prevents endless recursion: refreshMap itself
    // emits dataChanged with just that role, and would otherwise be called again from here. A
    // change with other roles, or with none named, counts as a change of the table. Model rows 4
    // to 6 are rechecked as table rows 5 to 7.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, list](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                // The map's own repaint of the Position colours is no change of the table.
                if (roles == QList<int>{Qt::BackgroundRole})
                    return;
                // Only the rows that changed are checked again.
                problemsOf(list).recheckRows(edits_.table(list), params_, first.row() + 1, last.row() + 1);
                // Comes after recheckRows, since refreshProblems does no checking and shows the
                // failures stored by it.
                refreshProblems();
                refreshMap(list);
            });
    // After a reset nothing is known about which rows differ, so the whole list is checked again.
    connect(model, &QAbstractItemModel::modelReset, this, [this, list] {
        problemsOf(list).recheck(edits_.table(list), params_);
        refreshProblems();
        refreshMap(list);
    });
    connect(view, &AreaMapView::rowClicked, this, [this, list](int row) { showCell(list, row, R_Address_Profi); });
}

// Recomputes one list's map from its table and the area sizes in params_, then brings the summary,
// the view, the conflict list and the Position colours into line with it. It only reads the table.
void TFModbus_TCP_Master_Set_Access::refreshMap(SdoList list)
{
    const bool read = list == SdoList::Read;
    AreaMap& map = read ? readMap : writeMap;
    map.rebuild(read ? readTable : writeTable, params_);
    (read ? L_MapSummary_Read : L_MapSummary_Write)->setText(areaSummaryText(map, ctx_.messages));
    AreaMapView* view = read ? Map_Read : Map_Write;
    view->mapChanged();
    // The cap is 8 * 14 + 4 = 116 pixels: a map that asks for 60 gets 60, one that asks for 200
    // gets 116 and scrolls.
    constexpr int kMostMapHeight = 8 * 14 + 4;
    findChild<QScrollArea*>(QLatin1String(read ? "SB_Map_Read" : "SB_Map_Write"))
        ->setFixedHeight(std::min(view->sizeHint().height(), kMostMapHeight));
    QListWidget* conflicts = read ? LB_Conflicts_Read : LB_Conflicts_Write;
    conflicts->clear();
    for (const RowOverlap& o : map.overlaps()) {
        auto* item =
            new QListWidgetItem(ctx_.msg(Msg::MapOverlap).arg(o.first).arg(o.second).arg(o.firstByte).arg(o.lastByte));
        // Of the two overlapping rows the second is stored. If rows 3 and 7 share bytes, a click
        // on the line shows row 7.
        item->setData(Qt::UserRole, o.second);
        conflicts->addItem(item);
    }
    for (const RowPastEnd& p : map.pastEnd()) {
        auto* item = new QListWidgetItem(ctx_.msg(Msg::MapPastEnd).arg(p.row).arg(p.firstByte).arg(p.lastByte));
        item->setData(Qt::UserRole, p.row);
        conflicts->addItem(item);
    }
    fitListToLines(conflicts);
    // The Position cells take the rows' new colours.
    RequestTableModel* model = read ? readModel : writeModel;
    const int column = (read ? readTable : writeTable).fieldColumn(R_Address_Profi);
    // Names the background role and nothing else. The handler in makeMap recognises exactly this
    // list of roles and ignores the signal; adding a role here would make it call refreshMap again
    // without end.
    emit model->dataChanged(model->index(0, column), model->index(RequestTable::MaxRows - 1, column),
                            {Qt::BackgroundRole});
}

// Writes every text of the window in the language in use and then fits what depends on the length
// of the texts: the button row, the smallest window size, the column widths and, before the window
// is shown, its width.
void TFModbus_TCP_Master_Set_Access::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::AccessCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::AccessDescription));
    // Must come before the minimum size below, which reads the place of Btn_Plan, the last button
    // in the row. If its right edge is at 992, the window may not become narrower than 1000. The
    // smallest height is 66 + 240 + 40 = 346.
    layOutButtonRow({
        {Btn_OK, ctx_.msg(Msg::AccessOk), ctx_.msg(Msg::AccessOkHint)},
        {Btn_Cancel, ctx_.msg(Msg::AccessCancel), ctx_.msg(Msg::AccessCancelHint)},
        {Btn_DelRow, ctx_.msg(Msg::AccessDeleteRow), ctx_.msg(Msg::AccessDeleteRowHint)},
        {Btn_InsRow, ctx_.msg(Msg::AccessInsertRow), ctx_.msg(Msg::AccessInsertRowHint)},
        {Btn_CopyRow, ctx_.msg(Msg::AccessCopyRow), ctx_.msg(Msg::AccessCopyRowHint)},
        {Btn_PasteRow, ctx_.msg(Msg::AccessPasteRow), ctx_.msg(Msg::AccessPasteRowHint)},
        {Btn_Export, ctx_.msg(Msg::AccessExportCsv), ctx_.msg(Msg::AccessExportCsvHint)},
        {Btn_Import, ctx_.msg(Msg::AccessImportCsv), ctx_.msg(Msg::AccessImportCsvHint)},
        {Btn_PlcVariables, ctx_.msg(Msg::AccessPlcVariables), ctx_.msg(Msg::AccessPlcVariablesHint)},
        {Btn_Signals, ctx_.msg(Msg::SigWinAccessButton), ctx_.msg(Msg::SigWinAccessButtonHint)},
        {Btn_ScanSlave, ctx_.msg(Msg::ScanWinButton), ctx_.msg(Msg::ScanWinButtonHint)},
        {Btn_Plan, ctx_.msg(Msg::PlanWinButton), ctx_.msg(Msg::PlanWinButtonHint)},
    });
    // The window cannot become narrower than its row of buttons, nor lower than the title, a
    // few rows of the grid and the buttons.
    setMinimumSize(Btn_Plan->geometry().right() + 8, P_Title->height() + 240 + P_Button->height());
    Act_FillDown->setText(ctx_.msg(Msg::AccessFillDown));
    Act_FillSeries->setText(ctx_.msg(Msg::AccessFillSeries));
    Act_Find->setText(ctx_.msg(Msg::AccessFindAction));
    L_Find->setText(ctx_.msg(Msg::AccessFindLabel));
    Btn_FindNext->setText(ctx_.msg(Msg::AccessFindNext));
    Btn_FindPrevious->setText(ctx_.msg(Msg::AccessFindPrevious));
    // Emptied instead of translated, as the line belongs to an earlier search.
    L_FindResult->clear();
    refreshProblems();
    PageControl1->setTabText(PageControl1->indexOf(TS_Modbus_Read), ctx_.msg(Msg::AccessReadTab));
    PageControl1->setTabText(PageControl1->indexOf(TS_Modbus_Write), ctx_.msg(Msg::AccessWriteTab));

    // The message numbers of the headings run on in column order, with column 0 for the row
    // number. The hints below start at column 1, hence the c - 1 there: column 3 takes
    // AccessReadHeading + 3 and AccessReadHint + 2. A new column therefore needs its messages at
    // the matching place in both series.
    QStringList readHeadings;
    for (int c = 0; c <= readTable.fieldCount(); ++c)
        readHeadings << ctx_.msg(Msg::AccessReadHeading + c);
    readModel->setHeadings(readHeadings);
    QStringList writeHeadings;
    for (int c = 0; c <= writeTable.fieldCount(); ++c)
        writeHeadings << ctx_.msg(Msg::AccessWriteHeading + c);
    writeModel->setHeadings(writeHeadings);
    // After setHeadings, because the widths are measured from the heading texts.
    fitColumnsToHeadings(ACG_Modbus_Read);
    fitColumnsToHeadings(ACG_Modbus_Write);
    // Before it is shown, the window is made wide enough for every column of the wider list
    // (the write list, Mnemonic last), within the screen.
    if (!isVisible()) {
        // Hidden columns add nothing, since their width is reported as 0.
        int columns = 0;
        for (QTableView* grid : {ACG_Modbus_Read, ACG_Modbus_Write}) {
            int sum = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                sum += grid->columnWidth(c);
            columns = std::max(columns, sum);
        }
        // Adds to the columns what surrounds them. Columns of 1100 with a frame of 1, a scroll bar
        // of 16 and a window frame of 2 give 1100 + 2 + 16 + 4 + 8 = 1130.
        int wanted = columns + 2 * ACG_Modbus_Read->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                     + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
        if (const QScreen* s = screen())
            wanted = std::min(wanted, s->availableGeometry().width() - 40);
        // The window only grows here; a width it already has is not reduced.
        resize(std::max(width(), wanted), height());
    }

    Hint_ModbusTCP_Master_Read.clear();
    for (int c = 1; c <= readTable.fieldCount(); ++c)
        Hint_ModbusTCP_Master_Read << ctx_.msg(Msg::AccessReadHint + (c - 1));
    Hint_ModbusTCP_Master_Write.clear();
    for (int c = 1; c <= writeTable.fieldCount(); ++c)
        Hint_ModbusTCP_Master_Write << ctx_.msg(Msg::AccessWriteHint + (c - 1));
    // The summary and conflict lines are finished texts, so they have to be made again in the new
    // language although the tables have not changed.
    refreshMap(SdoList::Read);
    refreshMap(SdoList::Write);
}

// Brings the window to its starting state from the files. The parameters are read before the lists
// because the column choice, the Position texts, the default port and the checks started by
// tableReset all depend on them. A file that cannot be read does not stop the method: its message
// is collected and shown at the end.
void TFModbus_TCP_Master_Set_Access::FormShow()
{
    // rect().center() is half the window's size. On a screen whose centre is (960, 520) a window
    // of 1000 by 500 goes to (461, 271).
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    // Blank rows first, so that whatever the loads below leave out is empty.
    readTable.clear();
    writeTable.clear();
    PageControl1->setCurrentWidget(TS_Modbus_Read);

    QStringList problems;
    // On a failure the window works on with default parameters, and the message names the default
    // area size and port it then uses.
    const Result<AccessParameters> parameters = AccessParameters::read(ctx_.configuration.parGenPath());
    params_ = parameters.value_or(AccessParameters{});
    if (!parameters)
        problems << parameters.error() + QLatin1Char('\n')
                        + ctx_.msg(Msg::AccessParGenDefaults)
                              .arg(QString::number(kDefaultAreaBytes), QString::number(kDefaultTcpPort));

    // The older hardware hides the fields it does not use; the hints follow the shown columns.
    for (auto [grid, table, hints, firstHint] :
         {std::tuple{ACG_Modbus_Read, &readTable, &Hint_ModbusTCP_Master_Read, Msg::AccessReadHint},
          std::tuple{ACG_Modbus_Write, &writeTable, &Hint_ModbusTCP_Master_Write, Msg::AccessWriteHint}}) {
        // The list holds hints for the shown columns only, without gaps. If column 2 is hidden,
        // the hint of column 3 is the second entry; ACG_Modbus_GridHint passes the shown columns
        // along so that the right one is found.
        hints->clear();
        for (int c = 1; c <= table->fieldCount(); ++c) {
            const bool shown = params_.dipSwitch() || shownOnOlderHardware(table->columnField(c));
            grid->setColumnHidden(c, !shown);
            if (shown)
                *hints << ctx_.msg(firstHint + (c - 1));
        }
        fitColumnsToHeadings(grid);
    }

    // Kept ready as texts for the drop-down delegates, which fetch them each time an editor opens.
    positionsIn_ = numberTexts(params_.NByte_IN);
    positionsOut_ = numberTexts(params_.NByte_OUT);

    // Fills the two tables directly, past the models and edits_. That is why the models are reset
    // and edits_.loaded() is called afterwards.
    const Expected<RequestTablesLoad, Error> loaded =
        loadRequestTables(ctx_.configuration.sdoPath(), params_.defaultPort, readTable, writeTable, ctx_.messages);
    const RequestTablesLoad load = loaded.value_or(RequestTablesLoad{});
    // A file not read leaves the lists blank; a load that stopped shows what it read.
    loadStopped_ = !loaded;
    if (!loaded && loaded.error().kind == ErrorKind::FileUnreadable)
        problems << withReason(ctx_.msg(Msg::AccessSdoNotRead), loaded.error().text);
    else if (!loaded)
        problems << loaded.error().text;
    // The resets run the checks and rebuild the maps, so they must follow the loading of both
    // params_ and the tables.
    readModel->tableReset();
    writeModel->tableReset();

    // A row copied during an earlier showing can no longer be pasted: copiedRow_ keeps its texts,
    // but Paste_Row refuses while the grid's flag is false.
    Do_Copy_In_Read = false;
    Do_Copy_In_Write = false;
    edits_.loaded();
    // A reset leaves the grids without a current cell, and the row buttons do nothing without one.
    // So each grid starts at the first field of row 1.
    ACG_Modbus_Read->setCurrentIndex(readModel->index(0, 1));
    ACG_Modbus_Write->setCurrentIndex(writeModel->index(0, 1));
    ACG_Modbus_Read->scrollToTop();
    ACG_Modbus_Write->scrollToTop();
    ACG_Modbus_Read->setFocus();

    // Shown only now, so that the lists, the maps and the current cells are all in place before a
    // box comes up.
    for (const QString& problem : problems)
        prompter_.error(this, problem);
    // Tells how many rows the file holds and how many the list can take. With 600 rows in the file
    // and 512 in the list the message gives both numbers.
    for (SdoList list : {SdoList::Read, SdoList::Write})
        if (load.truncated(list))
            prompter_.information(this,
                                  ctx_.msg(Msg::AccessListTruncated)
                                      .arg(ctx_.msg(listCaption(list)), QString::number(load.fileRows[size_t(list)]),
                                           QString::number(RequestTable::MaxRows)));
}

// Whether both lists may be saved. It stops at the first failure, shows one error box and puts the
// current cell on the culprit, so a caller that gets false has nothing left to report. Both lists
// are searched for unstorable characters before either one has its rows checked.
bool TFModbus_TCP_Master_Set_Access::Controllo_dati()
{
    // A character sdo.xml cannot hold, in any field the save writes, comes before the row checks.
    for (QTableView* grid : {ACG_Modbus_Read, ACG_Modbus_Write}) {
        const RequestTable& table = requestModel(grid)->table();
        const std::optional<UnstorableField> bad = firstUnstorableField(table);
        if (!bad)
            continue;
        // The column is looked up so that the message can name the field by the heading the user
        // sees.
        const int column = table.fieldColumn(bad->field);
        prompter_.error(this, ctx_.msg(Msg::AccessXmlCharacter)
                                  .arg(ctx_.msg(listCaption(table.list())), QString::number(bad->row),
                                       grid->model()->headerData(column, Qt::Horizontal).toString(),
                                       characterName(bad->character)));
        showCell(table.list(), bad->row, bad->field);
        return false;
    }
    const std::optional<RequestTablesFailure> failed = firstRequestTablesFailure(readTable, writeTable, params_);
    if (!failed)
        return true;
    prompter_.error(this, failureText(failed->list, failed->failure, ctx_.messages));
    showCell(failed->list, failed->failure.row, failed->failure.field());
    return false;
}

// Leads the user to a cell given by list, 1-based row and field. The tab is changed first, because
// the grid has to be the visible one to scroll to the cell and take the focus.
void TFModbus_TCP_Master_Set_Access::showCell(SdoList list, int row, RequestField field)
{
    QTableView* grid = list == SdoList::Read ? ACG_Modbus_Read : ACG_Modbus_Write;
    PageControl1->setCurrentWidget(list == SdoList::Read ? TS_Modbus_Read : TS_Modbus_Write);
    const QModelIndex cell = grid->model()->index(row - 1, requestModel(grid)->table().fieldColumn(field));
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
    grid->setFocus(Qt::OtherFocusReason);
}

// Asks once for each list that has rows a save would leave out. A list without such rows raises no
// question. The first "no" ends the method, moves to the row given by endRow and makes OK stop.
bool TFModbus_TCP_Master_Set_Access::confirmRowsLeftOut()
{
    for (const RequestTable* table : {&readTable, &writeTable}) {
        const std::optional<RequestTable::RowsLeftOut> left = table->rowsLeftOut();
        if (!left)
            continue;
        if (!prompter_.question(this, rowsLeftOutQuestion(table->list(), *left, ctx_.messages))) {
            showCell(table->list(), left->endRow, R_IP);
            return false;
        }
    }
    return true;
}

// Keeps a copy of the sdo.xml that was only partly read, before the save replaces it. True means
// the save may go on; false means the user declined or the file could not be kept, and the lists
// must then not be written.
bool TFModbus_TCP_Master_Set_Access::keepIncompleteFile()
{
    const QString path = ctx_.configuration.sdoPath();
    // The question names the copy the file would take now; when every name is taken there is
    // nothing to ask, and the keeping below fails with the names.
    const QString planned = firstFreeBadCopyPath(path);
    if (!planned.isEmpty()) {
        const QString question = ctx_.msg(Msg::AccessIncompleteFile).arg(QDir::toNativeSeparators(path))
                                 + QLatin1Char('\n')
                                 + ctx_.msg(Msg::AccessKeepIncompleteFile).arg(QDir::toNativeSeparators(planned));
        if (!prompter_.question(this, question))
            return false;
    }
    // The keeping looks for a free name again, so the name it returns can differ from the one in
    // the question. The comparison below tells the user when it does.
    const Result<QString> kept = keepUnreadableFile(path, ctx_.messages);
    if (!kept) {
        prompter_.error(this, kept.error());
        return false;
    }
    // Another program took the name in between: the copy went to the next one.
    if (*kept != planned)
        prompter_.information(this, keptFileNote(path, *kept, ctx_.messages));
    return true;
}

// The tests run from left to right and the first that fails ends the click, having shown its own
// message. Nothing is written until all have passed. When the writing fails the window stays open
// with the lists as they are.
void TFModbus_TCP_Master_Set_Access::Btn_OKClick()
{
    if (!Controllo_dati() || !confirmRowsLeftOut() || !signalsStayWhole())
        return;
    if (loadStopped_ && !keepIncompleteFile())
        return;
    if (const Result<> saved = saveRequestTables(ctx_.configuration.sdoPath(), readTable, writeTable); !saved) {
        prompter_.error(this, withReason(ctx_.msg(Msg::AccessSdoNotWritten), saved.error()));
        return;
    }
    // Cleared only after a successful save: the file now holds the lists of this window, so there
    // is nothing incomplete left to keep.
    loadStopped_ = false;
    accept();
}

// Checks the signals stored in signals.xml against the lists as edited, before these are saved.
// Only refusals block the save, and the first one is shown; an unreadable signals file does not
// block it.
bool TFModbus_TCP_Master_Set_Access::signalsStayWhole()
{
    // A signals.xml that cannot be read is the check's to report; the lists are saved.
    const Expected<SignalList, Error> signalList = loadSignals(ctx_.configuration.signalsPath(), ctx_.messages);
    if (!signalList)
        return true;
    const SignalCheck check = checkSignals(*signalList, readTable, writeTable, params_, ctx_.messages);
    if (check.refusals.isEmpty())
        return true;
    prompter_.error(this, check.refusals.front());
    return false;
}

// The list that the buttons, the fill commands and the search work on. The read grid is the answer
// for whatever is not the write tab.
QTableView* TFModbus_TCP_Master_Set_Access::shownGrid() const
{
    return PageControl1->currentWidget() == TS_Modbus_Write ? ACG_Modbus_Write : ACG_Modbus_Read;
}

// The 1-based row of the current cell, or 0 when there is none. Callers test for 0 before they use
// it as a row.
int TFModbus_TCP_Master_Set_Access::currentRow(QTableView* grid) const
{
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

// Deletes the row of the current cell, however many rows are selected; the question names its
// number.
void TFModbus_TCP_Master_Set_Access::Btn_DelRowClick()
{
    QTableView* grid = shownGrid();
    const int row = currentRow(grid);
    if (row == 0)
        return;
    if (prompter_.question(this, ctx_.msg(Msg::AccessDeleteRowQuestion) + QString::number(row)))
        undoable(grid, [&] { Delete_Row(grid, row); });
}

void TFModbus_TCP_Master_Set_Access::Btn_InsRowClick()
{
    // Inserts at the current row without a question; the change goes through undoable and can be
    // taken back.
    QTableView* grid = shownGrid();
    if (const int row = currentRow(grid))
        undoable(grid, [&] { Insert_Row(grid, row); });
}

void TFModbus_TCP_Master_Set_Access::Btn_CopyRowClick()
{
    QTableView* grid = shownGrid();
    const int row = currentRow(grid);
    if (row == 0)
        return;
    // One kept row serves both grids, and exactly one of the two flags is true after a copy. A row
    // copied in the read grid thus cannot be pasted into the write grid, and copying in one grid
    // ends pasting in the other. The system clipboard is not involved; copyCells uses that.
    copiedRow_ = Copy_Row(grid, row);
    Do_Copy_In_Read = grid == ACG_Modbus_Read;
    Do_Copy_In_Write = grid == ACG_Modbus_Write;
}

void TFModbus_TCP_Master_Set_Access::Btn_PasteRowClick()
{
    QTableView* grid = shownGrid();
    const int row = currentRow(grid);
    if (row == 0)
        return;
    // Paste_Row shows its own refusals and questions, so its result is not needed here. The flag
    // passed is that of the grid being pasted into.
    undoable(grid, [&] {
        Paste_Row(grid, row, grid == ACG_Modbus_Read ? Do_Copy_In_Read : Do_Copy_In_Write, copiedRow_, prompter_,
                  ctx_.messages);
    });
}

// Writes the shown list as it stands, unsaved edits included. The checks of OK are not run first.
void TFModbus_TCP_Master_Set_Access::Btn_ExportClick()
{
    const RequestTable& table = requestModel(shownGrid())->table();
    QString path = chooseCsvFile_(this, true, ctx_.msg(Msg::FileTitleExportRequests));
    if (path.isEmpty())
        return;
    // A name without an extension gets the one spreadsheet programs know the file by.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (const Result<> written = writeRequestTableCsv(path, table, ctx_.messages); !written) {
        prompter_.error(this, written.error());
        return;
    }
    prompter_.information(this, ctx_.msg(Msg::FileWritten).arg(QDir::toNativeSeparators(path)));
}

void TFModbus_TCP_Master_Set_Access::Btn_ImportClick()
{
    RequestTableModel* model = requestModel(shownGrid());
    const QString path = chooseCsvFile_(this, false, ctx_.msg(Msg::FileTitleImportRequests));
    if (path.isEmpty())
        return;
    // The limit is passed to the read, so a file chosen by mistake is not taken into memory
    // whatever its size.
    const Result<QByteArray> bytes = readWholeFile(path, kTableFileLimit);
    if (!bytes) {
        prompter_.error(this, bytes.error());
        return;
    }
    // The file is read into a table of its own, for the list kind of the shown tab. On errors all
    // the collected lines go into one box and the present list keeps its content.
    Expected<RequestTable, QStringList> imported =
        readRequestTableCsv(*bytes, model->table().list(), params_, ctx_.messages);
    if (!imported) {
        const QStringList lines =
            QStringList{ctx_.msg(Msg::CsvNotImported).arg(QDir::toNativeSeparators(path))} + imported.error();
        prompter_.error(this, lines.join(QLatin1Char('\n')));
        return;
    }
    // The imported table takes the place of the whole list; nothing is merged. The reset then
    // starts the checks and the map.
    edits_.replace(std::move(*imported));
    model->tableReset();
}

void TFModbus_TCP_Master_Set_Access::Btn_PlcVariablesClick()
{
    // The variables are only given for lists the gateway takes: the checks of OK come first.
    if (!Controllo_dati())
        return;
    // The signals as signals.xml holds them: a file that cannot be read gives no variables.
    const Expected<SignalList, Error> signalList = loadSignals(ctx_.configuration.signalsPath(), ctx_.messages);
    if (!signalList) {
        prompter_.error(this, signalList.error().text);
        return;
    }
    // The last argument tells the window whether the lists hold changes that are not yet saved.
    plcVariables_->setLists(readTable, writeTable, *signalList, params_, edits_.changed());
    plcVariables_->exec();
}

// Gives the window the lists as they are on screen, saved or not, without running the checks
// first.
void TFModbus_TCP_Master_Set_Access::Btn_SignalsClick()
{
    signalsWindow_->setLists(readTable, writeTable, params_);
    signalsWindow_->exec();
}

void TFModbus_TCP_Master_Set_Access::Btn_ScanSlaveClick()
{
    // Gathers the slaves of both lists as address and port, each once, in the order they first
    // appear. A row with an empty Port counts with the default port, so with a default of 502 it
    // is the same slave as a row that spells out 502. Rows after the end of a list are not looked
    // at.
    QStringList slaves;
    for (const RequestTable* table : {&readTable, &writeTable})
        for (int row = 1; row <= table->listLength(); ++row) {
            const QString slave = table->text(row, R_IP).trimmed() + QLatin1Char(':')
                                  + (table->text(row, R_Port).trimmed().isEmpty() ? QString::number(params_.defaultPort)
                                                                                  : table->text(row, R_Port).trimmed());
            if (!slaves.contains(slave))
                slaves << slave;
        }
    scanWindow_->setSlaves(slaves);
    scanWindow_->exec();
}

void TFModbus_TCP_Master_Set_Access::Btn_PlanClick()
{
    // The plan of the lists as shown; lists that fail a check are refused as OK refuses them.
    Expected<ShownListsPlan, Error> shown =
        planShownLists(ctx_.configuration, readTable, writeTable, params_, ctx_.messages);
    if (!shown) {
        prompter_.error(this, shown.error().text);
        return;
    }
    // The plan is computed from the lists but changes nothing yet. The lists are moved out of it
    // only after exec has returned with Accepted; closing the window in another way leaves both
    // tables alone.
    planWindow_->setPlan(*shown);
    if (planWindow_->exec() != QDialog::Accepted)
        return;
    // Both lists are replaced in one call, and the models are reset only if it reports true.
    if (edits_.replaceBoth(std::move(shown->plan.read), std::move(shown->plan.write))) {
        readModel->tableReset();
        writeModel->tableReset();
    }
}

// Reached in two ways: from eventFilter when the grid has the focus, and from the delegates after
// Enter closed an editor. The result says whether the key was used up; eventFilter needs it, the
// delegates do not.
bool TFModbus_TCP_Master_Set_Access::ACG_Modbus_KeyPress(QTableView* grid, int key)
{
    return Jump_Field_On_Enter(grid, key, ctx_.settings);
}

// Only headings have hints. The shown columns go along because the hint lists have no entries for
// hidden ones.
QString TFModbus_TCP_Master_Set_Access::ACG_Modbus_GridHint(QTableView* grid, int row, int column) const
{
    if (row != 0)
        return {};
    return headingHint(grid == ACG_Modbus_Read ? Hint_ModbusTCP_Master_Read : Hint_ModbusTCP_Master_Write,
                       shownColumns(grid), column);
}

void TFModbus_TCP_Master_Set_Access::ACG_Modbus_DblClickCell(QTableView* grid, int row, int column)
{
    Auto_Size_On_DblClick(grid, row, column, ctx_.settings);
}

// Takes keys and mouse actions before the widgets they are meant for; true means the widget does
// not see the event. It serves the two grids, their viewports and the search field, and passes on
// what it does not use.
bool TFModbus_TCP_Master_Set_Access::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == ACG_Modbus_Read || watched == ACG_Modbus_Write)) {
        auto* grid = static_cast<QTableView*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copyCells(grid);
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteCells(grid);
            return true;
        }
        if (key->matches(QKeySequence::Cut)) {
            cutCells(grid);
            return true;
        }
        // Only the bare key empties the cells; combined with a modifier it goes on to the tests
        // below and then to the grid.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            clearCells(grid);
            return true;
        }
        if (ACG_Modbus_KeyPress(grid, key->key()))
            return true;
    }
    for (QTableView* grid : {ACG_Modbus_Read, ACG_Modbus_Write})
        if (watched == grid->viewport() && rowNumberMouse(grid, event))
            return true;
    if (watched == E_Find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Has to be consumed here: passed on, Escape would close the whole dialog instead of the
        // search bar.
        if (key == Qt::Key_Escape) {
            P_Find->hide();
            shownGrid()->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Enter searches forward and Shift+Enter backward.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findCell(!(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Cancel, Escape and the window's close button all end here. With unsaved changes the user is
// asked first, and a "no" keeps the window open. The question is left out while the window is not
// visible. OK does not pass through here, as it calls accept.
void TFModbus_TCP_Master_Set_Access::reject()
{
    if (isVisible() && edits_.changed() && !prompter_.question(this, ctx_.msg(Msg::ExitWithoutSaving)))
        return;
    MarvexDialog::reject();
}

// Runs a row operation as an edit of the grid's list, so that undo can take it back. The table
// offered by edits_ is not used, because the operation reaches the same table through the grid's
// model.
void TFModbus_TCP_Master_Set_Access::undoable(QTableView* grid, const std::function<void()>& action)
{
    edits_.edit(requestModel(grid)->table().list(), [&](RequestTable&) { action(); });
}

void TFModbus_TCP_Master_Set_Access::undo()
{
    showFromHistory(edits_.undo());
}

void TFModbus_TCP_Master_Set_Access::redo()
{
    showFromHistory(edits_.redo());
}

// The history has already changed the table; this makes it visible. The list it names may be on
// the other tab, which is brought to the front so the user sees what changed. Without a value
// there was no step to take, and nothing happens.
void TFModbus_TCP_Master_Set_Access::showFromHistory(std::optional<SdoList> list)
{
    if (!list)
        return;
    const bool reads = *list == SdoList::Read;
    (reads ? readModel : writeModel)->tableReset();
    PageControl1->setCurrentWidget(reads ? TS_Modbus_Read : TS_Modbus_Write);
}

namespace {

// The selected cells of a grid, its current cell and its shown columns, as the block edits
// take them.
struct GridSelection {
    // Rows from 1 and grid columns, as the table counts them, not as the model does.
    std::vector<GridCell> selected;
    // Empty when the grid has no current cell.
    std::optional<GridCell> current;
    // Indexed by grid column, with the row number at index 0.
    std::vector<bool> shown;
};

// Takes a picture of the selection as it is now, with model row 4 becoming table row 5. The block
// edits work from this picture.
GridSelection selectionOf(const QTableView* grid)
{
    GridSelection s;
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
        s.selected.push_back({index.row() + 1, index.column()});
    if (const QModelIndex c = grid->currentIndex(); c.isValid())
        s.current = GridCell{c.row() + 1, c.column()};
    s.shown = shownColumns(grid);
    return s;
}

} // namespace

// Without a block to copy, the clipboard keeps what it held.
void TFModbus_TCP_Master_Set_Access::copyCells(QTableView* grid)
{
    const GridSelection s = selectionOf(grid);
    if (const std::optional<CellBlock> block = blockAround(s.selected, s.current, s.shown))
        QGuiApplication::clipboard()->setText(blockText(requestModel(grid)->table(), *block, s.shown));
}

// Pastes the clipboard text as a block, through edits_, so that one undo takes back the whole
// paste. What does not fit into the grid is left out and reported afterwards; the rest is pasted
// all the same.
void TFModbus_TCP_Master_Set_Access::pasteCells(QTableView* grid)
{
    const GridSelection s = selectionOf(grid);
    if (!s.current)
        return;
    // A block goes to the top left cell of the selection.
    GridCell from = *s.current;
    // The current cell need not be the top left one: after a drag upwards from row 9 to row 5 it
    // can be elsewhere in the block, and the paste still starts at row 5.
    if (const std::optional<CellBlock> block = blockAround(s.selected, s.current, s.shown))
        from = {block->top, block->left};
    RequestTableModel* model = requestModel(grid);
    const QString text = QGuiApplication::clipboard()->text();
    // Counted before the paste, while the table still has its old content.
    const PasteLeftOut left = pasteLeftOut(model->table(), text, from, s.shown);
    if (const std::optional<RowSpan> rows = edits_.paste(model->table().list(), text, from, s.shown))
        model->rowsChanged(rows->first, rows->last);
    if (left.lines > 0 || left.cells > 0)
        prompter_.information(
            this, ctx_.msg(Msg::AccessPasteLeftOut).arg(left.lines).arg(RequestTable::MaxRows).arg(left.cells));
}

void TFModbus_TCP_Master_Set_Access::clearCells(QTableView* grid)
{
    const GridSelection s = selectionOf(grid);
    const std::optional<CellBlock> block = blockAround(s.selected, s.current, s.shown);
    if (!block)
        return;
    RequestTableModel* model = requestModel(grid);
    // The whole block is emptied in one call, and only the rows it covers are announced and
    // checked again.
    const RowSpan rows = edits_.clear(model->table().list(), *block, s.shown);
    model->rowsChanged(rows.first, rows.last);
}

void TFModbus_TCP_Master_Set_Access::cutCells(QTableView* grid)
{
    // The copy must come first, as the clearing empties the very cells it reads. The selection
    // stays the same in between.
    copyCells(grid);
    clearCells(grid);
}

// Fills the selected block of the shown grid, either downwards or as a series. A fill can end with
// changed rows, with a cell that is no number, or with neither, so the two results are looked at
// separately.
void TFModbus_TCP_Master_Set_Access::fillCells(FillKind kind)
{
    QTableView* grid = shownGrid();
    const GridSelection s = selectionOf(grid);
    const std::optional<CellBlock> block = blockAround(s.selected, s.current, s.shown);
    if (!block)
        return;
    RequestTableModel* model = requestModel(grid);
    const SdoList list = model->table().list();
    const FillResult filled = edits_.fill(list, *block, s.shown, kind, params_.hardware);
    if (filled.rows)
        model->rowsChanged(filled.rows->first, filled.rows->last);
    if (!filled.notANumber)
        return;
    // The error names the cell by row and heading and then shows it, so the user can correct the
    // text the series could not start from.
    const GridCell bad = *filled.notANumber;
    prompter_.error(this, ctx_.msg(Msg::AccessFillNotANumber)
                              .arg(QString::number(bad.row),
                                   model->headerData(bad.column, Qt::Horizontal, Qt::DisplayRole).toString()));
    showCell(list, bad.row, model->table().columnField(bad.column));
}

// Selects whole rows by mouse on the number column. rowAnchor_ holds the 1-based row where the
// selection began, or 0 when no row selection is under way. A press on row 3 selects row 3;
// dragging on to row 6, or a Shift+click there, selects rows 3 to 6. True keeps the grid from
// making its own cell selection.
bool TFModbus_TCP_Master_Set_Access::rowNumberMouse(QTableView* grid, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseMove)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!(mouse->buttons() & Qt::LeftButton))
        return false;
    const QModelIndex at = grid->indexAt(mouse->position().toPoint());
    // A press on an ordinary cell ends the row selection and leaves the event to the grid.
    if (press && (!at.isValid() || at.column() != 0)) {
        rowAnchor_ = 0;
        return false;
    }
    // Without an anchor the drag began on an ordinary cell and is the grid's own.
    if (!press && rowAnchor_ == 0)
        return false;
    // Once begun, the drag follows the mouse into the other columns, as only the row counts.
    // Outside the rows it falls back to the anchor row.
    const int row = at.isValid() ? at.row() + 1 : rowAnchor_;
    // Shift keeps an existing anchor, so the selection stretches from it; a plain press sets a new
    // one.
    if (press && !((mouse->modifiers() & Qt::ShiftModifier) && rowAnchor_ > 0))
        rowAnchor_ = row;
    const std::vector<bool> shown = shownColumns(grid);
    // The first and last shown fields, with column 0 skipped at the start. With columns 0, 1 and 3
    // shown out of five, first is 1 and last is 3. If no field is shown, the test below leaves
    // without selecting.
    const int first = int(std::find(shown.begin() + 1, shown.end(), true) - shown.begin());
    const int last = int(shown.rend() - std::find(shown.rbegin(), shown.rend(), true)) - 1;
    if (first >= int(shown.size()) || last < first)
        return true;
    QAbstractItemModel* model = grid->model();
    // The current cell moves to the row without touching the selection, which is then set in one
    // step. It stands on a field rather than on the row number, and the row buttons act on this
    // row.
    grid->selectionModel()->setCurrentIndex(model->index(row - 1, first), QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(QItemSelection(model->index(std::min(row, rowAnchor_) - 1, first),
                                                  model->index(std::max(row, rowAnchor_) - 1, last)),
                                   QItemSelectionModel::ClearAndSelect);
    grid->setFocus(Qt::MouseFocusReason);
    return true;
}

// Makes the search bar, hidden until showFindBar opens it. The field's keys pass through
// eventFilter, and the buttons give up their auto-default role so that Enter in the field does not
// press one of them.
void TFModbus_TCP_Master_Set_Access::makeFindBar(QVBoxLayout* layout)
{
    P_Find = named<QWidget>(this, "P_Find");
    auto* row = new QHBoxLayout(P_Find);
    row->setContentsMargins(8, 4, 8, 4);
    L_Find = named<QLabel>(P_Find, "L_Find");
    E_Find = named<QLineEdit>(P_Find, "E_Find");
    E_Find->setMaximumWidth(260);
    E_Find->installEventFilter(this);
    Btn_FindNext = named<QPushButton>(P_Find, "Btn_FindNext");
    Btn_FindPrevious = named<QPushButton>(P_Find, "Btn_FindPrevious");
    L_FindResult = named<QLabel>(P_Find, "L_FindResult");
    for (QWidget* w : std::initializer_list<QWidget*>{L_Find, E_Find, Btn_FindNext, Btn_FindPrevious, L_FindResult})
        row->addWidget(w);
    row->addStretch(1);
    for (QPushButton* b : {Btn_FindNext, Btn_FindPrevious})
        b->setAutoDefault(false);
    connect(Btn_FindNext, &QPushButton::clicked, this, [this] { findCell(true); });
    connect(Btn_FindPrevious, &QPushButton::clicked, this, [this] { findCell(false); });
    P_Find->hide();
    layout->addWidget(P_Find);
}

void TFModbus_TCP_Master_Set_Access::showFindBar()
{
    P_Find->show();
    E_Find->setFocus(Qt::ShortcutFocusReason);
    // The old search text is selected, so typing replaces it and Enter repeats it.
    E_Find->selectAll();
}

void TFModbus_TCP_Master_Set_Access::findCell(bool forward)
{
    QTableView* grid = shownGrid();
    const RequestTable& table = requestModel(grid)->table();
    const QModelIndex current = grid->currentIndex();
    // Without a current cell the search starts at the row number of row 1, just before its first
    // field.
    const GridCell from = current.isValid() ? GridCell{current.row() + 1, current.column()} : GridCell{1, 0};
    // The qualified name is needed: inside the class, findCell alone means this method. Hidden
    // columns are made known to the search by the last argument.
    const std::optional<GridCell> found = marvex::findCell(table, E_Find->text(), from, forward, shownColumns(grid));
    if (!found) {
        L_FindResult->setText(ctx_.msg(Msg::AccessFindNothing).arg(E_Find->text()));
        return;
    }
    L_FindResult->clear();
    const QModelIndex cell = grid->model()->index(found->row - 1, found->column);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
}

void TFModbus_TCP_Master_Set_Access::makeProblems(QVBoxLayout* layout)
{
    LB_Problems = named<QListWidget>(this, "LB_Problems");
    LB_Problems->hide();
    layout->addWidget(LB_Problems);
    connect(LB_Problems, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The three data roles carry list, row and field in the order in which refreshProblems
        // stores them; both places must be changed together.
        const SdoList list = SdoList(item->data(Qt::UserRole).toInt());
        showCell(list, item->data(Qt::UserRole + 1).toInt(), RequestField(item->data(Qt::UserRole + 2).toInt()));
    });
}

// Refills the list from the failures already stored for each list, the read list first; it checks
// nothing itself. It runs after a recheck, and from Set_Lang to renew the texts in another
// language.
void TFModbus_TCP_Master_Set_Access::refreshProblems()
{
    LB_Problems->clear();
    for (SdoList list : {SdoList::Read, SdoList::Write})
        for (const RowCheckFailure& failure : problemsOf(list).failures()) {
            auto* item = new QListWidgetItem(failureText(list, failure, ctx_.messages));
            item->setData(Qt::UserRole, int(list));
            item->setData(Qt::UserRole + 1, failure.row);
            item->setData(Qt::UserRole + 2, int(failure.field()));
            LB_Problems->addItem(item);
        }
    fitListToLines(LB_Problems);
    // Rows that the end of a list moved in or out of the checks change colour too.
    for (QTableView* grid : {ACG_Modbus_Read, ACG_Modbus_Write})
        grid->viewport()->update();
}

} // namespace marvex
