/*
 * Edits the configuration's signal list in a grid and shows for each row where the requests carry
 * it. edits_ holds the rows as texts, reads_ holds what those texts mean, and SignalGridModel
 * shows both by reference. A change goes to edits_ first; then refresh, or rowsReset when rows may
 * have come, gone or moved, reads the rows again and tells the view. setLists has to run before
 * FormShow, as it decides which requests the signals are placed on. The signals file is written
 * only by OK, and only when checkSignalRows yields a list.
 */
#include "gui/signals/USignals.h"

#include "core/access/RequestRules.h"
#include "core/shell/AppContext.h"
#include "core/signals/SignalCsv.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalTemplates.h"
#include "core/tables/AreaMap.h"
#include "foundation/Convert.h"
#include "foundation/Files.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Prompter.h"
#include "gui/common/GuiWidgets.h"
#include "gui/signals/USignalColumns.h"
#include "gui/signals/USignalTemplates.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QDir>
#include "gui/common/FileDialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The read-only columns after the fields.
enum PlaceColumn : int {
    // Starts where the fields end, so a column below kSignalFieldCount is at the same time the
    // number of its SignalField. The model, the sorting and the editing all rely on that split.
    C_Byte = kSignalFieldCount,
    C_AreaBit,
    C_Plc,
    C_State,
    C_Count,
};

// A failing cell, and a torn signal's state, in the map's red for bits taken twice.
const QColor kFault(0xF4, 0xB4, 0xB4);
const QColor kTorn(0xE0, 0x20, 0x20);

QString rowsText(const std::vector<int>& rows)
{
    QStringList texts;
    for (const int row : rows)
        texts << QString::number(row);
    return texts.join(QStringLiteral(", "));
}

// The values of each column the mapping step shows.
constexpr int kShownValues = 3;

} // namespace

// The grid's model: the rows of the edits as texts, the read-only place columns, each failing
// cell marked with its reason as tooltip, the state in the colour of the carrying row.
class SignalGridModel : public QAbstractTableModel {
public:
    // Keeps references, not copies: the model shows whatever edits_ and reads_ hold at the moment.
    // Both must therefore be up to date before readsChanged or rowsReset makes the views ask
    // again.
    SignalGridModel(const SignalListEdits& edits, const std::vector<SignalRowRead>& reads, const MessageTable& messages,
                    QObject* parent)
        : QAbstractTableModel(parent)
        , edits_(edits)
        , reads_(reads)
        , messages_(messages)
    {
    }

    // Called with the row, the field and the text an editor gives.
    std::function<void(int, SignalField, const QString&)> onEdit;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent is a cell, and cells of a table have no children, so it has no rows.
        return parent.isValid() ? 0 : int(edits_.rows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : C_Count; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() < kSignalFieldCount)
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Row numbers count from 1, so the row at index 0 is headed 1.
        if (orientation == Qt::Vertical)
            return section + 1;
        // The heading messages follow each other in column order, the fields first and then the
        // place columns. A column put in between needs its message at the same position.
        return messages_.msg(Msg::SigWinHeading + section);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1, which becomes a huge number here; the next line turns it
        // away before anything is read with it.
        const auto row = std::size_t(index.row());
        if (!index.isValid() || row >= edits_.rows().size())
            return {};
        const int column = index.column();
        if (column < kSignalFieldCount)
            return fieldData(row, SignalField(column), role);
        return placeData(row, column, role);
    }

    // Passes the text on and stores nothing itself. The handler changes edits_ and, through
    // refresh, sends dataChanged for the whole grid, so no signal is sent here.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || index.column() >= kSignalFieldCount || !onEdit)
            return false;
        onEdit(index.row(), SignalField(index.column()), value.toString());
        return true;
    }

    void readsChanged()
    {
        // With no rows the last index would be row -1, which is not a valid range to announce.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, C_Count - 1));
    }
    // The rows themselves live in edits_, so nothing has to be done between begin and end. The
    // pair makes the views drop their indexes and selection and ask for the row count again.
    void rowsReset()
    {
        beginResetModel();
        endResetModel();
    }
    void headingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, C_Count - 1); }

