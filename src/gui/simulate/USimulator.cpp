#include "gui/simulate/USimulator.h"

#include "core/access/SdoFile.h"
#include "core/shell/AppContext.h"
#include "core/access/AreaPlace.h"
#include "core/simulate/HexBytes.h"
#include "foundation/Files.h"
#include "foundation/Prompter.h"
#include "gui/simulate/ByteOrderFinderPanel.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace marvex {

namespace {

constexpr int kRefreshMs = 250;
constexpr int kGridColumns = 8; // bytes a line: room for the eight bits of a byte under its hex value
constexpr int kLogLines = 2000;

enum Column {
    C_List,
    C_Row,
    C_Mnemonic,
    C_Slave,
    C_Type,
    C_Address,
    C_Points,
    C_State,
    C_LastAnswer,
    C_Answers,
    C_Errors,
    C_Exception,
    C_Data,
    ColumnCount
};

constexpr Msg kColumnTitles[ColumnCount] = {
    Msg::SimColList,    Msg::SimColRow,       Msg::SimColMnemonic, Msg::SimColSlave,      Msg::SimColType,
    Msg::SimColAddress, Msg::SimColPoints,    Msg::SimColState,    Msg::SimColLastAnswer, Msg::SimColAnswers,
    Msg::SimColErrors,  Msg::SimColException, Msg::SimColData,
};

// The background of an input byte whose request has not been answered lately.
const QColor kStaleColour(255, 214, 153);
// The item roles of a grid cell: the bits its bit requests use, its tooltip without the mark
// of old values, and whether it is marked.
constexpr int kBitMaskRole = Qt::UserRole;
constexpr int kTipRole = Qt::UserRole + 1;
constexpr int kStaleRole = Qt::UserRole + 2;

QString hexByte(char byte)
{
    return QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
}

// A grid of one area: a cell a byte, eight bytes a line, in a fixed font.
QTableWidget* makeAreaGrid(QWidget* parent, const char* name, bool editable)
{
    auto* grid = named<QTableWidget>(parent, name, 0, kGridColumns);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Room for the eight bits of a byte; a narrow window scrolls instead of cutting them.
    grid->horizontalHeader()->setMinimumSectionSize(grid->fontMetrics().horizontalAdvance(QStringLiteral("00000000"))
                                                    + 8);
    grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    QStringList columns;
    for (int c = 0; c < kGridColumns; ++c)
        columns << QString::number(c);
    grid->setHorizontalHeaderLabels(columns);
    return grid;
}

} // namespace

// The request table over the engine's statuses; refresh() repaints it as a whole.
class SimRequestModel : public QAbstractTableModel {
public:
    SimRequestModel(const AppContext& context, QObject* parent)
        : QAbstractTableModel(parent)
        , ctx_(context)
    {
    }

    void setMnemonics(std::vector<QString> mnemonics) { mnemonics_ = std::move(mnemonics); }
    void setSimulator(const Simulator* simulator)
    {
        beginResetModel();
        simulator_ = simulator;
        endResetModel();
    }
    void refresh()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole, Qt::ToolTipRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return simulator_ && !parent.isValid() ? simulator_->requestCount() : 0;
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return ctx_.msg(kColumnTitles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!simulator_ || !index.isValid())
            return {};
        // A row's tooltip is its line of the run's report, as marvex-cli prints it.
        if (role == Qt::ToolTipRole)
            return simulator_->reportLine(index.row());
        if (role != Qt::DisplayRole)
            return {};
        const std::size_t i = std::size_t(index.row());
        const SimRequest& r = simulator_->setup().requests[i];
        const SimStatus& s = simulator_->status(index.row());
        const SimulatorTexts& texts = simulator_->texts();
        switch (index.column()) {
        case C_List: return ctx_.msg(r.list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList);
        case C_Row: return r.row;
        case C_Mnemonic: return i < mnemonics_.size() ? mnemonics_[i] : QString();
        case C_Slave: {
            // The slave the image names, and where its requests go when it is substituted.
            const QString slave = SlaveTarget{slaveAddressText(r.slaveIp), r.port}.text();
            const QString target = simulator_->targetText(index.row());
            return target == slave ? QStringLiteral("%1 (%2)").arg(slave).arg(r.unitId)
                                   : QStringLiteral("%1 \u2192 %2 (%3)").arg(slave, target).arg(r.unitId);
        }
        case C_Type: return texts.functionText(r.function);
        case C_Address: return r.address;
        case C_Points: return r.points;
        case C_State: return texts.stateText(s);
        case C_LastAnswer:
            return s.lastAnswerMs == 0
                       ? QString()
                       : QDateTime::fromMSecsSinceEpoch(s.lastAnswerMs).toString(QStringLiteral("HH:mm:ss.zzz"));
        case C_Answers: return s.answers;
        case C_Errors: return s.errors;
        case C_Exception: return texts.problemText(s);
        case C_Data: return QString::fromLatin1(s.data.toHex(' ')).toUpper();
        }
        return {};
    }

