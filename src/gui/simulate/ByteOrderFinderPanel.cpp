/*
 * Turns the bytes selected in a grid into a table of readings, and adds the signal of a chosen
 * reading to the configuration. A selection arrives through setSelection; refresh works out which
 * request carries it, then either fills the table or empties it and shows the refusal. carrier_
 * and table_ hold the result of the last refresh, and the choice of a cell and the making of a
 * signal read them later. The engine is asked for anew at each use, since its source can answer
 * nullptr.
 */
#include "gui/simulate/ByteOrderFinderPanel.h"

#include "core/shell/AppContext.h"
#include "core/simulate/Simulator.h"
#include "foundation/Prompter.h"
#include "gui/common/GuiWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marvex {

ByteOrderFinderPanel::ByteOrderFinderPanel(AppContext& context, Prompter& prompter, SimulatorSource simulator,
                                           QWidget* parent)
    : QWidget(parent)
    , ctx_(context)
    , prompter_(prompter)
    , simulator_(std::move(simulator))
{
    setObjectName(QStringLiteral("P_Finder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    L_Finder = named<QLabel>(this, "L_Finder");
    L_Finder->setWordWrap(true);
    // Two lines whatever it says, so that the window's layout does not move with its text.
    L_Finder->setFixedHeight(2 * L_Finder->fontMetrics().lineSpacing() + 2);
    L_Finder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    G_Finder = named<QTableWidget>(this, "G_Finder", kFinderRows, int(kFinderOrders.size()));
    G_Finder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G_Finder->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each reading whole: the columns as wide as their values, scrolled where the pane is narrow.
    G_Finder->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    G_Finder->horizontalHeader()->setStretchLastSection(true);
    G_Finder->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As high as its rows, so that the window keeps its room for the other tables.
    G_Finder->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Ignored across, so that wide readings do not widen the pane; Maximum down, so that the
    // height fitted to the rows is also its upper limit.
    G_Finder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    QStringList orders;
    for (const WordOrder order : kFinderOrders)
        orders << QLatin1String(wordOrderName(order));
    G_Finder->setHorizontalHeaderLabels(orders);
    // Each cell gets its item once, here: clearTable and fillTable write to item(row, c) without
    // testing it for null.
    for (int row = 0; row < kFinderRows; ++row)
        for (int c = 0; c < G_Finder->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            G_Finder->setItem(row, c, item);
        }
    auto* make = new QHBoxLayout;
    L_Finder_Name = named<QLabel>(this, "L_Finder_Name");
    LE_Finder_Name = named<QLineEdit>(this, "LE_Finder_Name");
    L_Finder_Name->setBuddy(LE_Finder_Name);
    Btn_Make_Signal = named<QPushButton>(this, "Btn_Make_Signal");
    make->addWidget(L_Finder_Name);
    make->addWidget(LE_Finder_Name, 1);
    make->addWidget(Btn_Make_Signal);
    L_Finder_Made = named<QLabel>(this, "L_Finder_Made");
    L_Finder_Made->setWordWrap(true);
    L_Finder_Made->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(L_Finder);
    column->addWidget(G_Finder);
    column->addLayout(make);
    column->addWidget(L_Finder_Made);
    column->addStretch();
    L_Finder_Made->hide(); // shown with a signal made only
    connect(G_Finder, &QTableWidget::currentCellChanged, this, &ByteOrderFinderPanel::chosenChanged);
    connect(Btn_Make_Signal, &QPushButton::clicked, this, &ByteOrderFinderPanel::Btn_Make_SignalClick);
    // Comes last because it ends in refresh, which writes to the labels, the cells and the button
    // made above.
    Set_Lang();
}

void ByteOrderFinderPanel::watch(const QTableWidget* inputGrid)
{
    // The connection is to the selection model the grid has at this moment. Each call adds one and
    // drops none, so a second grid watched would feed the same bytes_.
    connect(inputGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, inputGrid] {
        std::vector<int> bytes;
        // A cell becomes its offset in the area: in a grid of 16 columns, row 2 and column 3 give
        // 2 * 16 + 3 = 35.
        for (const QModelIndex& index : inputGrid->selectionModel()->selectedIndexes())
            bytes.push_back(index.row() * inputGrid->columnCount() + index.column());
        setSelection(std::move(bytes));
    });
}

// The line about the signal made belongs to the earlier selection, so it goes here. A plain
// refresh leaves it standing.
void ByteOrderFinderPanel::setSelection(std::vector<int> bytes)
{
    bytes_ = std::move(bytes);
    L_Finder_Made->clear();
    L_Finder_Made->hide();
    refresh();
}

void ByteOrderFinderPanel::Set_Lang()
{
    L_Finder_Name->setText(ctx_.msg(Msg::FinderName));
    Btn_Make_Signal->setText(ctx_.msg(Msg::FinderMakeSignal));
    Btn_Make_Signal->setToolTip(ctx_.msg(Msg::FinderMakeSignalHint));
    refresh();
}

void ByteOrderFinderPanel::refresh()
{
    const Simulator* simulator = simulator_();
    const Result<FinderSelection> selection = finderSelectionOf(bytes_, ctx_.messages);
    // Starts as the refusal that holds while there is no engine. With an engine, the error of the
    // selection comes first, and the carrier is looked up only when the selection holds a value.
    Result<FinderCarrier> carrier = fail(ctx_.msg(Msg::FinderPrompt));
    if (simulator && !selection)
        carrier = fail(selection.error());
    else if (simulator)
        carrier = finderCarrierOf(simulator->setup(), *selection, simulator->texts(), ctx_.messages);
    // carrier_ is dropped before the table is emptied, because clearTable ends in chosenCell,
    // which tests it. With it goes the memory of the place, so the next selection that reads gets
    // a proposed name again, even at the same address.
    if (!carrier) {
        carrier_.reset();
        showLine(carrier.error());
        clearTable();
        return;
    }
    // A new place gets the name proposed for it; the name typed for this one stays.
    if (!carrier_ || carrier_->request != carrier->request || carrier_->address != carrier->address)
        LE_Finder_Name->setText(proposedSignalName(simulator->setup(), *carrier));
    // Set after the comparison with the old place above and before fillTable, whose last step
    // enables the button only when a carrier is present.
    carrier_ = *carrier;
    const SimRequest& r = simulator->setup().requests[std::size_t(carrier->request)];
    // Both ranges include their ends: 4 bytes from byte 4 show as 4 to 7, and 2 registers from
    // address 100 as 100 to 101. The two texts go into one arg call, so a percent sign in the
    // request's name is not taken for a place to fill.
    QString line =
        ctx_.msg(Msg::FinderShows)
            .arg(selection->first)
            .arg(selection->first + selection->count - 1)
            .arg(carrier->address)
            .arg(carrier->address + carrier->registers - 1)
            .arg(simulator->texts().requestName(carrier->request), simulator->texts().functionText(r.function));
    if (r.swap)
        line += QLatin1Char(' ') + ctx_.msg(Msg::FinderSwapUndone);
    // A request that has not been answered yet only adds this remark; the table is still filled
    // from the input area.
    if (simulator->status(carrier->request).answers == 0)
        line += QLatin1Char(' ') + ctx_.msg(Msg::FinderNotAnswered);
    showLine(line);
    fillTable(finderTable(simulator->setup(), *carrier, simulator->input(), ctx_.messages), selection->count);
}

void ByteOrderFinderPanel::showLine(const QString& line)
{
    if (L_Finder->text() == line)
        return;
    L_Finder->setText(line);
    L_Finder->setToolTip(line); // the whole of a line longer than its place
}

void ByteOrderFinderPanel::clearTable()
{
    // The flag is lowered by fillTable alone, so the cells are emptied at the first refusal after
    // a filling.
    if (cleared_)
        return;
    cleared_ = true;
    table_ = {};
    for (int row = 0; row < kFinderRows; ++row)
        for (int c = 0; c < G_Finder->columnCount(); ++c) {
            QTableWidgetItem* item = G_Finder->item(row, c);
            item->setText(QString());
            item->setToolTip(QString());
            item->setFlags(Qt::NoItemFlags);
        }
    QStringList types;
    for (const DataType type : kFinderTypes)
        types << signalTypeName({type});
    // The length 1 serves only to form a type; whatever the name has from an opening bracket on is
    // cut off, so no length shows while nothing is selected.
    types << signalTypeName({DataType::String, 1}).section(QLatin1Char('('), 0, 0);
    G_Finder->setVerticalHeaderLabels(types);
    chosenChanged();
}

// Writes into the existing items instead of replacing them, so the current cell stays where it is
// from one refresh to the next. Its state may change under it, which is why chosenChanged runs at
// the end.
void ByteOrderFinderPanel::fillTable(const FinderTable& table, int selected)
{
    cleared_ = false;
    table_ = table;
    QStringList types;
    for (int row = 0; row < kFinderRows; ++row) {
        const auto& cells = table.cells[std::size_t(row)];
        types << signalTypeName(cells.front().type);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const FinderCell& cell = cells[c];
            QTableWidgetItem* item = G_Finder->item(row, int(c));
            // Only differences are written, here and for the tip and the flags below: the columns
            // are sized to their contents, and a change of an item makes the grid work again.
            if (item->text() != cell.text)
                item->setText(cell.text);
            QString tip;
            const QString type = signalTypeName(cell.type);
            // A register is two bytes, so a type of 2 registers is said to need 4 bytes, next to
            // the number selected.
            if (cell.state == FinderCell::State::DoesNotFit)
                tip = ctx_.msg(Msg::FinderDoesNotFit).arg(type).arg(2 * cell.type.registers()).arg(selected);
            else if (cell.state == FinderCell::State::OrderDoesNotApply)
                tip = ctx_.msg(Msg::FinderOrderNotApplied).arg(type);
            else
                tip = QStringLiteral("%1 %2").arg(type, QLatin1String(wordOrderName(cell.order)));
            if (item->toolTip() != tip)
                item->setToolTip(tip);
            // A cell without a value stays enabled but cannot be selected.
            const Qt::ItemFlags flags = cell.state == FinderCell::State::Value
                                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                            : Qt::ItemFlags(Qt::ItemIsEnabled);
            if (item->flags() != flags)
                item->setFlags(flags);
        }
    }
    G_Finder->setVerticalHeaderLabels(types);
    chosenChanged();
}