private:
    QStringList faultsOf(std::size_t row, SignalField field) const
    {
        QStringList texts;
        // reads_ can be shorter than the rows until it is read again; a row without a reading
        // shows no faults.
        if (row < reads_.size())
            for (const SignalFault& fault : reads_[row].faults)
                if (fault.field == field)
                    texts << fault.text;
        return texts;
    }

    // Display and edit give the same raw text, so an editor opens with exactly what the cell
    // shows, even when it does not read. A field with several faults gets one tooltip line for
    // each.
    QVariant fieldData(std::size_t row, SignalField field, int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return edits_.rows()[row][std::size_t(field)];
        case Qt::ToolTipRole: {
            const QStringList faults = faultsOf(row, field);
            return faults.isEmpty() ? QVariant() : QVariant(faults.join(QLatin1Char('\n')));
        }
        case Qt::BackgroundRole: return faultsOf(row, field).isEmpty() ? QVariant() : QVariant(kFault);
        default: return {};
        }
    }

    // Stays blank for a row without a place, be it unread or not placeable. Byte and area bit are
    // shown only for a carried signal, while the PLC address shows for each row that has a place.
    QVariant placeData(std::size_t row, int column, int role) const
    {
        if (row >= reads_.size() || !reads_[row].place)
            return {};
        const SignalRowRead& read = reads_[row];
        const SignalPlace& place = *read.place;
        const bool carried = place.state == SignalState::Carried;
        if (role == Qt::BackgroundRole && column == C_State) {
            // Uses the colour of the first carrying request row, the same row the state text
            // names. A carried place must therefore have at least one entry in rows.
            if (carried)
                return QColor(QRgb(rowColour(place.rows.front())));
            return place.state == SignalState::Torn ? QVariant(kTorn) : QVariant();
        }
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case C_Byte: return carried ? QVariant(place.byte) : QVariant();
        case C_AreaBit: return carried && place.areaBit ? QVariant(*place.areaBit) : QVariant();
        case C_Plc: return read.plcAddress;
        case C_State:
            switch (place.state) {
            case SignalState::Carried: return messages_.msg(Msg::SigWinCarried).arg(place.rows.front());
            case SignalState::NotCarried: return messages_.msg(Msg::SigWinNotCarried);
            case SignalState::Torn:
                // A signal can be torn within a single request row or across several, and each
                // case has its own message. Rows 3 and 4 appear in the text as "3, 4".
                return messages_.msg(place.rows.size() == 1 ? Msg::SigWinTornOneRow : Msg::SigWinTorn)
                    .arg(rowsText(place.rows));
            }
            return {};
        default: return {};
        }
    }

    const SignalListEdits& edits_;
    const std::vector<SignalRowRead>& reads_;
    const MessageTable& messages_;
};

