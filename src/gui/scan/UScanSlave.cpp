/*
 * Runs the window that scans a Modbus slave and lists what answered. The constructor builds the
 * form once; Start turns the inputs into a ScanSettings for a new SlaveScanner, whose progressed
 * and finished callbacks write the bar, the text and the result table. The scanner also holds the
 * result, so it is kept after the scan ends, and export, the two Add buttons and a change of
 * language read from it. The scanner's state decides which controls are enabled, so updateButtons
 * has to follow each start and each end.
 */
#include "gui/scan/UScanSlave.h"

#include "core/scan/ScanForms.h"
#include "core/shell/AppContext.h"
#include "core/simulate/SimulatorTexts.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The values the result table shows of a range before "...".
constexpr int kValuesShown = 16;
// The bar counts tenths of a percent: 1000 steps are 100 %, which is why progressed shows step /
// 10 as the percentage.
constexpr int kProgressSteps = 1000;

// The cells built in showResult are placed by position, so a change of order here has to be made
// there too.
constexpr Msg kColumns[] = {Msg::ScanWinColUnit,  Msg::ScanWinColTable,  Msg::ScanWinColFirst, Msg::ScanWinColLast,
                            Msg::ScanWinColCount, Msg::ScanWinColAnswer, Msg::ScanWinColValues};

QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* box = named<QSpinBox>(parent, name);
    // The range goes first, because QSpinBox clamps a value to the range in force: with its
    // default of 0 to 99, a value of 65535 would end as 99.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

