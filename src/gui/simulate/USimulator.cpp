#include "gui/simulate/USimulator.h"

#include "core/access/SdoFile.h"
#include "core/shell/AppContext.h"
#include "core/access/AreaPlace.h"
#include "core/simulate/HexBytes.h"
#include "core/simulate/SimTimingTexts.h"
#include "foundation/Files.h"
#include "foundation/Prompter.h"
#include "gui/simulate/SimTimingPanel.h"
#include "gui/simulate/SignalTrend.h"
#include "gui/simulate/SimSignalTable.h"
#include "gui/simulate/SimCellDelegates.h"
#include "gui/simulate/SimLogView.h"
#include "gui/simulate/ByteOrderFinderPanel.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include "gui/common/FileDialogs.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <numeric>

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
    C_RttMedian,
    C_RttP99,
    C_Period,
    ColumnCount
};

constexpr Msg kColumnTitles[ColumnCount] = {
    Msg::SimColList,       Msg::SimColRow,       Msg::SimColMnemonic, Msg::SimColSlave,
    Msg::SimColType,       Msg::SimColAddress,   Msg::SimColPoints,   Msg::SimColState,
    Msg::SimColLastAnswer, Msg::SimColAnswers,   Msg::SimColErrors,   Msg::SimColException,
    Msg::SimColData,       Msg::SimColRttMedian, Msg::SimColRttP99,   Msg::SimColPeriod,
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
    // The cast to quint8 keeps bytes from 0x80 up from being taken as negative numbers: 0xFF gives
    // "FF", and 0x0A is padded to "0A".
    return QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
}

// A byte of an area as its cell shows it: its hex value, and under it the bits its bit
// requests use (7 to 0), a bit of no request as a dot.
QString byteText(char byte, int bitMask)
{
    QString text = hexByte(byte);
    if (bitMask == 0)
        return text;
    text += QLatin1Char('\n');
    for (int b = 7; b >= 0; --b)
        text += (bitMask >> b) & 1 ? QLatin1Char((quint8(byte) >> b) & 1 ? '1' : '0') : QLatin1Char('.');
    return text;
}

// A grid of one area: a cell a byte, eight bytes a line, in a fixed font.
QTableWidget* makeAreaGrid(QWidget* parent, const char* name, bool editable)
{
    // The grid starts without lines; fillGrids sets their number from the size of the area.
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

// The settings name a splitter by the window and itself.
QString paneKey(const QSplitter* splitter)
{
    return QStringLiteral("TFSimulator/") + splitter->objectName();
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
        if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && section >= 0
            && section < ColumnCount)
            return ctx_.msg(kColumnTitles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!simulator_ || !index.isValid())
            return {};
        // A row's tooltip is its line of the run's report, as marvex-cli prints it, and the
        // cell's text whole where the line does not hold it.
        if (role == Qt::ToolTipRole) {
            const QString line = simulator_->reportLine(index.row());
            const QString text = data(index, Qt::DisplayRole).toString();
            return text.isEmpty() || line.contains(text)
                       ? line
                       : QStringLiteral("%1\n%2: %3").arg(line, ctx_.msg(kColumnTitles[index.column()]), text);
        }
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
        case C_RttMedian: return timingMsText(simulator_->requestTiming(index.row()).rttMedianMs);
        case C_RttP99: return timingMsText(simulator_->requestTiming(index.row()).rttP99Ms);
        case C_Period: return timingMsText(simulator_->requestTiming(index.row()).periodMedianMs);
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
    // Set_Lang writes to the widgets and the model that FormCreate makes, so this order is fixed.
    FormCreate();
    Set_Lang();
}

TFSimulator::~TFSimulator()
{
    if (simulator_)
        simulator_->stop();
    model_->setSimulator(nullptr);
    W_Signals->setSimulator(nullptr);
    delete finder_; // before the engine it reads goes
    finder_ = nullptr;
}