TFSignals::TFSignals(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFSignals", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
{
    FormCreate();
}

TFSignals::~TFSignals() = default;

void TFSignals::FormCreate()
{
    resize(1100, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addTitleBand(616, 66);
    P_Title->setFixedHeight(66);
    layout->addWidget(P_Title);
    L_SW_Code->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));

    L_NotPlaced = named<QLabel>(this, "L_NotPlaced");
    L_NotPlaced->setWordWrap(true);
    L_NotPlaced->setContentsMargins(8, 4, 8, 4);
    L_NotPlaced->hide();
    layout->addWidget(L_NotPlaced);

    // The model is handed the window's own edits_ and reads_, so these members may be given new
    // contents but the model never needs to be told of a new object.
    model_ = new SignalGridModel(edits_, reads_, ctx_.messages, this);
    model_->onEdit = [this](int row, SignalField field, const QString& text) {
        // setText returns false when there is nothing to take over, and then the rows are not read
        // again. An edit of one cell leaves the rows where they are, so refresh is enough and the
        // selection survives.
        if (edits_.setText(row, field, text))
            refresh();
    };
    G_Signals = named<QTableView>(this, "G_Signals");
    G_Signals->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    G_Signals->verticalHeader()->setDefaultSectionSize(G_Signals->fontMetrics().height() + 8);
    G_Signals->setModel(model_);
    // selectedBlock takes the bounds of the selection as one rectangle. With scattered cells those
    // bounds would take in cells the user did not select, and Delete would clear them too.
    G_Signals->setSelectionMode(QAbstractItemView::ContiguousSelection);
    G_Signals->setSelectionBehavior(QAbstractItemView::SelectItems);
    G_Signals->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                               | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    G_Signals->setWordWrap(false);
    QHeaderView* header = G_Signals->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TFSignals::sortByColumn);
    // Lets eventFilter take copy, paste and delete before the table handles the keys itself.
    G_Signals->installEventFilter(this);
    layout->addWidget(G_Signals, 1);

    L_Warnings = named<QLabel>(this, "L_Warnings");
    L_Warnings->setContentsMargins(8, 4, 8, 0);
    LB_Warnings = named<QListWidget>(this, "LB_Warnings");
    // Room for about four lines, after which the list scrolls: a line height of 16 gives 4 * 16 +
    // 8 = 72 pixels. The grid keeps the rest of the window.
    LB_Warnings->setMaximumHeight(4 * LB_Warnings->fontMetrics().height() + 8);
    L_Warnings->hide();
    LB_Warnings->hide();
    layout->addWidget(L_Warnings);
    layout->addWidget(LB_Warnings);

    P_Button = named<QWidget>(this, "P_Button");
    P_Button->setFixedHeight(40);
    Btn_OK = named<QPushButton>(P_Button, "Btn_OK");
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    Btn_AddRow = named<QPushButton>(P_Button, "Btn_AddRow");
    Btn_DeleteRow = named<QPushButton>(P_Button, "Btn_DeleteRow");
    Btn_Import = named<QPushButton>(P_Button, "Btn_Import");
    Btn_Export = named<QPushButton>(P_Button, "Btn_Export");
    Btn_SaveTemplate = named<QPushButton>(P_Button, "Btn_SaveTemplate");
    Btn_ApplyTemplate = named<QPushButton>(P_Button, "Btn_ApplyTemplate");
    for (QPushButton* b :
         {Btn_OK, Btn_Cancel, Btn_AddRow, Btn_DeleteRow, Btn_Import, Btn_Export, Btn_SaveTemplate, Btn_ApplyTemplate}) {
        // Enter belongs to the grid; no button is pressed by it.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    layout->addWidget(P_Button);

    connect(Btn_OK, &QPushButton::clicked, this, &TFSignals::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_AddRow, &QPushButton::clicked, this, &TFSignals::Btn_AddRowClick);
    connect(Btn_DeleteRow, &QPushButton::clicked, this, &TFSignals::Btn_DeleteRowClick);
    connect(Btn_Import, &QPushButton::clicked, this, &TFSignals::Btn_ImportClick);
    connect(Btn_Export, &QPushButton::clicked, this, &TFSignals::Btn_ExportClick);
    connect(Btn_SaveTemplate, &QPushButton::clicked, this, &TFSignals::Btn_SaveTemplateClick);
    connect(Btn_ApplyTemplate, &QPushButton::clicked, this, &TFSignals::Btn_ApplyTemplateClick);
    // The three steps are made once as children of this window and used again at each click, so
    // what a step keeps between showings, such as the template chosen last, is still there.
    columnsStep_ = new TFSignalColumns(ctx_, this);
    saveStep_ = new TFTemplateSave(ctx_, this);
    applyStep_ = new TFTemplateApply(ctx_, this);
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, &TFSignals::undo);
    // Both keys on every system, whatever the desktop's own redo key.
    auto* redo = new QShortcut(this);
    redo->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redo, &QShortcut::activated, this, &TFSignals::redo);

    // Import and export both get their file name here, and both stop when it is empty. Only saving
    // proposes a name, built from the configuration's name; opening starts without one.
    chooseCsvFile_ = [this](QWidget* parent, bool save, const QString& caption) {
        const QString filter = ctx_.msg(Msg::CsvFileType) + QStringLiteral(" (*.csv)");
        return chooseFile(
            ctx_, parent,
            {FileKind::Csv, save, caption, filter,
             save ? proposedFileName(ctx_.configuration.name, QStringLiteral("signals"), QStringLiteral(".csv"))
                  : QString()});
    };
    // After everything else, as it writes into the labels and buttons and runs refresh, which
    // needs model_ and the warning list. At this point there are no rows yet.
    Set_Lang();
}

void TFSignals::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::SigWinCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::SigWinDescription));
    layOutButtonRow({
        {Btn_OK, ctx_.msg(Msg::SigWinOk), ctx_.msg(Msg::SigWinOkHint)},
        {Btn_Cancel, ctx_.msg(Msg::SigWinCancel), ctx_.msg(Msg::SigWinCancelHint)},
        {Btn_AddRow, ctx_.msg(Msg::SigWinAddRow), ctx_.msg(Msg::SigWinAddRowHint)},
        {Btn_DeleteRow, ctx_.msg(Msg::SigWinDeleteRow), ctx_.msg(Msg::SigWinDeleteRowHint)},
        {Btn_Import, ctx_.msg(Msg::SigWinImportCsv), ctx_.msg(Msg::SigWinImportCsvHint)},
        {Btn_Export, ctx_.msg(Msg::SigWinExportCsv), ctx_.msg(Msg::SigWinExportCsvHint)},
        {Btn_SaveTemplate, ctx_.msg(Msg::SigWinSaveTemplate), ctx_.msg(Msg::SigWinSaveTemplateHint)},
        {Btn_ApplyTemplate, ctx_.msg(Msg::SigWinApplyTemplate), ctx_.msg(Msg::SigWinApplyTemplateHint)},
    });
    L_NotPlaced->setText(ctx_.msg(Msg::SigWinNotPlaced));
    L_Warnings->setText(ctx_.msg(Msg::SigWinWarnings));
    model_->headingsChanged();
    // The texts of the cells (faults, states, warnings) are in the language too.
    refresh();
    // After refresh, because the new headings and state texts decide how wide the columns must be.
    G_Signals->resizeColumnsToContents();
}

