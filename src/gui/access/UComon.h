#pragma once
// The table routines shared by the request grids: each is given a grid (a QTableView over a
// RequestTableModel) and works on it at a row; the row logic itself is RequestTable's.
#include "core/access/RequestRules.h"

class QTableView;
class QWidget;

namespace marvex {

struct ProgramSettings;
class MessageTable;
class Prompter;
class RequestTableModel;

// The request model behind a grid.
RequestTableModel* requestModel(QTableView* grid);

// Which grid columns are shown (not hidden), column 0 first.
std::vector<bool> shownColumns(const QTableView* grid);

// Rows below move up one; the last row becomes empty in every field.
void Delete_Row(QTableView* grid, int row);
// Rows from row move down one (the last row's content is lost); the row becomes empty.
void Insert_Row(QTableView* grid, int row);
// The row's field texts in column order, as Copy Row keeps them for Paste Row.
QStringList Copy_Row(QTableView* grid, int row);
// Pastes the copied cells over the row. copiedHere: a row of this grid was copied since the
// dialog was shown. Refuses with an error box when nothing was copied here or the copied row
// does not fit; asks before overwriting a row that holds text. True when pasted.
bool Paste_Row(QTableView* grid, int row, bool copiedHere, const QStringList& copied, Prompter& prompter,
               const MessageTable& messages);
// With Double_Click_Auto_Size on, a double click on a heading (row 0) fits that column's
// width to its contents.
void Auto_Size_On_DblClick(QTableView* grid, int row, int column, const ProgramSettings& settings);
// With enable_jump_field_tables on, Enter is consumed (true) and moves the current cell to
// the next shown column, then to Enable of the next row, from the last row to row 1.
bool Jump_Field_On_Enter(QTableView* grid, int key, const ProgramSettings& settings);

} // namespace marvex
