#pragma once
// The signal list as a CSV file for spreadsheet programs. Written with Marvex's own header
// (the fields of SignalFields.h in order) as UTF-8 with a byte-order mark, commas and CR LF,
// addresses as protocol addresses. Read with commas or semicolons, column names in any letter
// case, with a mapping of the file's own column names onto the fields, and addresses either
// as protocol addresses (from 0) or as the conventional register numbers (40001 is holding
// register 0, 30001 input register 0, 10001 discrete input 0, 1 or 00001 coil 0, and the
// six-digit 400001 likewise), one form for the whole file.
#include "core/signals/Signal.h"
#include "core/signals/SignalFields.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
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

// A column of a file as the step that maps the columns shows it: its header text, the values
// of the first lines under it, and the field proposed for it, the one its header names (in any
// letter case, blanks at both ends passed over) as readSignalListCsv reads a column that no
// mapping names.
struct SignalCsvColumn {
    QString name;
    QStringList firstValues;
    std::optional<SignalField> proposed;
};
struct SignalCsvLayout {
    std::vector<SignalCsvColumn> columns;
    bool ownHeader = false; // Marvex's own header: the file is read without a mapping
};
// The header of the file and the values of its first lines (a line shorter than the header
// gives empty values); the problem readSignalListCsv names first when the file does not read
// as CSV or is empty.
Expected<SignalCsvLayout, QString> signalCsvLayout(const QByteArray& bytes, int lines, const MessageTable& messages);

// The mapping that reads each column as the field given for it (nullopt, or no field given:
// left out), in the order of the columns.
SignalColumnMapping signalColumnMapping(const std::vector<SignalCsvColumn>& columns,
                                        const std::vector<std::optional<SignalField>>& fields);

// The form readSignalListCsv reads the file's addresses in under the mapping; nullopt when the
// file does not read, no column is the Address, or the lines mix the forms.
std::optional<SignalAddressForm> signalCsvAddressForm(const QByteArray& bytes, const SignalColumnMapping& mapping,
                                                      const MessageTable& messages);

} // namespace marvex