// Reads both request tables and keeps them as the configuration to place signals on, but only when
// neither has a failure. One bad request in either table leaves placedOn_ empty: the rows are then
// read without requests, and FormShow shows the L_NotPlaced note. The grid is not read again here;
// FormShow does that.
void TFSignals::setLists(const RequestTable& read, const RequestTable& write, const AccessParameters& params)
{
    const RequestListRead readList = readRequestList(read, params);
    const RequestListRead writeList = readRequestList(write, params);
    placedOn_.reset();
    if (readList.failures.empty() && writeList.failures.empty()) {
        Configuration placed;
        placed.access = params;
        placed.read = readList.requests;
        placed.write = writeList.requests;
        placedOn_ = std::move(placed);
    }
}

// Starts each showing afresh from the signals file, with sorting and any earlier load failure
// forgotten. A change waiting in changeOnShow_ is applied to the loaded list afterwards, as an
// edit the user can still cancel.
void TFSignals::FormShow()
{
    L_NotPlaced->setVisible(!placedOn_);
    const QString path = ctx_.configuration.signalsPath();
    const Expected<SignalList, Error> loaded = loadSignals(path, ctx_.messages);
    // Taken out before anything can fail, so the change runs for this showing at most. If the file
    // does not load, it is dropped and not kept for the next showing.
    const LoadedChange change = std::exchange(changeOnShow_, {});
    loadFailure_.clear();
    // A file that does not load leaves an empty grid; loadFailure_, set further down, then keeps
    // OK from writing that emptiness over the file.
    edits_.load(loaded.value_or(SignalList{}));
    // No column counts as sorted, so the first click on any heading sorts ascending.
    sortColumn_ = -1;
    G_Signals->horizontalHeader()->setSortIndicatorShown(false);
    rowsReset();
    G_Signals->resizeColumnsToContents();
    // Wide enough for every column, within the screen.
    int columns = G_Signals->verticalHeader()->width() + 2 * G_Signals->frameWidth()
                  + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    for (int c = 0; c < model_->columnCount(); ++c)
        columns += G_Signals->columnWidth(c);
    // Leaves 40 pixels of the screen free: on an available width of 1366 the window asks for at
    // most 1326.
    if (const QScreen* s = screen())
        columns = std::min(columns, s->availableGeometry().width() - 40);
    // Only ever widens. A window the user has made wider than its columns keeps its width.
    resize(std::max(width(), columns), height());
    G_Signals->setCurrentIndex(model_->index(0, 0));
    G_Signals->setFocus();
    // The messages come last, when the grid is already filled and sized behind them.
    if (!loaded) {
        loadFailure_ =
            withReason(ctx_.msg(Msg::SigWinFileNotRead).arg(QDir::toNativeSeparators(path)), loaded.error().text);
        prompter_.error(this, loadFailure_);
    } else if (change) {
        // The change gets the loaded list and returns a whole new one or a reason. On a reason the
        // grid keeps the list as loaded.
        if (const Expected<SignalList, QString> changed = change(*loaded); !changed)
            prompter_.error(this, changed.error());
        else if (edits_.replace(*changed))
            rowsReset();
    }
}

// Reads every row again, not just the edited one, and rebuilds the warnings from the whole list.
// Use it when the rows kept their number and order; otherwise rowsReset is needed, since
// dataChanged does not tell the view of new or missing rows.
void TFSignals::refresh()
{
    reads_ = readSignalRows(edits_.rows(), placedOn_ ? &*placedOn_ : nullptr, ctx_.messages);
    // After reads_ is assigned, because the view answers by asking the model, which looks into
    // reads_.
    model_->readsChanged();
    const SignalRowsCheck check = checkSignalRows(edits_.rows(), placedOn_ ? &*placedOn_ : nullptr, ctx_.messages);
    LB_Warnings->clear();
    LB_Warnings->addItems(check.warnings);
    L_Warnings->setVisible(!check.warnings.isEmpty());
    LB_Warnings->setVisible(!check.warnings.isEmpty());
}

