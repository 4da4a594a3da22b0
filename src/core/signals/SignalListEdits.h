#pragma once
// The editing of the signal list in the Signals window, without a display: the rows as texts
// (one a field, as the grid shows them and signalOf reads them), the grid's block operations
// (copy, paste, clear), rows added and deleted, the rows sorted by a field, an import, and the
// history that Undo and Redo walk, one step per edit. Rows and columns count from 0; column c
// is the field SignalField(c).
//
// Sorting reorders the rows themselves, as one step like any edit: the grid shows the rows in
// the order OK saves them, so what the user sees is what signals.xml holds, and Undo takes a
// sort back.
#include "core/access/RequestListEdits.h"
#include "core/access/RequestTable.h"
#include "core/signals/SignalFields.h"
#include "core/signals/SignalPlace.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;
struct Configuration;

using SignalRow = std::array<QString, kSignalFieldCount>;
using SignalRows = std::vector<SignalRow>;

// Whether every field of the row is empty: such a row is no signal and is not saved.
bool isBlankSignalRow(const SignalRow& row);

class SignalListEdits {
public:
    // Steps kept in each direction; the oldest goes first.
    static constexpr std::size_t MaxSteps = 200;

    const SignalRows& rows() const { return rows_; }

    // The list was loaded: it is what changed() compares with, and nothing is left to undo.
    void load(const SignalList& signalList);
    // Whether the rows differ from those loaded.
    bool changed() const { return rows_ != loaded_; }

    // Each edit below is one step, kept when it changed the rows; true when it did.
    bool setText(int row, SignalField field, const QString& text);
    // A blank row inserted at the index (rows().size(): appended).
    bool addRow(int at);
    // Deletes the rows first .. last.
    bool deleteRows(int first, int last);
    // Pastes text from the cell from on. The text is lines (CR LF or LF; one line end at its
    // end closes the last line) of cells separated by tabs, as a spreadsheet copies them; line
    // n goes to row from.row + n, rows added as needed, cells past the last field dropped.
    // The rows written; nothing for an empty text or a start outside the fields.
    std::optional<RowSpan> paste(const QString& text, GridCell from);
    // Empties the cells of the block (rows and columns past the list's ignored).
    bool clear(CellBlock block);
    // Sorts the rows by the field's texts (numbers by value, other texts without regard to
    // letter case; equal texts keep their order), ascending or descending.
    bool sortBy(SignalField field, bool ascending);
    // The rows replaced by the signals given (an import).
    bool replace(const SignalList& signalList);
    // The signals given added after the rows (a template applied).
    bool append(const SignalList& signalList);

    // Puts back the rows before the latest edit, or the edit Undo took back; false when there
    // was no step to take.
    bool undo();
    bool redo();

    // The block's texts as the grid copies them: a line per row, each ended by a line feed,
    // the cells of a row separated by tabs.
    QString blockText(CellBlock block) const;

private:
    bool edit(const std::function<void(SignalRows&)>& action);
    static bool step(std::vector<SignalRows>& from, std::vector<SignalRows>& to, SignalRows& rows);
    static void keep(std::vector<SignalRows>& steps, SignalRows rows);

    SignalRows rows_;
    SignalRows loaded_;
    std::vector<SignalRows> undo_; // rows before their edits, the latest last
    std::vector<SignalRows> redo_; // rows that Undo took away, the latest last
};

// A row as the grid shows it: the signal its texts give, or every fault, each on its field
// (a name an earlier row has is a fault of the Name field); where it lies when the signal reads
// and there are requests to place it on.
struct SignalRowRead {
    std::optional<Signal> signal;
    std::vector<SignalFault> faults;
    std::optional<SignalPlace> place;
    QString plcAddress; // as marvex-cli signals list gives it; empty when not carried
};

// Every row read; placed on the configuration's requests when one is given.
std::vector<SignalRowRead> readSignalRows(const SignalRows& rows, const Configuration* placedOn,
                                          const MessageTable& messages);

// What OK checks: the signals of the rows that are not blank, in row order, when every one
// reads and checkSignals refuses none; else the refusals, a row's faults first ("Row 3, Type:
// ..."), then those of checkSignals. The warnings of checkSignals either way.
struct SignalRowsCheck {
    std::optional<SignalList> signalList;
    QStringList refusals;
    QStringList warnings;
};
SignalRowsCheck checkSignalRows(const SignalRows& rows, const Configuration* placedOn, const MessageTable& messages);

} // namespace marvex