TFScanSlave::TFScanSlave(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFScanSlave", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
{
    FormCreate();
}

TFScanSlave::~TFScanSlave() = default;

// Creates and wires the widgets, then ends with Set_Lang and updateButtons, which dereference them
// and so cannot run earlier.
void TFScanSlave::FormCreate()
{
    resize(820, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addTitleBand(820, 66);
    layout->addWidget(P_Title);
    L_SW_Code->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 6);
    L_Slave = named<QLabel>(body, "L_Slave");
    CB_Slave = named<QComboBox>(body, "CB_Slave");
    // Editable, so that a slave outside the list can be typed; Btn_StartClick parses the text and
    // never looks at the index.
    CB_Slave->setEditable(true);
    CB_Slave->setMinimumWidth(220);
    L_Slave->setBuddy(CB_Slave);
    L_Units = named<QLabel>(body, "L_Units");
    E_FirstUnit = spinBox(body, "E_FirstUnit", 0, 255, 1);
    E_LastUnit = spinBox(body, "E_LastUnit", 0, 255, 1);
    L_Units->setBuddy(E_FirstUnit);
    L_Addresses = named<QLabel>(body, "L_Addresses");
    E_First = spinBox(body, "E_First", 0, 65535, 0);
    // The default covers the whole 16-bit address space, 0 to 65535.
    E_Last = spinBox(body, "E_Last", 0, 65535, 65535);
    L_Addresses->setBuddy(E_First);
    L_Rate = named<QLabel>(body, "L_Rate");
    // Rate and timeout start from the defaults of ScanSettings, so these numbers are not repeated
    // here; the spin boxes would still clamp a default outside their ranges.
    const ScanSettings defaults;
    E_Rate = spinBox(body, "E_Rate", 1, 1000, defaults.rate);
    L_Rate->setBuddy(E_Rate);
    L_Timeout = named<QLabel>(body, "L_Timeout");
    E_Timeout = spinBox(body, "E_Timeout", 10, 60000, defaults.timeoutMs);
    L_Timeout->setBuddy(E_Timeout);
    CK_Coils = named<QCheckBox>(body, "CK_Coils");
    CK_Discrete = named<QCheckBox>(body, "CK_Discrete");
    CK_Holding = named<QCheckBox>(body, "CK_Holding");
    CK_Input = named<QCheckBox>(body, "CK_Input");
    for (QCheckBox* box : {CK_Coils, CK_Discrete, CK_Holding, CK_Input})
        box->setChecked(true);
    grid->addWidget(L_Slave, 0, 0);
    grid->addWidget(CB_Slave, 0, 1, 1, 2);
    grid->addWidget(L_Units, 1, 0);
    grid->addWidget(E_FirstUnit, 1, 1);
    grid->addWidget(E_LastUnit, 1, 2);
    grid->addWidget(L_Addresses, 2, 0);
    grid->addWidget(E_First, 2, 1);
    grid->addWidget(E_Last, 2, 2);
    grid->addWidget(L_Rate, 0, 4);
    grid->addWidget(E_Rate, 0, 5);
    grid->addWidget(L_Timeout, 1, 4);
    grid->addWidget(E_Timeout, 1, 5);
    auto* tables = new QHBoxLayout;
    for (QCheckBox* box : {CK_Coils, CK_Discrete, CK_Holding, CK_Input})
        tables->addWidget(box);
    tables->addStretch(1);
    grid->addLayout(tables, 3, 0, 1, 6);
    // Column 3 holds no widget of its own and takes the spare width, which pushes rate and timeout
    // to the right.
    grid->setColumnStretch(3, 1);
    PB_Progress = named<QProgressBar>(body, "PB_Progress");
    PB_Progress->setRange(0, kProgressSteps);
    PB_Progress->setValue(0);
    grid->addWidget(PB_Progress, 4, 0, 1, 6);
    L_Progress = named<QLabel>(body, "L_Progress");
    L_Progress->setWordWrap(true);
    grid->addWidget(L_Progress, 5, 0, 1, 6);
    L_Identification = named<QLabel>(body, "L_Identification");
    L_Identification->setWordWrap(true);
    L_Identification->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(L_Identification, 6, 0, 1, 6);
    TW_Result = named<QTableWidget>(body, "TW_Result");
    TW_Result->setColumnCount(int(std::size(kColumns)));
    TW_Result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW_Result->verticalHeader()->setVisible(false);
    TW_Result->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(TW_Result, 7, 0, 1, 6);
    grid->setRowStretch(7, 1);
    layout->addWidget(body, 1);

    auto* buttons = named<QWidget>(this, "P_Button");
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(12, 6, 12, 10);
    Btn_Start = named<QPushButton>(buttons, "Btn_Start");
    Btn_Stop = named<QPushButton>(buttons, "Btn_Stop");
    Btn_Export = named<QPushButton>(buttons, "Btn_Export");
    Btn_AddRows = named<QPushButton>(buttons, "Btn_AddRows");
    Btn_AddSignals = named<QPushButton>(buttons, "Btn_AddSignals");
    Btn_Close = named<QPushButton>(buttons, "Btn_Close");
    for (QPushButton* b : {Btn_Start, Btn_Stop, Btn_Export, Btn_AddRows, Btn_AddSignals})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(Btn_Close);
    layout->addWidget(buttons);
    Btn_Start->setDefault(true);

    connect(Btn_Start, &QPushButton::clicked, this, &TFScanSlave::Btn_StartClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TFScanSlave::Btn_StopClick);
    connect(Btn_Export, &QPushButton::clicked, this, &TFScanSlave::Btn_ExportClick);
    connect(Btn_AddRows, &QPushButton::clicked, this, &TFScanSlave::Btn_AddRowsClick);
    connect(Btn_AddSignals, &QPushButton::clicked, this, &TFScanSlave::Btn_AddSignalsClick);
    // Close goes through reject, as Escape does, so either way a running scan is stopped first.
    connect(Btn_Close, &QPushButton::clicked, this, &TFScanSlave::reject);
    // The default chooser reads its texts when it is called, so the file dialog follows a later
    // change of language.
    chooseFile_ = [this](QWidget* parent, const QString& proposed) {
        const QString filter = ctx_.msg(Msg::CsvFileType) + QStringLiteral(" (*.csv)");
        return QFileDialog::getSaveFileName(parent, ctx_.msg(Msg::ScanWinExport), proposed, filter);
    };
    Set_Lang();
    updateButtons();
}

void TFScanSlave::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::ScanWinTitle));
    L_SW_Desc->setText(ctx_.msg(Msg::ScanWinTitle));
    L_Slave->setText(ctx_.msg(Msg::ScanWinSlave));
    L_Units->setText(ctx_.msg(Msg::ScanWinUnits));
    L_Addresses->setText(ctx_.msg(Msg::ScanWinAddresses));
    L_Rate->setText(ctx_.msg(Msg::ScanWinRate));
    L_Timeout->setText(ctx_.msg(Msg::ScanWinTimeout));
    CK_Coils->setText(ctx_.msg(Msg::ScanWinCoils));
    CK_Discrete->setText(ctx_.msg(Msg::ScanWinDiscrete));
    CK_Holding->setText(ctx_.msg(Msg::ScanWinHolding));
    CK_Input->setText(ctx_.msg(Msg::ScanWinInput));
    Btn_Start->setText(ctx_.msg(Msg::ScanWinStart));
    Btn_Stop->setText(ctx_.msg(Msg::ScanWinStop));
    Btn_Export->setText(ctx_.msg(Msg::ScanWinExport));
    Btn_AddRows->setText(ctx_.msg(Msg::ScanWinAddRows));
    Btn_AddSignals->setText(ctx_.msg(Msg::ScanWinAddSignals));
    Btn_Close->setText(ctx_.msg(Msg::ScanWinClose));
    QStringList headings;
    for (Msg m : kColumns)
        headings << ctx_.msg(m);
    TW_Result->setHorizontalHeaderLabels(headings);
    // The answers in the table are words in the chosen language, so a finished result is written
    // anew. During a scan the table is empty, and finished fills it in the language then in force.
    if (scanner_ && !scanning())
        showResult();
}