// For changes that may add, remove or move rows. The reset loses the current cell, so its position
// is kept and set again, moved up if the rows have become fewer: with row 9 current and 9 rows
// left, row 8 becomes current. With no rows left there is no current cell.
void TFSignals::rowsReset()
{
    const QModelIndex current = G_Signals->currentIndex();
    // Before the reset, so that a view asking at once finds readings that match the new rows.
    reads_ = readSignalRows(edits_.rows(), placedOn_ ? &*placedOn_ : nullptr, ctx_.messages);
    model_->rowsReset();
    refresh();
    if (current.isValid() && model_->rowCount() > 0)
        G_Signals->setCurrentIndex(model_->index(std::min(current.row(), model_->rowCount() - 1), current.column()));
}

// Saves in steps that each keep the window open on failure: the load must have worked, the rows
// must check, and the file must be written. Only then does the window close.
void TFSignals::Btn_OKClick()
{
    // The grid then started empty instead of with the file's signals. The failure stands until the
    // next FormShow, so even rows typed or imported since cannot replace the file that was not
    // read.
    if (!loadFailure_.isEmpty()) {
        prompter_.error(this, loadFailure_);
        return;
    }
    const SignalRowsCheck check = checkSignalRows(edits_.rows(), placedOn_ ? &*placedOn_ : nullptr, ctx_.messages);
    if (!check.signalList) {
        prompter_.error(this, (QStringList{ctx_.msg(Msg::SigWinNotSaved)} + check.refusals).join(QLatin1Char('\n')));
        return;
    }
    const QString path = ctx_.configuration.signalsPath();
    if (const Result<> saved = saveSignals(path, *check.signalList); !saved) {
        prompter_.error(
            this, withReason(ctx_.msg(Msg::SigWinFileNotWritten).arg(QDir::toNativeSeparators(path)), saved.error()));
        return;
    }
    // Makes the saved list the new starting point of the edits, so that what has just been written
    // no longer counts as an unsaved change.
    edits_.load(*check.signalList);
    accept();
}

// Puts the new row below the current one, or at the end when no cell is current. With row 2
// current the new row gets index 3, which the grid numbers 4.
void TFSignals::Btn_AddRowClick()
{
    const QModelIndex current = G_Signals->currentIndex();
    const int at = current.isValid() ? current.row() + 1 : int(edits_.rows().size());
    if (!edits_.addRow(at))
        return;
    rowsReset();
    // After rowsReset, which puts the current cell back to where it was before; here it moves to
    // the first field of the new row.
    G_Signals->setCurrentIndex(model_->index(at, 0));
}

// Deletes whole rows, from the top to the bottom of the selected block, whichever columns are
// selected. Without a selection that is the row of the current cell.
void TFSignals::Btn_DeleteRowClick()
{
    const std::optional<CellBlock> block = selectedBlock();
    if (block && edits_.deleteRows(block->top, block->bottom))
        rowsReset();
}

// Reads the file once and decides by its header. Marvex's own header needs no mapping and is
// imported at once; any other goes through the mapping step, which works on the same bytes, so a
// change of the file on disk meanwhile has no effect.
void TFSignals::Btn_ImportClick()
{
    const QString path = chooseCsvFile_(this, false, ctx_.msg(Msg::FileTitleImportSignals));
    if (path.isEmpty())
        return;
    const Result<QByteArray> bytes = readWholeFile(path, kTableFileLimit);
    if (!bytes) {
        prompter_.error(this, bytes.error());
        return;
    }
    const Expected<SignalCsvLayout, QString> layout = signalCsvLayout(*bytes, kShownValues, ctx_.messages);
    if (!layout) {
        prompter_.error(this, ctx_.msg(Msg::CsvNotImported).arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n')
                                  + layout.error());
        return;
    }
    if (layout->ownHeader) {
        importCsv(path, *bytes, {});
        return;
    }
    // Another header: its columns are mapped first, and the step stays open while the file is
    // refused.
    columnsStep_->setFile(path, *bytes, *layout);
    // Captures path, bytes and the window by reference. That holds because exec() returns only
    // when the step is closed, while these locals still exist.
    columnsStep_->setImport([&](const SignalColumnMapping& mapping) { return importCsv(path, *bytes, mapping); });
    columnsStep_->exec();
    // Drops the callback before the locals it refers to go out of scope.
    columnsStep_->setImport({});
}