void TFSimulator::FormCreate()
{
    resize(1260, 680); // fits a 1366 x 768 screen with its frame and a panel
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    createRunControls(*outer);
    S_Panes = named<QSplitter>(this, "S_Panes", Qt::Vertical);
    S_Panes->setChildrenCollapsible(false);
    outer->addWidget(S_Panes, 1);
    createSubstitutionTable();
    createRequestTable();
    createAreaGrids();
    createErrorLog();
    // As the window grows, the requests take the height.
    S_Panes->setStretchFactor(1, 1);
    // A button is never the default one: Enter in a cell ends the edit, and Tab then Enter
    // does not press the button it lands on.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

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
    // The trend of signals in a tool window of its own.
    Btn_Trend = named<QPushButton>(this, "Btn_Trend");
    trend_ = new SignalTrend(ctx_, prompter_, this);
    controls->addWidget(Btn_Trend);
    connect(Btn_Trend, &QPushButton::clicked, this, [this] {
        trend_->show();
        trend_->raise();
        trend_->activateWindow();
    });
    outer.addLayout(controls);
    // The verdict of the last run, once it stopped: whether every read request was answered.
    L_Verdict = named<QLabel>(this, "L_Verdict");
    // A long line wraps in the width the window gives; it never widens the window.
    L_Verdict->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    L_Verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer.addWidget(L_Verdict);
    L_Verdict->hide(); // shown with a verdict only, so that it takes no room before a run
    connect(Btn_Start, &QPushButton::clicked, this, &TFSimulator::Btn_StartClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TFSimulator::Btn_StopClick);
}

// The slaves whose requests go elsewhere: a row per slave, with Add and Remove beside it.
void TFSimulator::createSubstitutionTable()
{
    GB_Substitutions = named<QGroupBox>(S_Panes, "GB_Substitutions");
    auto* substitutionRow = new QHBoxLayout(GB_Substitutions);
    G_Substitutions = named<QTableWidget>(GB_Substitutions, "G_Substitutions", 0, 2);
    G_Substitutions->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    G_Substitutions->verticalHeader()->hide();
    G_Substitutions->verticalHeader()->setDefaultSectionSize(G_Substitutions->fontMetrics().height() + 6);
    slaveCells_ = new CompletingDelegate(G_Substitutions);
    G_Substitutions->setItemDelegateForColumn(0, slaveCells_);
    auto* substitutionButtons = new QVBoxLayout;
    Btn_Add_Substitution = named<QPushButton>(GB_Substitutions, "Btn_Add_Substitution");
    Btn_Remove_Substitution = named<QPushButton>(GB_Substitutions, "Btn_Remove_Substitution");
    substitutionButtons->addWidget(Btn_Add_Substitution);
    substitutionButtons->addWidget(Btn_Remove_Substitution);
    substitutionButtons->addStretch();
    substitutionRow->addWidget(G_Substitutions, 1);
    substitutionRow->addLayout(substitutionButtons);
    S_Panes->addWidget(GB_Substitutions);
    connect(Btn_Add_Substitution, &QPushButton::clicked, this, &TFSimulator::addSubstitution);
    connect(Btn_Remove_Substitution, &QPushButton::clicked, this, &TFSimulator::removeSubstitution);
}

// A new row, the keyboard in its first cell.
void TFSimulator::addSubstitution()
{
    const int row = G_Substitutions->rowCount();
    G_Substitutions->insertRow(row);
    for (int column = 0; column < G_Substitutions->columnCount(); ++column)
        G_Substitutions->setItem(row, column, new QTableWidgetItem);
    G_Substitutions->setCurrentCell(row, 0);
    G_Substitutions->setFocus();
    G_Substitutions->editItem(G_Substitutions->item(row, 0));
}