private:
    const AppContext& ctx_;
    const Simulator* simulator_ = nullptr;
    std::vector<QString> mnemonics_; // per request, from the configuration's rows
};

TFSimulator::TFSimulator(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFSimulator", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
{
    FormCreate();
    Set_Lang();
}

TFSimulator::~TFSimulator()
{
    if (simulator_)
        simulator_->stop();
    model_->setSimulator(nullptr);
    delete finder_; // before the engine it reads goes
    finder_ = nullptr;
}

void TFSimulator::FormCreate()
{
    resize(1260, 680); // fits a 1366 x 768 screen with its frame and a panel
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    createRunControls(*outer);
    createSubstitutionTable(*outer);
    createRequestTable(*outer);
    createAreaGrids(*outer);
    createErrorLog(*outer);

    Timer_Refresh = new QTimer(this);
    Timer_Refresh->setObjectName(QStringLiteral("Timer_Refresh"));
    Timer_Refresh->setInterval(kRefreshMs);
    connect(Timer_Refresh, &QTimer::timeout, this, &TFSimulator::refresh);
    showRunning();
}

// Start, Stop and the choice to write to the plant, in red.
void TFSimulator::createRunControls(QVBoxLayout& outer)
{
    auto* controls = new QHBoxLayout;
    Btn_Start = named<QPushButton>(this, "Btn_Start");
    Btn_Stop = named<QPushButton>(this, "Btn_Stop");
    CB_Allow_Writes = named<QCheckBox>(this, "CB_Allow_Writes");
    CB_Allow_Writes->setStyleSheet(QStringLiteral("QCheckBox { color: #b00000; font-weight: bold; }"));
    controls->addWidget(Btn_Start);
    controls->addWidget(Btn_Stop);
    controls->addSpacing(16);
    controls->addWidget(CB_Allow_Writes);
    controls->addStretch();
    outer.addLayout(controls);
    // The verdict of the last run, once it stopped: whether every read request was answered.
    L_Verdict = named<QLabel>(this, "L_Verdict");
    L_Verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer.addWidget(L_Verdict);
    L_Verdict->hide(); // shown with a verdict only, so that it takes no room before a run
    connect(Btn_Start, &QPushButton::clicked, this, &TFSimulator::Btn_StartClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TFSimulator::Btn_StopClick);
}

// The slaves whose requests go elsewhere: a row per slave, with Add and Remove beside it.
void TFSimulator::createSubstitutionTable(QVBoxLayout& outer)
{
    GB_Substitutions = named<QGroupBox>(this, "GB_Substitutions");
    auto* substitutionRow = new QHBoxLayout(GB_Substitutions);
    G_Substitutions = named<QTableWidget>(GB_Substitutions, "G_Substitutions", 0, 2);
    G_Substitutions->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    G_Substitutions->verticalHeader()->hide();
    G_Substitutions->setMaximumHeight(90);
    auto* substitutionButtons = new QVBoxLayout;
    Btn_Add_Substitution = named<QPushButton>(GB_Substitutions, "Btn_Add_Substitution");
    Btn_Remove_Substitution = named<QPushButton>(GB_Substitutions, "Btn_Remove_Substitution");
    substitutionButtons->addWidget(Btn_Add_Substitution);
    substitutionButtons->addWidget(Btn_Remove_Substitution);
    substitutionButtons->addStretch();
    substitutionRow->addWidget(G_Substitutions, 1);
    substitutionRow->addLayout(substitutionButtons);
    outer.addWidget(GB_Substitutions);
    connect(Btn_Add_Substitution, &QPushButton::clicked, this, [this] {
        G_Substitutions->insertRow(G_Substitutions->rowCount());
        G_Substitutions->setCurrentCell(G_Substitutions->rowCount() - 1, 0);
    });
    connect(Btn_Remove_Substitution, &QPushButton::clicked, this, [this] {
        if (G_Substitutions->currentRow() >= 0)
            G_Substitutions->removeRow(G_Substitutions->currentRow());
    });
}

void TFSimulator::createRequestTable(QVBoxLayout& outer)
{
    G_Requests = named<QTableView>(this, "G_Requests");
    model_ = new SimRequestModel(ctx_, this);
    G_Requests->setModel(model_);
    G_Requests->verticalHeader()->hide();
    G_Requests->setSelectionBehavior(QAbstractItemView::SelectRows);
    G_Requests->horizontalHeader()->setStretchLastSection(true);
    G_Requests->horizontalHeader()->setDefaultSectionSize(110);
    for (Column narrow : {C_Row, C_Address, C_Points, C_Answers, C_Errors})
        G_Requests->setColumnWidth(narrow, 60);
    G_Requests->setColumnWidth(C_List, 80);
    G_Requests->setColumnWidth(C_Slave, 250); // the slave and where its requests go
    outer.addWidget(G_Requests, 3);
}

// The input area beside the output area, each under its label.
void TFSimulator::createAreaGrids(QVBoxLayout& outer)
{
    auto* areas = new QHBoxLayout;
    const auto side = [&](QLabel*& label, const char* labelName, QTableWidget*& grid, const char* gridName,
                          bool editable) {
        auto* column = new QVBoxLayout;
        label = named<QLabel>(this, labelName);
        grid = makeAreaGrid(this, gridName, editable);
        column->addWidget(label);
        column->addWidget(grid);
        return column;
    };
    areas->addLayout(side(L_Input, "L_Input", G_Input, "G_Input", false));
    // The output area shares its place with the byte-order finder, which reads the bytes
    // selected in the input area and comes to the front when bytes are selected there.
    TW_Areas = named<QTabWidget>(this, "TW_Areas");
    auto* outputPage = new QWidget;
    outputPage->setLayout(side(L_Output, "L_Output", G_Output, "G_Output", true));
    TW_Areas->addTab(outputPage, QString());
    const auto engine = [this] { return simulator_.get(); };
    finder_ = new ByteOrderFinderPanel(ctx_, prompter_, engine, this);
    finder_->watch(G_Input);
    TW_Areas->addTab(finder_, QString());
    connect(G_Input->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (finder_ && G_Input->selectionModel()->hasSelection())
            TW_Areas->setCurrentWidget(finder_);
    });
    areas->addWidget(TW_Areas);
    outer.addLayout(areas, 3);
    connect(G_Output, &QTableWidget::cellChanged, this, &TFSimulator::outputEdited);
}