// Ignored while a scan runs, so that the box goes on showing the slave being scanned.
void TFScanSlave::setSlaves(const QStringList& slaves)
{
    if (scanning())
        return;
    CB_Slave->clear();
    CB_Slave->addItems(slaves);
    // With an empty list, index -1 selects nothing and the user types an address.
    CB_Slave->setCurrentIndex(slaves.isEmpty() ? -1 : 0);
}

// Before the first start there is no scanner, which counts as not scanning.
bool TFScanSlave::scanning() const
{
    return scanner_ && scanner_->end() == ScanEnd::Running;
}

// The pointer leads into scanner_, so it holds only until the next start replaces the scanner. It
// is also null while a scan runs, so callers never see a half-filled result.
const ScanResult* TFScanSlave::result() const
{
    return scanner_ && !scanning() ? &scanner_->result() : nullptr;
}

// All input is checked before the old scanner is replaced: a wrong slave or no ticked table leaves
// the previous result in place.
void TFScanSlave::Btn_StartClick()
{
    if (scanning())
        return;
    const std::optional<SlaveTarget> slave = scanSlaveOf(CB_Slave->currentText().trimmed());
    if (!slave) {
        prompter_.error(this, ctx_.msg(Msg::ScanWinSlaveWrong).arg(CB_Slave->currentText()));
        return;
    }
    ScanSettings settings;
    settings.host = slave->host;
    settings.port = slave->port;
    // The two boxes may be filled in either order: units 10 and 3 give firstUnit 3 and lastUnit
    // 10. The addresses below are treated the same way.
    settings.firstUnit = std::min(E_FirstUnit->value(), E_LastUnit->value());
    settings.lastUnit = std::max(E_FirstUnit->value(), E_LastUnit->value());
    settings.first = std::min(E_First->value(), E_Last->value());
    settings.last = std::max(E_First->value(), E_Last->value());
    settings.rate = E_Rate->value();
    settings.timeoutMs = E_Timeout->value();
    // Drops whatever tables a new ScanSettings holds, so that just the ticked ones are scanned.
    settings.tables.clear();
    const std::pair<QCheckBox*, ModbusTable> boxes[] = {{CK_Coils, ModbusTable::Coil},
                                                        {CK_Discrete, ModbusTable::DiscreteInput},
                                                        {CK_Holding, ModbusTable::HoldingRegister},
                                                        {CK_Input, ModbusTable::InputRegister}};
    for (const auto& [box, table] : boxes)
        if (box->isChecked())
            settings.tables.push_back(table);
    if (settings.tables.empty()) {
        prompter_.error(this, ctx_.msg(Msg::ScanWinNoTable));
        return;
    }
    // This destroys the previous scanner together with its result, so a pointer taken from
    // result() earlier is no longer valid.
    scanner_ = std::make_unique<SlaveScanner>(settings);
    // The callbacks are set before start, so that no report is missed. They may capture this
    // because the window owns the scanner.
    scanner_->progressed = [this](const ScanProgress& p) { progressed(p); };
    scanner_->finished = [this](ScanEnd end) { finished(end); };
    // The old output is cleared before start; clearing it afterwards could wipe what an early
    // callback had written.
    TW_Result->setRowCount(0);
    L_Identification->clear();
    PB_Progress->setValue(0);
    L_Progress->clear();
    scanner_->start();
    // Comes after start, because it asks the scanner whether it is running in order to lock the
    // inputs and enable Stop.
    updateButtons();
}

