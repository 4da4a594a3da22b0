#pragma once
// The editing of the two request lists of Set Access, without a display: the lists as shown,
// the grid's block operations on a rectangle of cells (copy, paste, clear), and the history
// that Undo and Redo walk, one step per edit. The window forwards the selection, the
// clipboard's text and the current cell, and shows what comes back.
//
// Cells are named as the grid shows them: rows 1 .. 512, grid columns 1 .. fieldCount()
// (column 0 is the row number). shown[c] tells whether grid column c is shown (shownColumns
// of the window); a column past its end counts as hidden.
#include "core/access/RequestEditHistory.h"
#include "core/access/RequestTable.h"
#include "core/params/Hardware.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace marvex {

// A rectangle of grid cells, rows and columns inclusive.
struct CellBlock {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool operator==(const CellBlock&) const = default;
};

// The rectangle around the selected cells, the row number column and hidden columns left
// out; the current cell alone when no selected cell is left and it is a field's cell; nothing
// when neither gives a cell.
std::optional<CellBlock> blockAround(const std::vector<GridCell>& selected, std::optional<GridCell> current,
                                     const std::vector<bool>& shown);

// The block's texts as the grid copies them: a line per row, each ended by a line feed, the
// texts of the row's shown cells separated by tabs.
QString blockText(const RequestTable& table, CellBlock block, const std::vector<bool>& shown);

// The rows an edit wrote, first .. last.
struct RowSpan {
    int first = 0;
    int last = 0;
    bool operator==(const RowSpan&) const = default;
};

// What a paste of the text from the cell on leaves out because the list ends: its lines past
// row 512 and the cells of the lines it writes that lie past the last shown column.
struct PasteLeftOut {
    int lines = 0;
    int cells = 0;
    bool operator==(const PasteLeftOut&) const = default;
};
PasteLeftOut pasteLeftOut(const RequestTable& table, const QString& text, GridCell from,
                          const std::vector<bool>& shown);

// The next shown cell after from (before it, going back) whose text holds what, ignoring
// case, row by row and wrapping at either end of the list, from itself last. Check boxes are
// not searched. Nothing when no cell holds it.
std::optional<GridCell> findCell(const RequestTable& table, const QString& what, GridCell from, bool forward,
                                 const std::vector<bool>& shown);

// Fill Down copies the top row's cells of a block into the rows below it; Fill Series does
// the same but counts Address_Mod on from the row above by its NPoint, and Position on by the
// bytes the row above takes (rowExtent), by its bits for a bit type whose Start Bit counts
// (the hardware with DIP switch, Start Bit in the block), Start Bit following.
enum class FillKind { Down, Series };

// A fill of a block: the rows it wrote, or the cell of the series whose text is no number.
struct FillResult {
    std::optional<RowSpan> rows;
    std::optional<GridCell> notANumber;
};

class RequestListEdits {
public:
    // The list shown in a grid; the grid's model edits its cells in place (beforeCellEdit
    // first).
    RequestTable& table(SdoList list) { return list == SdoList::Read ? read_ : write_; }
    const RequestTable& table(SdoList list) const { return list == SdoList::Read ? read_ : write_; }

    // The lists were loaded: they are what changed() compares with, and nothing is left to
    // undo or redo.
    void loaded();
    // Whether a list differs from the one loaded.
    bool changed() const;

    // The grid is about to change one cell of the list (an editor, a check box): the list as
    // it is becomes a step.
    void beforeCellEdit(SdoList list);
    // Runs an edit of the list as one step, kept when the list changed; true when it did.
    bool edit(SdoList list, const std::function<void(RequestTable&)>& action);
    // The list replaced whole (an import), one step.
    void replace(RequestTable table);
    // Both lists replaced whole (a plan of the requests), one step for both; true when either
    // changed.
    bool replaceBoth(RequestTable read, RequestTable write);

    // Pastes text from the cell from on, as one step. The text is lines (CR LF or LF; one
    // line end at its end closes the last line) of cells separated by tabs, as a spreadsheet
    // copies them. Line n goes to row from.row + n (lines past row 512 are dropped); the cells
    // of a line go to the shown columns from from.column on (cells past the last column are
    // dropped). Every cell takes its text as given, check-box fields included, so that the
    // box shows what the gateway makes of it. The rows written; nothing for an empty text or a
    // start outside the list's cells.
    std::optional<RowSpan> paste(SdoList list, const QString& text, GridCell from, const std::vector<bool>& shown);
    // Empties the shown cells of the block, as one step. A check box has no empty state: its
    // field keeps its text. The rows of the block.
    RowSpan clear(SdoList list, CellBlock block, const std::vector<bool>& shown);
    // Fills the block's shown cells below its top row, as one step (see FillKind). A series
    // that meets a text it cannot count on from changes nothing and names that cell. No rows
    // for a block of one row.
    FillResult fill(SdoList list, CellBlock block, const std::vector<bool>& shown, FillKind kind, Hardware hardware);

    // Puts back the list before its latest edit, or the edit Undo took back; the list that
    // changed, nothing when there was no step to take.
    std::optional<SdoList> undo();
    std::optional<SdoList> redo();

private:
    std::optional<SdoList> putBack(std::vector<RequestTable> tables);

    RequestTable read_{SdoList::Read};
    RequestTable write_{SdoList::Write};
    RequestTable loadedRead_{SdoList::Read};
    RequestTable loadedWrite_{SdoList::Write};
    RequestEditHistory history_;
};

} // namespace marvex
