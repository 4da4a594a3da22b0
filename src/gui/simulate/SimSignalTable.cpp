/*
 * Shows signals in a table, one row each, and drives their recording to a file. setPlaced() takes
 * the signals and drops the engine, so setSimulator() has to follow it before values are decoded;
 * the rows are then built once by fillRows() and brought up to date by refresh(). A typed value
 * comes back through cellChanged into valueEdited(), which tells it from the table's own filling
 * by filling_. The recorder works on the same values_ and engine as the table and therefore ends
 * before either is replaced.
 */
#include "gui/simulate/SimSignalTable.h"

#include "core/shell/AppContext.h"
#include "core/simulate/SimRecorder.h"
#include "core/simulate/Simulator.h"
#include "foundation/Prompter.h"
#include "gui/common/GuiWidgets.h"

#include <QDateTime>
#include <QDir>
#include "gui/common/FileDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The order is that of kTitles: a new column needs its title at the same place there.
enum Column { C_Name, C_Value, C_Unit, C_Raw, C_Stale, C_Changed, ColumnCount };

constexpr Msg kTitles[ColumnCount] = {Msg::SimSigColName, Msg::SimSigColValue, Msg::SimSigColUnit,
                                      Msg::SimSigColRaw,  Msg::SimSigColStale, Msg::SimSigColChanged};

const QColor kStaleColour(255, 214, 153); // as the stale bytes of the input area

bool writable(const SimSignal& s)
{
    return s.carried() && s.signal.list == SdoList::Write;
}

// The table, telling whether a cell is being edited.
class SignalGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // state() is protected in QAbstractItemView, so only a subclass can tell this to the table.
    bool editing() const { return state() == EditingState; }
};

// Leaves an unchanged cell alone, so a refresh sets off change signals and repaints only where a
// text differs.
void setText(QTableWidgetItem* item, const QString& text)
{
    if (item->text() != text)
        item->setText(text);
}

} // namespace

SimSignalTable::SimSignalTable(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , ctx_(context)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("W_Signals"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    L_Signals = named<QLabel>(this, "L_Signals");
    Btn_Record = named<QPushButton>(this, "Btn_Record");
    heading->addWidget(L_Signals);
    heading->addStretch();
    heading->addWidget(Btn_Record);
    column->addLayout(heading);
    // Has to be a SignalGrid, as refresh() casts G_Signals to one without a check.
    G_Signals = named<SignalGrid>(this, "G_Signals", 0, int(ColumnCount));
    G_Signals->verticalHeader()->hide();
    G_Signals->horizontalHeader()->setStretchLastSection(true);
    G_Signals->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    column->addWidget(G_Signals, 1);
    // Shows the state of the recording and also the reason a typed value was refused.
    L_Record_State = named<QLabel>(this, "L_Record_State");
    // A long line wraps in the width the window gives; it never widens the window.
    L_Record_State->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    L_Record_State->setWordWrap(true);
    L_Record_State->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(L_Record_State);
    connect(G_Signals, &QTableWidget::cellChanged, this, &SimSignalTable::valueEdited);
    connect(Btn_Record, &QPushButton::clicked, this, &SimSignalTable::Btn_RecordClick);
    chooseFile_ = [this](QWidget* parentWidget, const QString& caption) {
        return chooseFile(
            ctx_, parentWidget,
            {FileKind::Recording, true, caption, QStringLiteral("*.csv"),
             proposedFileName(ctx_.configuration.name, QStringLiteral("recording"), QStringLiteral(".csv"))});
    };
    // Stays hidden until setPlaced() brings signals. setLang() comes last because it writes to the
    // widgets made above.
    hide();
    setLang();
}

// Defined here, where SimRecorder is a complete type, as unique_ptr needs to delete it. Members go
// in reverse order of declaration, so the recorder goes before the values it refers to.
SimSignalTable::~SimSignalTable() = default;

void SimSignalTable::setLang()
{
    L_Signals->setText(ctx_.msg(Msg::SimSigTitle));
    QStringList titles;
    for (const Msg title : kTitles)
        titles << ctx_.msg(title);
    G_Signals->setHorizontalHeaderLabels(titles);
    showRecording();
    fillRows();
}

void SimSignalTable::setPlaced(std::vector<SimSignal> placed)
{
    // values_ was built from the old signals, so it goes before placed_ changes; otherwise the
    // rows and values_ could disagree on their number.
    setSimulator(nullptr);
    placed_ = std::move(placed);
    setVisible(!placed_.empty());
    fillRows();
}

void SimSignalTable::setSimulator(Simulator* simulator)
{
    // The recorder holds on to *values_ and the old engine, so it is stopped and destroyed before
    // values_ is.
    if (recorder_)
        recorder_->stop();
    recorder_.reset();
    values_.reset();
    simulator_ = simulator;
    if (simulator_ && !placed_.empty()) {
        values_ = std::make_unique<SimSignals>(placed_, *simulator_, ctx_.messages);
        // written_ is looked up at each call, so setWritten() may also come after the engine is
        // set.
        values_->setWritten([this](int position, const QByteArray& bytes) {
            if (written_)
                written_(position, bytes);
        });
    }
    fillRows();
    showRecording();
}

// A row per signal: its name, unit and tooltip stay; the other cells follow the run.
void SimSignalTable::fillRows()
{
    // setItem() and setText() raise cellChanged, which valueEdited() ignores while this is set. It
    // is cleared before refresh(), which sets and clears it for itself.
    filling_ = true;
    G_Signals->setRowCount(int(placed_.size()));
    for (int row = 0; row < int(placed_.size()); ++row) {
        const SimSignal& s = placed_[std::size_t(row)];
        for (int c = 0; c < ColumnCount; ++c) {
            // setItem() hands the item to the table, which deletes the one it replaces.
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                           | (c == C_Value && writable(s) ? Qt::ItemIsEditable : Qt::NoItemFlags));
            G_Signals->setItem(row, c, item);
        }
        G_Signals->item(row, C_Name)->setText(s.signal.name);
        G_Signals->item(row, C_Name)->setToolTip(s.signal.description);
        G_Signals->item(row, C_Unit)->setText(s.signal.units);
        if (writable(s))
            G_Signals->item(row, C_Value)->setToolTip(ctx_.msg(Msg::SimSigWriteHint));
    }
    filling_ = false;
    refresh();
}