// Does nothing without a running scan, so reject can call it at any time.
void TFScanSlave::Btn_StopClick()
{
    if (scanning())
        scanner_->stop();
}

void TFScanSlave::progressed(const ScanProgress& p)
{
    // A report that comes after the end is dropped; it would overwrite the closing text written by
    // finished.
    if (!scanning())
        return;
    // With 250 of 2000 done, 250 * 1000 / 2000 gives step 125, shown as 12 %. A total of 0 gives
    // step 0 instead of a division by zero, and the minimum keeps the bar at 1000 or below.
    const int step = p.total > 0 ? int(std::min<qint64>(kProgressSteps, p.done * kProgressSteps / p.total)) : 0;
    PB_Progress->setValue(step);
    // A negative time left is shown as "?". Otherwise it is rounded up to whole seconds: 1 ms
    // gives 1 s and 1500 ms gives 2 s.
    const QString left = p.leftMs < 0 ? QStringLiteral("?") : QStringLiteral("%1 s").arg((p.leftMs + 999) / 1000);
    L_Progress->setText(ctx_.msg(Msg::ScanProgressText).arg(step / 10).arg(p.requests).arg(left));
}

// Writes the closing text for the way the scan ended, then shows the result in each case, so what
// was found before a stop or a lost connection is kept.
void TFScanSlave::finished(ScanEnd end)
{
    // Only errorText is used of these texts, so an empty setup is enough.
    const SimSetup noRequests;
    const SimulatorTexts texts(ctx_.messages, noRequests);
    const ScanResult& r = scanner_->result();
    const QString slave = SlaveTarget{r.host, r.port}.text();
    // Milliseconds are shown as seconds with one decimal: 12340 becomes 12.3.
    const QString totals = ctx_.msg(Msg::ScanTotals).arg(r.requests).arg(double(r.elapsedMs) / 1000, 0, 'f', 1);
    switch (end) {
    case ScanEnd::Unreachable:
        L_Progress->setText(ctx_.msg(Msg::ScanNotReached).arg(slave, texts.errorText(scanner_->lastError())));
        break;
    case ScanEnd::ConnectionLost:
        L_Progress->setText(ctx_.msg(Msg::ScanLost).arg(slave, texts.errorText(scanner_->lastError()))
                            + QLatin1Char('\n') + totals);
        break;
    case ScanEnd::Stopped: L_Progress->setText(ctx_.msg(Msg::ScanStopped) + QLatin1Char('\n') + totals); break;
    case ScanEnd::Done:
    case ScanEnd::Running:
        // Fills the bar whatever the last report said; the other ends leave it where the scan got
        // to.
        PB_Progress->setValue(kProgressSteps);
        L_Progress->setText(totals);
        break;
    }
    showResult();
    updateButtons();
}

