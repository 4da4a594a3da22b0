#pragma once
// The byte-order finder of the simulator window: the bytes selected in the input area, read as
// every number type (rows) in every word order (columns) and as text (the last row), as
// ByteOrderFinder.h reads them, kept up to date with the area. A cell chosen and Make Signal
// add the signal of that reading to the configuration's signals.xml, under the name in the
// name field (proposed from the request's Mnemonic and the address). A selection the finder
// cannot read (odd bytes, a single byte, bytes no request reads, bytes of two requests) is
// said in the line above the table, which then stays empty. Its title (Msg::FinderTitle) is
// that of the place the window gives it.
#include "core/simulate/ByteOrderFinder.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace marvex {

struct AppContext;
class Prompter;
class Simulator;

class ByteOrderFinderPanel : public QWidget {
    Q_OBJECT
public:
    // The engine whose input area is read, nullptr while there is none.
    using SimulatorSource = std::function<const Simulator*()>;
    ByteOrderFinderPanel(AppContext& context, Prompter& prompter, SimulatorSource simulator, QWidget* parent = nullptr);

    // Follows the selection of the input area's grid: a cell a byte, row by row.
    void watch(const QTableWidget* inputGrid);
    // The bytes of the input area selected, in any order.
    void setSelection(std::vector<int> bytes);
    // Reads the input area again.
    void refresh();
    void Set_Lang();
    void Btn_Make_SignalClick();

    // Its height does not follow its width (its line has a fixed height), so that the place the
    // window gives it keeps its size whatever the line says.
    bool hasHeightForWidth() const override { return false; }

private:
    void showLine(const QString& line);
    // Empties the table (once: the refresh of a selection still refused changes nothing).
    void clearTable();
    void fillTable(const FinderTable& table, int selected);
    void chosenChanged();
    // The reading of the chosen cell, when it holds a value.
    std::optional<FinderCell> chosenCell() const;

    QLabel* L_Finder = nullptr;
    QTableWidget* G_Finder = nullptr;
    QLabel* L_Finder_Name = nullptr;
    QLineEdit* LE_Finder_Name = nullptr;
    QPushButton* Btn_Make_Signal = nullptr;
    QLabel* L_Finder_Made = nullptr;

    AppContext& ctx_;
    Prompter& prompter_;
    SimulatorSource simulator_;
    std::vector<int> bytes_;
    std::optional<FinderCarrier> carrier_;
    FinderTable table_;
    bool cleared_ = false;
};

} // namespace marvex