void TFSimulator::createErrorLog(QVBoxLayout& outer)
{
    L_Errors = named<QLabel>(this, "L_Errors");
    M_Errors = named<QPlainTextEdit>(this, "M_Errors");
    M_Errors->setReadOnly(true);
    M_Errors->setMaximumBlockCount(kLogLines);
    Btn_Save_Log = named<QPushButton>(this, "Btn_Save_Log");
    auto* logHeading = new QHBoxLayout;
    logHeading->addWidget(L_Errors);
    logHeading->addStretch();
    logHeading->addWidget(Btn_Save_Log);
    outer.addLayout(logHeading);
    outer.addWidget(M_Errors, 1);
    connect(Btn_Save_Log, &QPushButton::clicked, this, &TFSimulator::Btn_Save_LogClick);
    chooseLogFile_ = [](QWidget* parent, const QString& caption) {
        return QFileDialog::getSaveFileName(parent, caption, QString(), QStringLiteral("*.txt"));
    };
}

void TFSimulator::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::SimTitle));
    Btn_Start->setText(ctx_.msg(Msg::SimStart));
    Btn_Stop->setText(ctx_.msg(Msg::SimStop));
    CB_Allow_Writes->setText(ctx_.msg(Msg::SimAllowWrites));
    GB_Substitutions->setTitle(ctx_.msg(Msg::SimSubstitutions));
    G_Substitutions->setHorizontalHeaderLabels({ctx_.msg(Msg::SimSubstitutionFrom), ctx_.msg(Msg::SimSubstitutionTo)});
    Btn_Add_Substitution->setText(ctx_.msg(Msg::SimAdd));
    Btn_Remove_Substitution->setText(ctx_.msg(Msg::SimRemove));
    L_Input->setText(ctx_.msg(Msg::SimInputArea));
    L_Output->setText(ctx_.msg(Msg::SimOutputArea));
    L_Errors->setText(ctx_.msg(Msg::SimErrorLog));
    Btn_Save_Log->setText(ctx_.msg(Msg::SimSaveLog));
    TW_Areas->setTabText(0, ctx_.msg(Msg::FinderOutputTab));
    TW_Areas->setTabText(1, ctx_.msg(Msg::FinderTitle));
    finder_->Set_Lang();
    if (!L_Verdict->text().isEmpty() && simulator_ && !simulator_->running())
        showVerdict(simulator_->texts().verdictText(simulator_->unansweredTexts()));
    model_->refresh();
    if (setup_)
        fillGrids();
}

