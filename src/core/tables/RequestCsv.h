#pragma once
// A request list as a CSV file for spreadsheet programs: a header line with the sdo.xml
// attribute names of the list, then one line per row of the list, every field as its exact
// text (the Slave IP Address split into IP1..IP4 as sdo.xml stores it, the fields the older
// hardware hides included). Written as UTF-8 with a byte-order mark, commas and CR LF; read
// with commas or semicolons, with or without the mark.
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "platform/Expected.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QStringList>

namespace marvex {

class MessageTable;

// The column names: the list's attributes in file order.
QStringList csvColumns(SdoList list);

// The rows of the list up to its end, as sdo.xml saves them.
QByteArray requestTableCsv(const RequestTable& table);
// Writes requestTableCsv(table) into the file at path, replacing it whole; the error names
// the file (Msg::CsvNotWritten) with the reason.
Result<> writeRequestTableCsv(const QString& path, const RequestTable& table, const MessageTable& messages);

// The list a CSV file gives, checked as the access dialog's OK checks it with params; every
// row blank first, then the file's rows from row 1. The header names each column of the
// list once, in any order; a line of nothing but empty fields (a blank spreadsheet row) is
// skipped. On failure, the texts of the problems found, each naming its line and, where it
// lies in one field, the column: first the form of the file (encoding, header, quotes, field
// counts, more than 512 rows, each field holding a character sdo.xml cannot hold), and only
// when the form is right every failing row check.
Expected<RequestTable, QStringList> readRequestTableCsv(const QByteArray& bytes, SdoList list,
                                                        const AccessParameters& params, const MessageTable& messages);

} // namespace marvex