// Removes the current row; one that holds text only once the user said so.
void TFSimulator::removeSubstitution()
{
    const int row = G_Substitutions->currentRow();
    if (row < 0)
        return;
    const auto cell = [&](int column) {
        const QTableWidgetItem* item = G_Substitutions->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    if (!(cell(0).isEmpty() && cell(1).isEmpty())
        && !prompter_.question(this, ctx_.msg(Msg::SimRemoveSubstitution).arg(cell(0) + QLatin1Char('=') + cell(1))))
        return;
    G_Substitutions->removeRow(row);
}

void TFSimulator::createRequestTable()
{
    G_Requests = named<QTableView>(S_Panes, "G_Requests");
    model_ = new SimRequestModel(ctx_, this);
    G_Requests->setModel(model_);
    G_Requests->verticalHeader()->hide();
    // One line a request, as many as the pane holds; a text too long for its column ends in an
    // ellipsis and is whole in the tooltip.
    G_Requests->verticalHeader()->setDefaultSectionSize(G_Requests->fontMetrics().height() + 6);
    G_Requests->setWordWrap(false);
    G_Requests->setTextElideMode(Qt::ElideRight);
    G_Requests->setSelectionBehavior(QAbstractItemView::SelectRows);
    G_Requests->horizontalHeader()->setStretchLastSection(true);
    S_Panes->addWidget(G_Requests);
    // The timing of each slave and the proposed answer timeout, which the next start runs with
    // once taken over.
    P_Timing = new SimTimingPanel(ctx_, prompter_, this);
    connect(P_Timing, &SimTimingPanel::answerTimeoutChanged, this, [this] {
        if (Expected<SimSetup, Error> setup = simSetupOf(ctx_.configuration, ctx_.messages))
            setup_ = std::move(*setup);
    });
}

// The input area beside the output area, each under its label.
void TFSimulator::createAreaGrids()
{
    S_Areas = named<QSplitter>(S_Panes, "S_Areas", Qt::Horizontal);
    S_Areas->setChildrenCollapsible(false);
    const auto side = [&](const char* paneName, QLabel*& label, const char* labelName, QTableWidget*& grid,
                          const char* gridName, bool editable) {
        auto* pane = named<QWidget>(nullptr, paneName);
        auto* column = new QVBoxLayout(pane);
        column->setContentsMargins(0, 0, 0, 0);
        label = named<QLabel>(pane, labelName);
        grid = makeAreaGrid(pane, gridName, editable);
        column->addWidget(label);
        column->addWidget(grid);
        return pane;
    };
    S_Areas->addWidget(side("P_Input", L_Input, "L_Input", G_Input, "G_Input", false));
    // The output area shares its place with the byte-order finder, which reads the bytes
    // selected in the input area and comes to the front when bytes are selected there.
    TW_Areas = named<QTabWidget>(S_Areas, "TW_Areas");
    TW_Areas->addTab(side("P_Output", L_Output, "L_Output", G_Output, "G_Output", true), QString());
    // A byte is edited as its two hex digits, whatever bits its cell shows under them.
    G_Output->setItemDelegate(new FirstLineDelegate(G_Output));
    const auto engine = [this] { return simulator_.get(); };
    finder_ = new ByteOrderFinderPanel(ctx_, prompter_, engine, this);
    finder_->watch(G_Input);
    // In a scroll area, so that the finder takes no height from the requests.
    auto* finderPage = named<QScrollArea>(nullptr, "SA_Finder");
    finderPage->setFrameShape(QFrame::NoFrame);
    finderPage->setWidgetResizable(true);
    finderPage->setWidget(finder_);
    TW_Areas->addTab(finderPage, QString());
    connect(G_Input->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, finderPage] {
        if (finder_ && G_Input->selectionModel()->hasSelection())
            TW_Areas->setCurrentWidget(finderPage);
    });
    S_Areas->addWidget(TW_Areas);
    // The signals beside the areas; a typed value lands in the output area as a typed byte.
    W_Signals = new SimSignalTable(ctx_, prompter_, this);
    W_Signals->setWritten([this](int position, const QByteArray& bytes) {
        filling_ = true;
        for (int i = position; i < position + bytes.size() && i < output_.size(); ++i) {
            output_[i] = bytes[i - position];
            if (QTableWidgetItem* item = G_Output->item(i / kGridColumns, i % kGridColumns))
                item->setText(hexByte(output_[i]));
        }
        filling_ = false;
    });
    S_Areas->addWidget(W_Signals);
    // The timing of each slave beside them, where it takes no line from the requests.
    S_Areas->addWidget(P_Timing);
    // As the window grows, the timing of the slaves takes less of the new width.
    for (int pane = 0; pane < S_Areas->count(); ++pane)
        S_Areas->setStretchFactor(pane, S_Areas->widget(pane) == P_Timing ? 2 : 3);
    S_Panes->addWidget(S_Areas);
    connect(G_Output, &QTableWidget::cellChanged, this, &TFSimulator::outputEdited);
}