bool TFSimulator::Load_Configuration()
{
    Btn_StopClick();
    Expected<SimSetup, Error> setup = simSetupOf(ctx_.configuration, ctx_.messages);
    if (!setup) {
        prompter_.error(this, setup.error().text);
        return false;
    }
    // The table lets go of the engine before the engine goes.
    model_->setSimulator(nullptr);
    simulator_.reset();
    setup_ = std::move(*setup);
    output_ = QByteArray(setup_->outputBytes, '\0');
    placed_ = output_;
    M_Errors->clear();
    showVerdict({});
    logUnsaved_ = false;
    // Writing to a plant is chosen anew at each opening.
    CB_Allow_Writes->setChecked(false);
    // The substitutions this configuration was tried with last.
    G_Substitutions->setRowCount(0);
    for (const SlaveSubstitution& sub : loadSubstitutions(ctx_.configuration.substitutionsPath(), ctx_.messages)) {
        const QString text = substitutionText(sub);
        const int row = G_Substitutions->rowCount();
        G_Substitutions->insertRow(row);
        G_Substitutions->setItem(row, 0, new QTableWidgetItem(text.section(QLatin1Char('='), 0, 0)));
        G_Substitutions->setItem(row, 1, new QTableWidgetItem(text.section(QLatin1Char('='), 1)));
    }
    // The Mnemonic of each request's row.
    std::vector<QString> mnemonics;
    for (const SimRequest& r : setup_->requests)
        mnemonics.push_back(r.mnemonic);
    model_->setMnemonics(std::move(mnemonics));
    // The table shows the requests before the start.
    simulator_ = std::make_unique<Simulator>(*setup_, SimOptions{}, ctx_.messages);
    model_->setSimulator(simulator_.get());
    fillGrids();
    showRunning();
    return true;
}

void TFSimulator::FormShow()
{
    showRunning();
}

void TFSimulator::reject()
{
    // A hidden window (closed by the program itself) has nothing on screen to ask about.
    if (isVisible() && !mayClose())
        return;
    MarvexDialog::reject();
}