std::optional<FinderCell> ByteOrderFinderPanel::chosenCell() const
{
    const int row = G_Finder->currentRow();
    const int column = G_Finder->currentColumn();
    // currentRow and currentColumn are -1 when no cell is current. Without a carrier table_ may be
    // empty, so it is not indexed then.
    if (!carrier_ || row < 0 || column < 0 || row >= kFinderRows || column >= int(kFinderOrders.size()))
        return std::nullopt;
    const FinderCell& cell = table_.cells[std::size_t(row)][std::size_t(column)];
    // The current cell can have lost its value in a later refresh, so its state is tested here as
    // well as in its flags.
    if (cell.state != FinderCell::State::Value)
        return std::nullopt;
    return cell;
}

void ByteOrderFinderPanel::chosenChanged()
{
    Btn_Make_Signal->setEnabled(chosenCell().has_value());
}

void ByteOrderFinderPanel::Btn_Make_SignalClick()
{
    const Simulator* simulator = simulator_();
    // A cell is returned only while carrier_ is set, so the test below also covers the use of
    // *carrier_.
    const std::optional<FinderCell> cell = chosenCell();
    if (!simulator || !cell)
        return;
    const Result<Signal> signal =
        finderSignal(simulator->setup(), *carrier_, *cell, LE_Finder_Name->text(), ctx_.messages);
    if (!signal) {
        prompter_.error(this, signal.error());
        return;
    }
    // A refusal of the signal or of its adding is shown and ends the click, leaving the line about
    // the signal made as it was.
    if (const Result<> added = addSignal(ctx_.configuration, *signal, ctx_.messages); !added) {
        prompter_.error(this, added.error());
        return;
    }
    L_Finder_Made->setText(
        ctx_.msg(Msg::FinderMade)
            .arg(signal->name, signalTypeName(signal->type), QLatin1String(wordOrderName(signal->order)))
            .arg(signal->address));
    L_Finder_Made->show();
}

} // namespace marvex
