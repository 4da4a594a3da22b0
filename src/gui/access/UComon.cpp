/*
 * Carries a grid's row commands, copy and paste, heading double click and Enter key through to the
 * RequestTable behind it. The row commands change the table directly, past the model's setData,
 * and then call rowsChanged so that the view and whatever listens to the model hear of it. Rows
 * are 1-based here as in RequestTable, while Qt's indexes count from 0.
 */
#include "gui/access/UComon.h"

#include "gui/access/GuiRequestGrid.h"
#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"

#include <QHeaderView>
#include <QTableView>

namespace marvex {

// The functions below use the result directly, so a grid handed to them must already have its
// RequestTableModel.
RequestTableModel* requestModel(QTableView* grid)
{
    return qobject_cast<RequestTableModel*>(grid->model());
}

std::vector<bool> shownColumns(const QTableView* grid)
{
    const int columns = grid->model()->columnCount();
    std::vector<bool> shown(static_cast<size_t>(columns), false);
    for (int c = 0; c < columns; ++c)
        shown[static_cast<size_t>(c)] = !grid->isColumnHidden(c);
    return shown;
}

void Delete_Row(QTableView* grid, int row)
{
    RequestTableModel* model = requestModel(grid);
    model->table().deleteRow(row);
    model->rowsChanged(row, RequestTable::MaxRows);
}

void Insert_Row(QTableView* grid, int row)
{
    RequestTableModel* model = requestModel(grid);
    model->table().insertRow(row);
    model->rowsChanged(row, RequestTable::MaxRows);
}

QStringList Copy_Row(QTableView* grid, int row)
{
    return requestModel(grid)->table().rowTexts(row);
}

bool Paste_Row(QTableView* grid, int row, bool copiedHere, const QStringList& copied, Prompter& prompter,
               const MessageTable& messages)
{
    RequestTableModel* model = requestModel(grid);
    // The decision falls before the table is touched, so a refusal or a No leaves the row as it
    // was.
    switch (decidePaste(model->table(), row, copiedHere, int(copied.size()))) {
    case PasteDecision::NothingCopied: prompter.error(grid, messages.msg(Msg::AccessPasteNothingCopied)); return false;
    case PasteDecision::WrongSize: prompter.error(grid, messages.msg(Msg::AccessPasteWrongSize)); return false;
    case PasteDecision::AskOverwrite:
        if (!prompter.question(grid, messages.msg(Msg::AccessPasteOverwrite).arg(row)))
            return false;
        break;
    case PasteDecision::Paste: break;
    }
    model->table().setRowTexts(row, copied);
    model->rowsChanged(row, row);
    return true;
}

void Auto_Size_On_DblClick(QTableView* grid, int row, int column, const ProgramSettings& settings)
{
    if (settings.Double_Click_Auto_Size && row == 0)
        grid->resizeColumnToContents(column);
}

bool Jump_Field_On_Enter(QTableView* grid, int key, const ProgramSettings& settings)
{
    if (!settings.enable_jump_field_tables || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.column() > 0) {
        // Index row 4 goes in as row 5; an answer of row 6 is set as index row 5.
        const GridCell next = nextCellOnEnter({current.row() + 1, current.column()}, shownColumns(grid));
        grid->setCurrentIndex(grid->model()->index(next.row - 1, next.column));
    }
    // Enter is used up even where there is no cell to move from.
    return true;
}

} // namespace marvex
