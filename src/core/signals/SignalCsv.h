#pragma once
// The signal list as a CSV file for spreadsheet programs. Written with Marvex's own header
// (the fields of SignalFields.h in order) as UTF-8 with a byte-order mark, commas and CR LF,
// addresses as protocol addresses. Read with commas or semicolons, column names in any letter
// case, with a mapping of the file's own column names onto the fields, and addresses either
// as protocol addresses (from 0) or as the conventional register numbers (40001 is holding
// register 0, 30001 input register 0, 10001 discrete input 0, 1 or 00001 coil 0, and the
// six-digit 400001 likewise), one form for the whole file.
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace marvex {

class MessageTable;

// The header: Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description
QStringList signalCsvColumns();

QByteArray signalListCsv(const SignalList& signalList);
// Writes signalListCsv(signals) into the file at path in one step; the error names the file
// (Msg::CsvNotWritten) with the reason.
Result<> writeSignalListCsv(const QString& path, const SignalList& signalList, const MessageTable& messages);

// A column of the file read as a field: the column's name, and the field's name (empty: the
// column is left out). Both in any letter case.
using SignalColumnMapping = std::vector<std::pair<QString, QString>>;

enum class SignalAddressForm { Protocol, RegisterNumber };

struct SignalCsvImport {
    SignalList signalList;
    SignalAddressForm form = SignalAddressForm::Protocol;
};

// The signals a CSV file gives. A column is the field the mapping names for it, else the
// field of its own name; a column that is neither is refused. Name, List, Slave, Unit, Table,
// Address and Type must have a column; a line of nothing but empty fields is passed over. On
// failure, every problem found, each naming its line and, where it lies in one field, its
// column: the form of the file first (encoding, quotes, header, mapping, field counts,
// characters signals.xml cannot hold), and only when the form is right every value, the
// address form and the names used twice. A file with Marvex's own header (every column, in its
// order, no mapping) holds protocol addresses; any other file's addresses are register numbers
// when one of them is.
Expected<SignalCsvImport, QStringList> readSignalListCsv(const QByteArray& bytes, const SignalColumnMapping& mapping,
                                                         const MessageTable& messages);

} // namespace marvex