// Takes the whole file or nothing: on any refusal the grid stays as it is, and the result false
// keeps an open mapping step open. On success the imported signals replace all rows, as one edit
// that reaches the signals file only with OK.
bool TFSignals::importCsv(const QString& path, const QByteArray& bytes, const SignalColumnMapping& mapping)
{
    const QString shown = QDir::toNativeSeparators(path);
    const Expected<SignalCsvImport, QStringList> imported = readSignalListCsv(bytes, mapping, ctx_.messages);
    if (!imported) {
        const QStringList lines = QStringList{ctx_.msg(Msg::CsvNotImported).arg(shown)} + imported.error();
        // The message belongs to the step when the import came from there, and to this window when
        // the file had its own header and the step was never shown.
        prompter_.error(columnsStep_->isVisible() ? static_cast<QWidget*>(columnsStep_) : this,
                        lines.join(QLatin1Char('\n')));
        return false;
    }
    edits_.replace(imported->signalList);
    rowsReset();
    const QString form =
        ctx_.msg(imported->form == SignalAddressForm::RegisterNumber ? Msg::SignalAddressesRegisterNumbers
                                                                     : Msg::SignalAddressesProtocol);
    const std::size_t count = imported->signalList.size();
    prompter_.information(this, count == 1 ? ctx_.msg(Msg::SignalImportedOne).arg(shown, form)
                                           : ctx_.msg(Msg::SignalsImported).arg(QString::number(count), shown, form));
    return true;
}

// Exports the rows as they stand in the grid, saved or not. They must all check first, and that
// happens before a file is asked for, so the user does not pick a name in vain.
void TFSignals::Btn_ExportClick()
{
    // Checked without a configuration, so the request lists have no part in what can be exported.
    const SignalRowsCheck check = checkSignalRows(edits_.rows(), nullptr, ctx_.messages);
    if (!check.signalList) {
        prompter_.error(this, (QStringList{ctx_.msg(Msg::SigWinNotExported)} + check.refusals).join(QLatin1Char('\n')));
        return;
    }
    QString path = chooseCsvFile_(this, true, ctx_.msg(Msg::FileTitleExportSignals));
    if (path.isEmpty())
        return;
    // A name without an extension gets the one spreadsheet programs know the file by.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (const Result<> written = writeSignalListCsv(path, *check.signalList, ctx_.messages); !written) {
        prompter_.error(this, written.error());
        return;
    }
    prompter_.information(this, ctx_.msg(Msg::FileWritten).arg(QDir::toNativeSeparators(path)));
}

// Gives the rows as signals for the two template actions. When they do not check, it has already
// shown the refusals under the given heading, so a caller just returns.
std::optional<SignalList> TFSignals::rowSignals(Msg heading)
{
    const SignalRowsCheck check = checkSignalRows(edits_.rows(), nullptr, ctx_.messages);
    if (!check.signalList)
        prompter_.error(this, (QStringList{ctx_.msg(heading)} + check.refusals).join(QLatin1Char('\n')));
    return check.signalList;
}

// Comes from the last reading, so it is empty not only without a current cell but also when the
// current row does not read as a signal. Callers use it just to propose values.
std::optional<Signal> TFSignals::currentSignal() const
{
    const QModelIndex current = G_Signals->currentIndex();
    if (!current.isValid() || std::size_t(current.row()) >= reads_.size())
        return std::nullopt;
    return reads_[std::size_t(current.row())].signal;
}

void TFSignals::Btn_SaveTemplateClick()
{
    const std::optional<SignalList> signalList = rowSignals(Msg::SigTplNotSaved);
    if (!signalList)
        return;
    // The slaves of the list, each address and port once, in list order.
    struct SlaveOfList {
        Ipv4Address address;
        int port;
        QString text;
    };
    // slaves and texts grow together, so one index serves both, and the index the step returns
    // finds the address and port. Signals of slaves A, B, A give two entries; with a signal of B
    // current, proposed is 1.
    std::vector<SlaveOfList> slaves;
    QStringList texts;
    const std::optional<Signal> current = currentSignal();
    int proposed = 0;
    for (const Signal& s : *signalList) {
        const QString text = signalSlaveText(s);
        if (!texts.contains(text)) {
            slaves.push_back({s.slave, s.port, text});
            texts << text;
        }
        if (current && current->slave == s.slave && current->port == s.port)
            proposed = int(texts.indexOf(text));
    }
    if (slaves.empty()) {
        prompter_.error(this, ctx_.msg(Msg::SigTplNoSignals));
        return;
    }
    saveStep_->setSlaves(texts, proposed);
    // Works on the locals above by reference, so it must be taken back before this method returns.
    // Each false leaves the step open with the user's input.
    saveStep_->setAction([&]() {
        const QString name = saveStep_->name();
        // A choice without a current item gives -1, which the clamp turns into the first slave;
        // slaves is not empty here.
        const SlaveOfList& slave = slaves[std::size_t(std::clamp(saveStep_->slave(), 0, int(slaves.size()) - 1))];
        // Before the name is used for a path, so that neither the look for an existing file nor
        // the saving works with a name that is not valid.
        if (!isTemplateName(name)) {
            prompter_.error(saveStep_, ctx_.msg(Msg::TemplateNameNotValid).arg(name));
            return false;
        }
        // An existing template is replaced only after a yes. A no is not an error, so no message
        // follows and the user can enter another name.
        if (QFileInfo::exists(templatePath(ctx_.workspace, name))
            && !prompter_.question(saveStep_, ctx_.msg(Msg::SigTplReplace).arg(name)))
            return false;
        const SignalList ofSlave = signalsOfSlave(*signalList, slave.address, slave.port);
        if (const Result<> saved = saveTemplate(ctx_.workspace, name, ofSlave, ctx_.messages); !saved) {
            prompter_.error(saveStep_, saved.error());
            return false;
        }
        const QString path = QDir::toNativeSeparators(templatePath(ctx_.workspace, name));
        prompter_.information(
            saveStep_, ofSlave.size() == 1
                           ? ctx_.msg(Msg::TemplateSavedOne).arg(slave.text, name, path)
                           : ctx_.msg(Msg::TemplateSaved).arg(QString::number(ofSlave.size()), slave.text, name, path));
        return true;
    });
    saveStep_->exec();
    // The action refers to locals of this method and must not outlive them in the step.
    saveStep_->setAction({});
}