void TFSimulator::createErrorLog()
{
    auto* pane = named<QWidget>(S_Panes, "P_Log");
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    L_Errors = named<QLabel>(pane, "L_Errors");
    M_Errors = new SimLogView(pane, kLogLines);
    M_Errors->setObjectName(QStringLiteral("M_Errors"));
    Btn_Save_Log = named<QPushButton>(pane, "Btn_Save_Log");
    auto* logHeading = new QHBoxLayout;
    logHeading->addWidget(L_Errors);
    logHeading->addStretch();
    logHeading->addWidget(Btn_Save_Log);
    column->addLayout(logHeading);
    column->addWidget(M_Errors, 1);
    S_Panes->addWidget(pane);
    connect(Btn_Save_Log, &QPushButton::clicked, this, &TFSimulator::Btn_Save_LogClick);
    chooseLogFile_ = [this](QWidget* parent, const QString& caption) {
        return chooseFile(ctx_, parent,
                          {FileKind::Log, true, caption, QStringLiteral("*.txt"),
                           proposedFileName(ctx_.configuration.name, QStringLiteral("log"), QStringLiteral(".txt"))});
    };
}

void TFSimulator::restorePanes()
{
    // Without sizes of the user's, most of the height goes to the requests (some 12 lines at the
    // window's first size) and the areas share their row; a pane of another panel gets the
    // height it asks for, or a share of the row.
    const auto laidOut = [this](const QSplitter* splitter) {
        QList<int> sizes;
        for (int n = 0; n < splitter->count(); ++n) {
            const QWidget* pane = splitter->widget(n);
            // Beside the areas the timing of the slaves takes less of the width.
            sizes << (splitter == S_Areas                ? (pane == P_Timing ? 2 : 3)
                      : pane == GB_Substitutions         ? 80
                      : pane == G_Requests               ? 300
                      : pane == S_Areas                  ? 160
                      : pane == M_Errors->parentWidget() ? 90
                                                         : pane->sizeHint().height());
        }
        return sizes;
    };
    for (QSplitter* splitter : {S_Panes, S_Areas}) {
        const auto kept = ctx_.settings.paneSizes.find(paneKey(splitter));
        if (kept != ctx_.settings.paneSizes.end() && kept->second.size() == splitter->count()) {
            splitter->setSizes(kept->second);
            continue;
        }
        // In proportion to the room there is.
        const QList<int> sizes = laidOut(splitter);
        const QList<int> now = splitter->sizes();
        const int room = std::accumulate(now.begin(), now.end(), 0);
        const int wanted = std::max(1, std::accumulate(sizes.begin(), sizes.end(), 0));
        QList<int> scaled;
        for (int size : sizes)
            scaled << (room > 0 ? int(qint64(size) * room / wanted) : size);
        splitter->setSizes(scaled);
    }
}

void TFSimulator::keepPanes()
{
    for (const QSplitter* splitter : {S_Panes, S_Areas})
        ctx_.settings.paneSizes[paneKey(splitter)] = splitter->sizes();
}

