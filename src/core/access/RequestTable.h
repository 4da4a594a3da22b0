#pragma once
// One request list of the Modbus TCP master (the read list or the write list): 512 rows of
// field texts, kept exactly as typed or read. A row's number is its position, 1 to 512. The
// list ends at the first row whose Slave IP Address is blank; rows below it are neither
// validated nor saved. The row operations of the access dialog (delete, insert, copy, paste)
// work on this table; the windows only forward them.
#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace marvex {

// The fields of a row in column order. The Slave IP Address is one dotted text here; the file
// splits it into IP1..IP4. OnChange belongs to the write list only.
enum RequestField : int {
    R_Enable,
    R_IP,
    R_Port,
    R_Slave_ID,
    R_Type,
    R_Address_Mod,
    R_NPoint,
    R_PollTime,
    R_OnChange,
    R_MaxError,
    R_Address_Profi,
    R_Bit,
    R_Swap,
    R_Mnemonic,
    RequestFieldCount
};

struct RequestRow {
    std::array<QString, RequestFieldCount> text;

    const QString& operator[](RequestField f) const { return text[f]; }
    QString& operator[](RequestField f) { return text[f]; }
    bool operator==(const RequestRow&) const = default;
};

// Whether a field is edited with a check box ("Y" checked, anything else unchecked).
bool isCheckBoxField(RequestField field);
// Whether a field's column is shown for the older hardware (the hardware with jumper).
bool shownOnOlderHardware(RequestField field);

class RequestTable {
public:
    static constexpr int MaxRows = 512;

    explicit RequestTable(SdoList list = SdoList::Read);
    // The same list with the same texts in every row.
    bool operator==(const RequestTable&) const = default;

    SdoList list() const { return list_; }
    // Number of fields after the row number column: 13 for the read list, 14 for the write list.
    int fieldCount() const { return list_ == SdoList::Read ? 13 : 14; }
    // The field shown in a grid column (1 .. fieldCount()); column 0 is the row number.
    RequestField columnField(int column) const;
    // The grid column of a field, or -1 when the list has no such field.
    int fieldColumn(RequestField field) const;

    // Rows are numbered 1 .. MaxRows.
    const RequestRow& row(int number) const { return rows_[size_t(number - 1)]; }
    RequestRow& row(int number) { return rows_[size_t(number - 1)]; }
    const QString& text(int number, RequestField f) const { return row(number)[f]; }
    void setText(int number, RequestField f, const QString& value) { row(number)[f] = value; }

    // Every row blank, as the dialog prepares it before loading: Enable "Y", every other
    // field empty.
    void clear();
    // Number of rows of the list: the rows before the first one with a blank Slave IP Address.
    int listLength() const;
    // Whether the row ends the list (its Slave IP Address, trimmed, is empty).
    bool endsList(int number) const;

    // Every row below moves up one; row 512 becomes empty in every field, Enable included.
    void deleteRow(int number);
    // Rows number .. 511 move down one (the last row is lost); the row becomes empty in every
    // field, Enable included.
    void insertRow(int number);
    // The texts of the row's fields in column order (13 or 14 texts).
    QStringList rowTexts(int number) const;
    // Sets the row's fields in column order; texts must hold fieldCount() entries.
    void setRowTexts(int number, const QStringList& texts);
    // Whether any field other than the check-box fields holds a non-blank text.
    bool rowHoldsText(int number) const;
    // Why a save leaves out the row although it holds text (rowHoldsText; a check box alone
    // is no data, since a blank row already has one ticked): the row ends the list (it has no
    // Slave IP Address, but text in another field, a Port or a whole request), or it lies
    // below the row that ends the list. No for a row the save writes and for one without text.
    enum class LeftOut { No, EndsList, BelowEnd };
    LeftOut rowLeftOut(int number) const;
    // The rows a save leaves out although they hold text (rowLeftOut): the row that ends the
    // list when it holds text of its own, and those below it. Nothing when every row that
    // holds text is saved.
    struct RowsLeftOut {
        int endRow = 0;               // the first row with a blank Slave IP Address
        bool endRowHoldsText = false; // that row holds text of its own
        int rowsBelow = 0;            // rows below it that hold text
        bool operator==(const RowsLeftOut&) const = default;
    };
    std::optional<RowsLeftOut> rowsLeftOut() const;

private:
    SdoList list_;
    std::vector<RequestRow> rows_;
};

// What Paste Row does with the copied row.
enum class PasteDecision {
    NothingCopied, // no row was copied in this table since the dialog was shown
    WrongSize,     // the copied row has another number of fields than this table
    AskOverwrite,  // the row holds text: ask before overwriting
    Paste,         // paste without a question
};
PasteDecision decidePaste(const RequestTable& table, int number, bool copiedHere, int copiedCount);

// The cell that Enter moves to: the next shown column of the same row; from the last shown
// column, column 1 (Enable) of the next row; from the last row, row 1. shown[c] tells
// whether grid column c is shown; rows are 1 .. rowCount. Returns {row, column}.
struct GridCell {
    int row = 0;
    int column = 0;
    bool operator==(const GridCell&) const = default;
};
GridCell nextCellOnEnter(GridCell from, const std::vector<bool>& shown, int rowCount = RequestTable::MaxRows);

// The heading hint of a grid column: entry (shown column number - 1) of the hint list, where
// the shown column number counts only shown columns after the row number. Empty for column 0,
// a hidden column or a list too short.
QString headingHint(const QStringList& hints, const std::vector<bool>& shown, int column);

// A field of a list that sdo.xml cannot hold: the row (1-based), the field and the first
// character in it that an XML document cannot hold (firstCharacterXmlCannotHold).
struct UnstorableField {
    int row = 0;
    RequestField field = R_Enable;
    QChar character;
    bool operator==(const UnstorableField&) const = default;
};
// The first such field of the rows a save writes (those before the row that ends the list),
// row by row, each row in column order, the fields the older hardware hides included;
// nullopt when every one of them can be stored.
std::optional<UnstorableField> firstUnstorableField(const RequestTable& table);

} // namespace marvex