// Adds the chosen template's signals for a given slave and unit to the end of the rows. The rows
// already there must check first, since the new signals are fitted to the whole list.
void TFSignals::Btn_ApplyTemplateClick()
{
    const std::optional<SignalList> signalList = rowSignals(Msg::SigTplNotApplied);
    if (!signalList)
        return;
    const QStringList names = templateNames(ctx_.workspace);
    if (names.isEmpty()) {
        prompter_.error(this, ctx_.msg(Msg::SigTplNone));
        return;
    }
    const std::optional<Signal> current = currentSignal();
    // Proposes the slave and unit of the current signal, or an empty slave and unit 1 when no
    // signal is current.
    applyStep_->setTemplates(names, current ? signalSlaveText(*current) : QString(),
                             QString::number(current ? current->unit : 1));
    applyStep_->setAction([&]() {
        // Every refusal before the append goes through here, so the rows are untouched when the
        // step stays open and the user can simply correct the input.
        auto refuse = [&](const QStringList& refusals) {
            prompter_.error(applyStep_,
                            (QStringList{ctx_.msg(Msg::SigTplNotApplied)} + refusals).join(QLatin1Char('\n')));
            return false;
        };
        const QString name = applyStep_->templateName();
        if (name.isEmpty())
            return refuse({ctx_.msg(Msg::SigTplChoose)});
        const Expected<TemplateTarget, QStringList> target =
            templateTargetOf(applyStep_->slave(), applyStep_->unit(), ctx_.messages);
        if (!target)
            return refuse(target.error());
        const Expected<SignalList, Error> templateSignals = loadTemplate(ctx_.workspace, name, ctx_.messages);
        if (!templateSignals)
            return refuse({templateSignals.error().text});
        const Expected<SignalList, QStringList> applied = withTemplateApplied(
            *signalList, *templateSignals, target->slave, target->port, target->unit, ctx_.messages);
        if (!applied)
            return refuse(applied.error());
        // Taken before the append: it is the grid row where the new signals will start, and both
        // the current cell and the loop below need it.
        const auto firstNew = std::size_t(edits_.rows().size());
        // applied holds the old signals followed by the new ones, so only the part behind the old
        // count is added. With 12 signals and 5 from the template, elements 12 to 16 go in, and
        // the texts of the existing rows are not rewritten.
        edits_.append(SignalList(applied->begin() + std::ptrdiff_t(signalList->size()), applied->end()));
        // Before the loop below, which needs reads_ to cover the new rows.
        rowsReset();
        // If the template brought no signals, firstNew is one past the end, and the last row is
        // taken instead: with 12 rows, 11 and not 12.
        G_Signals->setCurrentIndex(model_->index(int(std::min(firstNew, edits_.rows().size() - 1)), 0));
        // Applying makes no requests: the new signals no request carries yet are named.
        QStringList notCarried;
        for (std::size_t i = firstNew; i < reads_.size(); ++i)
            if (!reads_[i].place || reads_[i].place->state != SignalState::Carried)
                notCarried << (reads_[i].signal ? reads_[i].signal->name : QString());
        // Shown as the user typed it, apart from the trimming, while the unit is the number read
        // from its text.
        const QString slave = trimControl(applyStep_->slave());
        const QString unit = QString::number(target->unit);
        QString text =
            templateSignals->size() == 1
                ? ctx_.msg(Msg::TemplateAppliedOne).arg(name, slave, unit)
                : ctx_.msg(Msg::TemplateApplied).arg(QString::number(templateSignals->size()), name, slave, unit);
        if (!notCarried.isEmpty())
            text += QLatin1Char('\n') + ctx_.msg(Msg::SigTplNotCarried) + QLatin1Char('\n')
                    + notCarried.join(QLatin1Char('\n'));
        prompter_.information(applyStep_, text);
        return true;
    });
    applyStep_->exec();
    applyStep_->setAction({});
}