// Needs a scanner: Set_Lang checks for one and finished is called by it. The rows are rebuilt from
// the result each time.
void TFScanSlave::showResult()
{
    const ScanResult& r = scanner_->result();
    if (!r.identification) {
        L_Identification->setText(ctx_.msg(Msg::ScanIdentificationNone));
    } else {
        QStringList objects;
        for (const ModbusDeviceObject& o : *r.identification)
            objects << deviceObjectName(o.id) + QStringLiteral(": ") + deviceObjectText(o);
        L_Identification->setText(ctx_.msg(Msg::ScanIdentification) + QLatin1Char(' ')
                                  + objects.join(QStringLiteral("; ")));
    }
    const std::vector<ScanLine> lines = scanLinesOf(r);
    TW_Result->setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        const ScanLine& line = lines[std::size_t(row)];
        // A line without a range is read as a hole with no further check, so scanLinesOf has to
        // fill one of the two in each line.
        const int unit = line.range ? line.range->unit : line.hole->unit;
        const ModbusTable table = line.range ? line.range->table : line.hole->table;
        const int first = line.range ? line.range->first : line.hole->first;
        const int last = line.range ? line.range->last : line.hole->last;
        // Both ends are included in the count, so 100 to 109 gives 10. A range is given the data
        // answer and its first values, at most 16; a hole shows its own answer and no values.
        const QStringList cells = {QString::number(unit),
                                   QLatin1String(modbusTableName(table)),
                                   QString::number(first),
                                   QString::number(last),
                                   QString::number(last - first + 1),
                                   scanAnswerWords(line.range ? ScanAnswer::data() : line.hole->answer, ctx_.messages),
                                   line.range ? firstValuesText(*line.range, kValuesShown) : QString()};
        // The table takes ownership of each item and deletes the one it replaces.
        for (int c = 0; c < int(cells.size()); ++c)
            TW_Result->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    TW_Result->resizeColumnsToContents();
}

void TFScanSlave::Btn_ExportClick()
{
    const ScanResult* r = result();
    if (!r)
        return;
    // Proposes scan.csv in the folder of the open configuration.
    const QString file = chooseFile_(this, QDir(ctx_.configuration.folder).filePath(QStringLiteral("scan.csv")));
    if (file.isEmpty())
        return;
    if (const Result<> written = writeScanCsv(file, *r, ctx_.messages); !written)
        prompter_.error(this, written.error());
}

void TFScanSlave::Btn_AddRowsClick()
{
    // The caller's function gets a reference to the scanner's own result and must copy what it
    // needs beyond the next start.
    if (const ScanResult* r = result(); r && addRows)
        addRows(*r);
}

void TFScanSlave::Btn_AddSignalsClick()
{
    if (const ScanResult* r = result(); r && addSignals)
        addSignals(*r);
}

// The scan is stopped but the scanner is kept, so result() can still be read after the window has
// closed.
void TFScanSlave::reject()
{
    Btn_StopClick();
    MarvexDialog::reject();
}

void TFScanSlave::updateButtons()
{
    const bool running = scanning();
    // Adding needs at least one readable range, while export also takes a result that has only
    // holes or nothing at all.
    const bool found = result() && !result()->ranges.empty();
    Btn_Start->setEnabled(!running);
    Btn_Stop->setEnabled(running);
    Btn_Export->setEnabled(result() != nullptr);
    Btn_AddRows->setEnabled(found && addRows != nullptr);
    Btn_AddSignals->setEnabled(found && addSignals != nullptr);
    // Locked during a scan, so the inputs keep showing what it was started with.
    for (QWidget* w : std::initializer_list<QWidget*>{CB_Slave, E_FirstUnit, E_LastUnit, E_First, E_Last, E_Rate,
                                                      E_Timeout, CK_Coils, CK_Discrete, CK_Holding, CK_Input})
        w->setEnabled(!running);
}

} // namespace marvex