void SimSignalTable::refresh()
{
    if (recorder_ && simulator_ && !simulator_->running())
        recorder_->stop();
    showRecording();
    if (values_)
        values_->updateWrites();
    filling_ = true;
    for (int row = 0; row < G_Signals->rowCount(); ++row) {
        // Without an engine the row comes from placed_ as it was given; the same row number serves
        // both.
        const SimSignal& s = values_ ? values_->at(row) : placed_[std::size_t(row)];
        // While this cell is edited its whole row is passed over, so raw bytes, stale mark and
        // time also wait for a later refresh.
        QTableWidgetItem* value = G_Signals->item(row, C_Value);
        // A cell being edited keeps what is typed there.
        if (static_cast<const SignalGrid*>(G_Signals)->editing() && G_Signals->currentItem() == value)
            continue;
        if (!s.carried()) {
            setText(value, ctx_.msg(s.place.state == SignalState::Torn ? Msg::SimSigTorn : Msg::SimSigNotCarried));
            value->setForeground(QBrush(Qt::gray));
        } else {
            setText(value, s.text);
        }
        // The bytes 0x0A and 0xFF read "0A FF"; without a raw value the cell is empty.
        setText(G_Signals->item(row, C_Raw), s.raw ? QString::fromLatin1(s.held.toHex(' ')).toUpper() : QString());
        const bool stale = values_ && values_->stale(row);
        QTableWidgetItem* staleItem = G_Signals->item(row, C_Stale);
        setText(staleItem, stale ? ctx_.msg(Msg::SimSigStaleMark) : QString());
        staleItem->setBackground(stale ? QBrush(kStaleColour) : QBrush());
        // A time of 0 leaves the cell empty instead of showing the start of the epoch.
        setText(G_Signals->item(row, C_Changed),
                s.changedMs == 0
                    ? QString()
                    : QDateTime::fromMSecsSinceEpoch(s.changedMs).toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    filling_ = false;
}

void SimSignalTable::valueEdited(int row, int column)
{
    if (filling_ || column != C_Value || !values_)
        return;
    const QString text = G_Signals->item(row, column)->text();
    // Closing the editor on the text already held writes nothing.
    if (text == values_->at(row).text)
        return;
    const Result<> written = values_->write(row, text);
    filling_ = true;
    // The cell takes the text values_ holds after the attempt: on success the value as it is
    // written out there, on a refusal the one from before.
    G_Signals->item(row, column)->setText(values_->at(row).text);
    filling_ = false;
    if (!written) {
        L_Record_State->setText(written.error());
        prompter_.error(this, written.error());
    }
    refresh();
}

void SimSignalTable::Btn_RecordClick()
{
    // The same button starts and stops. The caption is not changed here, as recordEnded() sees to
    // it.
    if (recorder_ && recorder_->recording()) {
        recorder_->stop();
        return;
    }
    if (!values_ || !simulator_ || !simulator_->running())
        return;
    const QString path = chooseFile_(this, ctx_.msg(Msg::FileTitleRecording));
    if (path.isEmpty())
        return;
    RecordOptions options;
    options.path = path;
    recorder_ = std::make_unique<SimRecorder>(*values_, *simulator_, options, ctx_.messages);
    // Connected before start(), so that no end reported from then on is missed.
    connect(recorder_.get(), &SimRecorder::ended, this, &SimSignalTable::recordEnded);
    if (const Result<> started = recorder_->start(); !started) {
        // A recorder that did not start is dropped, which leaves the button offering to record.
        recorder_.reset();
        prompter_.error(this, started.error());
        return;
    }
    L_Record_State->setText(ctx_.msg(Msg::SimRecordStarted).arg(QDir::toNativeSeparators(path)));
    showRecording();
}

void SimSignalTable::recordEnded(const QString& text)
{
    L_Record_State->setText(text);
    // The button follows once the recorder's signal has returned.
    QMetaObject::invokeMethod(this, &SimSignalTable::showRecording, Qt::QueuedConnection);
}

void SimSignalTable::showRecording()
{
    // A running recording can always be stopped; starting one needs a running engine and values_,
    // which stays null when the configuration has no signals.
    const bool recording = recorder_ && recorder_->recording();
    Btn_Record->setText(ctx_.msg(recording ? Msg::SimRecordStop : Msg::SimRecord));
    Btn_Record->setEnabled(recording || (simulator_ && simulator_->running() && values_));
}

} // namespace marvex