bool TFSimulator::mayClose()
{
    if (asking_)
        return false;
    const bool running = simulator_ && simulator_->running();
    const bool writing = simulator_ && simulator_->writesOn();
    const bool typed = output_ != placed_;
    if (!writing && !logUnsaved_ && !typed)
        return true;
    QStringList lost;
    if (writing)
        lost << ctx_.msg(Msg::SimCloseStopsWrites);
    if (logUnsaved_)
        lost << ctx_.msg(Msg::SimCloseLogNotSaved);
    if (typed)
        lost << ctx_.msg(Msg::SimCloseOutputTyped);
    const CloseQuestion question{
        ctx_.msg(Msg::SimCloseQuestion) + QStringLiteral("\n\n") + lost.join(QLatin1Char('\n')),
        ctx_.msg(running ? Msg::SimStopAndClose : Msg::SimClose),
        logUnsaved_ ? ctx_.msg(Msg::SimSaveLogFirst) : QString(),
        ctx_.msg(Msg::SimKeepOpen),
    };
    // The run goes on while the question (and the chooser of Save Log) is up; the question
    // whether the writes go out waits for the answer, and is not asked once the window closes.
    asking_ = true;
    const CloseAnswer answer = prompter_.askBeforeClosing(this, question);
    const bool closing = answer == CloseAnswer::Close || (answer == CloseAnswer::SaveFirst && saveLog());
    asking_ = false;
    if (confirmationWaits_) {
        confirmationWaits_ = false;
        if (!closing)
            QMetaObject::invokeMethod(this, &TFSimulator::writeTargetsRead, Qt::QueuedConnection);
    }
    return closing;
}

void TFSimulator::done(int result)
{
    Btn_StopClick();
    MarvexDialog::done(result);
}