// Cancel comes here as well, because its click is connected to the virtual QDialog::reject.
// Unsaved edits need a yes before they are dropped; a window that is not visible closes without
// asking.
void TFSignals::reject()
{
    if (isVisible() && edits_.changed() && !prompter_.question(this, ctx_.msg(Msg::ExitWithoutSaving)))
        return;
    MarvexDialog::reject();
}

// Takes three keys from the grid: copy and paste work on blocks of cells, and Delete empties the
// selected ones. Returning true keeps the table from handling the key too, as its own copy takes
// only the current cell. Keys typed into an open cell editor go to that editor first.
bool TFSignals::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == G_Signals && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copyCells();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteCells();
            return true;
        }
        // Only the plain key clears; Shift+Delete and the like go on to the table.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            clearCells();
            return true;
        }
    }
    return MarvexDialog::eventFilter(watched, event);
}

// Gives the rectangle around the selection with both ends included: cells in rows 2 to 3 and
// columns 1 to 2 give top 2, bottom 3, left 1, right 2. Without a selection it is the current cell
// alone, and without that it is empty. The block is not cut to the field columns, so it can reach
// into the read-only ones.
std::optional<CellBlock> TFSignals::selectedBlock() const
{
    std::vector<GridCell> selected;
    for (const QModelIndex& index : G_Signals->selectionModel()->selectedIndexes())
        selected.push_back({index.row(), index.column()});
    std::optional<GridCell> current;
    if (const QModelIndex c = G_Signals->currentIndex(); c.isValid())
        current = GridCell{c.row(), c.column()};
    std::optional<CellBlock> block;
    for (const GridCell& cell : selected) {
        if (!block)
            block = CellBlock{cell.row, cell.row, cell.column, cell.column};
        block->top = std::min(block->top, cell.row);
        block->bottom = std::max(block->bottom, cell.row);
        block->left = std::min(block->left, cell.column);
        block->right = std::max(block->right, cell.column);
    }
    if (!block && current)
        block = CellBlock{current->row, current->row, current->column, current->column};
    return block;
}

void TFSignals::copyCells()
{
    if (const std::optional<CellBlock> block = selectedBlock())
        QGuiApplication::clipboard()->setText(edits_.blockText(*block));
}

// Pastes from the current cell, or from the top left cell when none is current. It resets the rows
// and does not just refresh them, so the grid is right whatever the paste did to their number.
void TFSignals::pasteCells()
{
    const QModelIndex current = G_Signals->currentIndex();
    const GridCell from = current.isValid() ? GridCell{current.row(), current.column()} : GridCell{0, 0};
    if (edits_.paste(QGuiApplication::clipboard()->text(), from))
        rowsReset();
}

// Clearing empties texts but leaves the rows in place, so refresh is enough and the selection
// stays.
void TFSignals::clearCells()
{
    if (const std::optional<CellBlock> block = selectedBlock(); block && edits_.clear(*block))
        refresh();
}

// A step back can bring back deleted rows or take away added ones, so the grid is reset; with
// nothing to undo it is left alone.
void TFSignals::undo()
{
    if (edits_.undo())
        rowsReset();
}

void TFSignals::redo()
{
    if (edits_.redo())
        rowsReset();
}

// Sorts the rows in edits_ themselves, not just their view, so the new order is also the one OK
// saves and export writes. Place columns are ignored, as their values are not texts of the edits.
// Clicking column 2 twice sorts ascending and then descending; a click on column 0 after that
// starts ascending again.
void TFSignals::sortByColumn(int column)
{
    if (column < 0 || column >= kSignalFieldCount)
        return;
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    QHeaderView* header = G_Signals->horizontalHeader();
    header->setSortIndicatorShown(true);
    // Set by hand to match sortAscending_, and also when the rows were already in that order and
    // nothing moves.
    header->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (edits_.sortBy(SignalField(column), sortAscending_))
        rowsReset();
}

} // namespace marvex