void TFSimulator::sizeColumns()
{
    if (!simulator_)
        return;
    const QFontMetrics metrics = G_Requests->fontMetrics();
    // The margins of a cell's text, and a little air.
    const int margin =
        2 * (G_Requests->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, G_Requests) + 1) + 8;
    const auto widest = [&](const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + margin;
    };
    // What each column can show: the texts of the configuration's requests, every state, and
    // room for the widest numbers.
    std::array<QStringList, ColumnCount> texts;
    for (int row = 0; row < model_->rowCount(); ++row)
        for (Column c : {C_List, C_Row, C_Mnemonic, C_Slave, C_Type, C_Address, C_Points})
            texts[c] << model_->data(model_->index(row, c), Qt::DisplayRole).toString();
    const SimulatorTexts& words = simulator_->texts();
    texts[C_State] = words.stateTexts();
    texts[C_LastAnswer] << QStringLiteral("00:00:00.000");
    for (Column c : {C_Answers, C_Errors})
        texts[c] << QStringLiteral("000000");
    for (Column c : {C_RttMedian, C_RttP99, C_Period})
        texts[c] << timingMsText(9999.9);
    // The exceptions by name; longer errors end in an ellipsis.
    for (int code : {1, 2, 3, 4, 6, 0x0B})
        texts[C_Exception] << words.exceptionText(code);
    int dataBytes = 0;
    for (const SimRequest& r : setup_->requests)
        dataBytes = std::max(dataBytes, r.place().byteSpan());
    texts[C_Data] << QStringLiteral("00 ").repeated(std::max(dataBytes, 1)).trimmed();
    constexpr int kMostMnemonic = 200;
    for (int c = 0; c < ColumnCount; ++c) {
        const QHeaderView* header = G_Requests->horizontalHeader();
        const int title = header->fontMetrics().horizontalAdvance(ctx_.msg(kColumnTitles[c]))
                          + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
        int width = std::max(widest(texts[c]), title);
        if (c == C_Mnemonic)
            width = std::min(width, kMostMnemonic);
        G_Requests->setColumnWidth(c, width);
    }
}

void TFSimulator::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::SimTitle));
    Btn_Start->setText(ctx_.msg(Msg::SimStart));
    Btn_Stop->setText(ctx_.msg(Msg::SimStop));
    CB_Allow_Writes->setText(ctx_.msg(Msg::SimAllowWrites));
    Btn_Trend->setText(ctx_.msg(Msg::SimTrend));
    Btn_Trend->setToolTip(ctx_.msg(Msg::SimTrendHint));
    GB_Substitutions->setTitle(ctx_.msg(Msg::SimSubstitutions));
    G_Substitutions->setHorizontalHeaderLabels({ctx_.msg(Msg::SimSubstitutionFrom), ctx_.msg(Msg::SimSubstitutionTo)});
    Btn_Add_Substitution->setText(ctx_.msg(Msg::SimAdd));
    Btn_Remove_Substitution->setText(ctx_.msg(Msg::SimRemove));
    L_Input->setText(ctx_.msg(Msg::SimInputArea));
    L_Output->setText(ctx_.msg(Msg::SimOutputArea));
    L_Errors->setText(ctx_.msg(Msg::SimErrorLog));
    W_Signals->setLang();
    Btn_Save_Log->setText(ctx_.msg(Msg::SimSaveLog));
    P_Timing->Set_Lang();
    TW_Areas->setTabText(0, ctx_.msg(Msg::FinderOutputTab));
    TW_Areas->setTabText(1, ctx_.msg(Msg::FinderTitle));
    finder_->Set_Lang();
    if (!L_Verdict->text().isEmpty() && simulator_ && !simulator_->running())
        showVerdict(simulator_->texts().verdictText(simulator_->unansweredTexts()));
    model_->refresh();
    sizeColumns();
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
    W_Signals->setSimulator(nullptr);
    simulator_.reset();
    setup_ = std::move(*setup);
    W_Signals->setPlaced(simSignalsOf(ctx_.configuration, *setup_, ctx_.messages).value_or(std::vector<SimSignal>{}));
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
    W_Signals->setSimulator(simulator_.get());
    slaveCells_->setChoices(slavesOf(*setup_));
    sizeColumns();
    fillGrids();
    showRunning();
    return true;
}

void TFSimulator::FormShow()
{
    restorePanes();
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
    keepPanes();
    MarvexDialog::done(result);
}