std::optional<std::vector<SlaveSubstitution>> TFSimulator::substitutions()
{
    std::vector<SlaveSubstitution> table;
    for (int row = 0; row < G_Substitutions->rowCount(); ++row) {
        auto cell = [&](int column) {
            const QTableWidgetItem* item = G_Substitutions->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        if (cell(0).isEmpty() && cell(1).isEmpty())
            continue;
        const Result<SlaveSubstitution> s = parseSlaveSubstitution(cell(0) + QLatin1Char('=') + cell(1), ctx_.messages);
        if (!s) {
            prompter_.error(this, s.error());
            G_Substitutions->setCurrentCell(row, 0);
            G_Substitutions->setFocus();
            return std::nullopt;
        }
        table.push_back(*s);
    }
    return table;
}

void TFSimulator::Btn_StartClick()
{
    if (!setup_ || (simulator_ && simulator_->running()))
        return;
    const std::optional<std::vector<SlaveSubstitution>> table = substitutions();
    if (!table)
        return;
    SimOptions options;
    options.allowWrites = CB_Allow_Writes->isChecked();
    options.substitutions = *table;
    model_->setSimulator(nullptr);
    simulator_ = std::make_unique<Simulator>(*setup_, options, ctx_.messages);
    connect(simulator_.get(), &Simulator::errorLogged, M_Errors, [this](const SimLogEntry& entry) {
        M_Errors->appendPlainText(QStringLiteral("%1  %2").arg(
            QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")), simulator_->texts().logText(entry)));
        logUnsaved_ = true;
    });
    connect(simulator_.get(), &Simulator::writeTargetsRead, this, &TFSimulator::writeTargetsRead, Qt::QueuedConnection);
    // Remembered for the next opening of this configuration; a folder that takes no file only
    // loses that convenience.
    (void)saveSubstitutions(ctx_.configuration.substitutionsPath(), *table);
    simulator_->setOutput(0, output_);
    model_->setSimulator(simulator_.get());
    showVerdict({});
    simulator_->start();
    Timer_Refresh->start();
    showRunning();
}

void TFSimulator::writeTargetsRead()
{
    // A run stopped (or a window closed) since the targets were read asks nothing.
    if (!simulator_ || !simulator_->running() || !simulator_->awaitingConfirmation())
        return;
    if (asking_) {
        confirmationWaits_ = true;
        return;
    }
    // The output area now holds the slaves' values: the window shows them and keeps them. The
    // bytes the read-back filled in were not typed.
    const QByteArray read = simulator_->output();
    filling_ = true;
    for (int i = 0; i < read.size() && i < output_.size(); ++i) {
        if (read[i] != output_[i])
            placed_[i] = read[i];
        if (QTableWidgetItem* item = G_Output->item(i / kGridColumns, i % kGridColumns))
            item->setText(hexByte(read[i]));
    }
    output_ = read;
    filling_ = false;
    const WriteReadBack& found = simulator_->readBack();
    QString text = simulator_->texts().confirmationText(found);
    if (!found.unreadable.empty())
        text += QStringLiteral("\n\n") + simulator_->texts().unreadableTexts(found).join(QLatin1Char('\n'));
    if (prompter_.question(this, text)) {
        if (simulator_)
            simulator_->confirmWrites();
    } else if (simulator_) {
        simulator_->declineWrites();
    }
}

void TFSimulator::Btn_Save_LogClick()
{
    (void)saveLog();
}

bool TFSimulator::saveLog()
{
    const QString path = chooseLogFile_(this, Btn_Save_Log->text());
    if (path.isEmpty())
        return false;
    // The log as it is now: lines logged while the chooser was up are in it.
    if (const Result<> written = writeFileAtomically(path, M_Errors->toPlainText().toUtf8() + '\n'); !written) {
        prompter_.error(this, written.error());
        return false;
    }
    logUnsaved_ = false;
    prompter_.information(this, ctx_.msg(Msg::SimLogSaved).arg(QDir::toNativeSeparators(path)));
    return true;
}

void TFSimulator::Btn_StopClick()
{
    if (simulator_ && simulator_->running()) {
        simulator_->stop();
        refresh();
        showVerdict(simulator_->texts().verdictText(simulator_->unansweredTexts()));
    }
    Timer_Refresh->stop();
    showRunning();
}

void TFSimulator::showVerdict(const QString& verdict)
{
    L_Verdict->setText(verdict);
    L_Verdict->setVisible(!verdict.isEmpty());
}

void TFSimulator::showRunning()
{
    const bool running = simulator_ && simulator_->running();
    Btn_Start->setEnabled(setup_.has_value() && !running);
    Btn_Stop->setEnabled(running);
    CB_Allow_Writes->setEnabled(!running);
    GB_Substitutions->setEnabled(!running);
}

void TFSimulator::refresh()
{
    model_->refresh();
    finder_->refresh();
    if (!simulator_)
        return;
    const QByteArray& input = simulator_->input();
    std::vector<char> stale(std::size_t(simulator_->requestCount()));
    for (std::size_t n = 0; n < stale.size(); ++n)
        stale[n] = char(simulator_->stale(int(n)));
    for (int i = 0; i < input.size(); ++i) {
        QTableWidgetItem* item = G_Input->item(i / kGridColumns, i % kGridColumns);
        if (!item)
            continue;
        // A byte whose request has not been answered lately is marked, its tooltip saying when
        // it was answered last.
        int oldest = -1;
        for (int n : inputUsers_[std::size_t(i)])
            if (stale[std::size_t(n)]
                && (oldest < 0 || simulator_->status(n).lastAnswerMs < simulator_->status(oldest).lastAnswerMs))
                oldest = n;
        if ((oldest >= 0) != item->data(kStaleRole).toBool()) {
            item->setData(kStaleRole, oldest >= 0);
            item->setBackground(oldest >= 0 ? QBrush(kStaleColour) : QBrush());
        }
        QString tip = item->data(kTipRole).toString();
        if (oldest >= 0) {
            const qint64 at = simulator_->status(oldest).lastAnswerMs;
            tip += QLatin1Char('\n')
                   + (at == 0 ? ctx_.msg(Msg::SimNeverAnsweredTip)
                              : ctx_.msg(Msg::SimStaleTip)
                                    .arg(QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm:ss"))));
        }
        if (item->toolTip() != tip)
            item->setToolTip(tip);
        // Bytes of bit requests show their bits under the hex value, bits of no request as a dot.
        QString text = hexByte(input[i]);
        const QVariant mask = item->data(kBitMaskRole);
        if (mask.toInt() != 0) {
            QString bits;
            for (int b = 7; b >= 0; --b)
                bits +=
                    (mask.toInt() >> b) & 1 ? QLatin1Char((quint8(input[i]) >> b) & 1 ? '1' : '0') : QLatin1Char('.');
            text += QLatin1Char('\n') + bits;
        }
        if (item->text() != text)
            item->setText(text);
    }
}

// Builds both grids: one cell a byte, its tooltip naming the requests that use it.
void TFSimulator::fillGrids()
{
    filling_ = true;
    const auto fill = [this](QTableWidget* grid, int size, SdoList list, const QByteArray& bytes) {
        grid->clearContents();
        grid->setRowCount((size + kGridColumns - 1) / kGridColumns);
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << QString::number(r * kGridColumns);
        grid->setVerticalHeaderLabels(rows);
        for (int i = 0; i < grid->rowCount() * kGridColumns; ++i) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (i >= size) {
                item->setFlags(Qt::NoItemFlags);
                grid->setItem(i / kGridColumns, i % kGridColumns, item);
                continue;
            }
            QStringList users;
            std::vector<int> userIndices;
            int bitMask = 0;
            for (std::size_t n = 0; n < setup_->requests.size(); ++n) {
                const SimRequest& r = setup_->requests[n];
                if (r.list != list)
                    continue;
                const AreaPlace place = r.place();
                const std::uint8_t used = place.bitsUsedIn(i);
                if (!used)
                    continue;
                users << simulator_->texts().requestName(int(n));
                userIndices.push_back(int(n));
                if (place.bits)
                    bitMask |= used;
            }
            const QString tip = users.isEmpty()
                                    ? ctx_.msg(Msg::SimByteFree).arg(i)
                                    : ctx_.msg(Msg::SimByteTip).arg(i).arg(users.join(QStringLiteral("; ")));
            item->setToolTip(tip);
            item->setData(kTipRole, tip);
            item->setData(kBitMaskRole, bitMask);
            if (list == SdoList::Read)
                inputUsers_[std::size_t(i)] = std::move(userIndices);
            item->setText(hexByte(i < bytes.size() ? bytes[i] : char(0)));
            grid->setItem(i / kGridColumns, i % kGridColumns, item);
        }
    };
    inputUsers_.assign(std::size_t(setup_->inputBytes), {});
    fill(G_Input, setup_->inputBytes, SdoList::Read, QByteArray(setup_->inputBytes, '\0'));
    fill(G_Output, setup_->outputBytes, SdoList::Write, output_);
    filling_ = false;
    refresh();
}

// A cell of the output area takes one byte, two hex digits; anything else is refused with its
// reason and the cell shows its byte again.
void TFSimulator::outputEdited(int row, int column)
{
    if (filling_)
        return;
    const int i = row * kGridColumns + column;
    QTableWidgetItem* item = G_Output->item(row, column);
    if (!item || i >= output_.size())
        return;
    const QString text = item->text();
    if (text == hexByte(output_[i]))
        return;
    Result<QByteArray> bytes = readHexBytes(text, ctx_.messages);
    if (bytes && bytes->size() != 1)
        bytes = fail(ctx_.msg(Msg::SimCellOneByte).arg(text).arg(bytes->size()));
    filling_ = true;
    if (bytes) {
        output_[i] = bytes->at(0);
        if (simulator_)
            simulator_->setOutput(i, *bytes);
    }
    item->setText(hexByte(output_[i]));
    filling_ = false;
    if (!bytes)
        prompter_.error(this, bytes.error());
}

} // namespace marvex