// Turns the table into a list. An empty list is a valid result and means that no slave is
// substituted; nullopt means that a row was rejected, its error already shown and its first cell
// made current.
std::optional<std::vector<SlaveSubstitution>> TFSimulator::substitutions()
{
    std::vector<SlaveSubstitution> table;
    for (int row = 0; row < G_Substitutions->rowCount(); ++row) {
        auto cell = [&](int column) {
            const QTableWidgetItem* item = G_Substitutions->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        // Only a row blank on both sides is skipped. With just the left side filled, say "A", the
        // parser gets "A=" and decides.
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
    W_Signals->setSimulator(nullptr);
    simulator_ = std::make_unique<Simulator>(*setup_, options, ctx_.messages);
    connect(simulator_.get(), &Simulator::errorLogged, this, &TFSimulator::logged);
    connect(simulator_.get(), &Simulator::writeTargetsRead, this, &TFSimulator::writeTargetsRead, Qt::QueuedConnection);
    // Remembered for the next opening of this configuration; a folder that takes no file only
    // loses that convenience.
    (void)saveSubstitutions(ctx_.configuration.substitutionsPath(), *table);
    simulator_->setOutput(0, output_);
    model_->setSimulator(simulator_.get());
    W_Signals->setSimulator(simulator_.get());
    sizeColumns(); // the slaves with where the substitutions send them
    showVerdict({});
    simulator_->start();
    Timer_Refresh->start();
    showRunning();
}

void TFSimulator::logged(const SimLogEntry& entry)
{
    const SimulatorTexts& texts = simulator_->texts();
    M_Errors->appendLine(texts.logLine(entry, QTime::currentTime()), texts.logDetails(entry).join(QLatin1Char('\n')));
    logUnsaved_ = true;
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
    }
    output_ = read;
    for (int i = 0; i < output_.size(); ++i)
        showOutputByte(i);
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
    const QString path = chooseLogFile_(this, ctx_.msg(Msg::FileTitleLog));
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
    // A few lines at the most, so that the requests keep their room; the tooltip has them all.
    constexpr int kVerdictLines = 3;
    const QStringList lines = verdict.split(QLatin1Char('\n'));
    L_Verdict->setText(lines.size() <= kVerdictLines ? verdict
                                                     : QStringList(lines.mid(0, kVerdictLines)).join(QLatin1Char('\n'))
                                                           + QStringLiteral("\n\u2026"));
    L_Verdict->setToolTip(lines.size() <= kVerdictLines ? QString() : verdict);
    L_Verdict->setVisible(!verdict.isEmpty());
}

// The engine gets its options when it is created, so the write choice and the substitutions are
// locked while it runs; a change would have no effect until the next start.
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
    P_Timing->refresh(simulator_.get());
    W_Signals->refresh();
    finder_->refresh();
    if (!simulator_)
        return;
    if (const SimSignals* values = W_Signals->values(); values && simulator_->running())
        trend_->addSamples(values->trendSamples(QDateTime::currentMSecsSinceEpoch()));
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
        const QString text = byteText(input[i], item->data(kBitMaskRole).toInt());
        if (item->text() != text)
            item->setText(text);
    }
}

void TFSimulator::showOutputByte(int index)
{
    QTableWidgetItem* item = G_Output->item(index / kGridColumns, index % kGridColumns);
    if (!item || index >= output_.size())
        return;
    const QString text = byteText(output_[index], item->data(kBitMaskRole).toInt());
    if (item->text() != text)
        item->setText(text);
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
            item->setText(byteText(i < bytes.size() ? bytes[i] : char(0), bitMask));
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
// reason and the cell shows its byte again (with its bits, for the bytes of bit requests).
void TFSimulator::outputEdited(int row, int column)
{
    if (filling_)
        return;
    const int i = row * kGridColumns + column;
    QTableWidgetItem* item = G_Output->item(row, column);
    if (!item || i >= output_.size())
        return;
    const QString text = item->text();
    if (text == byteText(output_[i], item->data(kBitMaskRole).toInt()))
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
    showOutputByte(i);
    filling_ = false;
    if (!bytes)
        prompter_.error(this, bytes.error());
}

} // namespace marvex
