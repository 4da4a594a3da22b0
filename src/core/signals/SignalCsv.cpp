/*
 * Turns a signal list into CSV bytes and reads such bytes back, gathering problems as texts
 * instead of stopping at the first one wherever it can. Reading goes from records to a table
 * giving each field its column, then to the file's address form, and last to one signal per
 * record. The layout, mapping and address-form functions serve a caller that lets the columns be
 * assigned before the import; they share the header and form helpers with the import, so their
 * answers follow the same rules. Addresses given as register numbers are rewritten as protocol
 * addresses before a signal is built.
 */
#include "core/signals/SignalCsv.h"

#include "core/lang/MessageTable.h"
#include "core/signals/SignalFields.h"
#include "core/tables/Csv.h"
#include "foundation/Convert.h"
#include "foundation/Files.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <algorithm>
#include <array>

namespace marvex {

namespace {

// The leading digit of a register number names its table.
constexpr std::array<std::pair<int, ModbusTable>, 4> kPrefixes{{
    {0, ModbusTable::Coil},
    {1, ModbusTable::DiscreteInput},
    {3, ModbusTable::InputRegister},
    {4, ModbusTable::HoldingRegister},
}};
// Four digits follow the table digit in the short form, so it ends at 9999. Five follow in the
// long form, which could run to 99999 but is cut at 65536, the number of protocol address 65535.
constexpr int kRegistersOfFiveDigits = 9999;
constexpr int kRegistersOfSixDigits = 65536;

// Accepts ASCII digits only, not the digits of other scripts. The test for empty text is needed
// because all_of is true for an empty range.
bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// An address as a register number: the table its leading digit names and the protocol
// address, for 5 or 6 digits (00001..09999, 000001..065536 for coils, and so on); nullopt for
// any other text.
struct RegisterNumber {
    ModbusTable table;
    // Counted from 0: at most 9998 from five digits and 65535 from six.
    int address;
};
// For 40001 the prefix is 4 and the number 1, which gives holding register address 0; 465536 gives
// 65535. 40000 and 465537 fall outside the range, and a leading 2 or 5 to 9 finds no table.
std::optional<RegisterNumber> registerNumberOf(const QString& text)
{
    // With only digits let through, the subtraction below yields 0 to 9 and toInt cannot fail.
    if ((text.size() != 5 && text.size() != 6) || !allDigits(text))
        return std::nullopt;
    const int prefix = text[0].unicode() - '0';
    const int number = text.mid(1).toInt();
    const int last = text.size() == 5 ? kRegistersOfFiveDigits : kRegistersOfSixDigits;
    if (number < 1 || number > last)
        return std::nullopt;
    for (const auto& [digit, table] : kPrefixes)
        if (digit == prefix)
            return RegisterNumber{table, number - 1};
    return std::nullopt;
}

// A coil's register number written without its leading zeros (1 to 9999): it reads as well as
// a protocol address, so it decides no form.
bool isShortCoilNumber(const QString& text)
{
    // Text of five or six digits is left to registerNumberOf. The length limit also keeps toInt
    // from overflowing, and 0 is refused because register numbers start at 1.
    return text.size() <= 4 && allDigits(text) && text.toInt() >= 1;
}

// True when the names match in number and order, letter case and outer blanks aside. The sizes
// must be compared first, since this form of std::equal reads as many elements of the second list
// as the first has.
bool isOwnHeader(const QStringList& names)
{
    const QStringList own = signalCsvColumns();
    return names.size() == own.size()
           && std::equal(names.begin(), names.end(), own.begin(), [](const QString& a, const QString& b) {
                  return trimControl(a).compare(b, Qt::CaseInsensitive) == 0;
              });
}

// The header's column names and the file column of each field (-1: none) under the mapping,
// with the problems of the header and the mapping.
struct ColumnsRead {
    QStringList names;
    std::array<int, kSignalFieldCount> columnOf{};
    QStringList problems;
};
// The mapping is applied first, and columns it does not touch then fall back to their own names.
// Problems are collected throughout, so the result is usable for reading values only when that
// list is empty.
ColumnsRead columnsOf(const csv::Record& header, const SignalColumnMapping& mapping, const MessageTable& messages)
{
    ColumnsRead read;
    QStringList& problems = read.problems;
    QStringList& names = read.names;
    for (const QString& field : header.fields)
        names << trimControl(field);
    std::vector<std::optional<SignalField>> fieldOf(size_t(names.size()));
    // Tells a column mapped to no field, which is left out on purpose, from one the mapping never
    // named. Both have an empty entry in fieldOf.
    std::vector<bool> mapped(size_t(names.size()), false);
    for (const auto& [column, field] : mapping) {
        const QString given = trimControl(column) + QLatin1Char('=') + trimControl(field);
        std::optional<SignalField> target;
        if (!trimControl(field).isEmpty()) {
            target = signalFieldOf(field);
            if (!target) {
                problems << messages.msg(Msg::SignalMapUnknownField)
                                .arg(given, trimControl(field), signalCsvColumns().join(QLatin1Char(',')));
                // The column stays unmapped, so its own name is still tried below.
                continue;
            }
        }
        bool found = false;
        // The loop does not stop at the first match: every column of that name takes the target,
        // and a repeated name shows up below as a field given twice. If the mapping names a column
        // more than once, its last valid entry counts.
        for (qsizetype c = 0; c < names.size(); ++c) {
            if (names[c].compare(trimControl(column), Qt::CaseInsensitive) == 0) {
                fieldOf[size_t(c)] = target;
                mapped[size_t(c)] = true;
                found = true;
            }
        }
        if (!found)
            problems << messages.msg(Msg::SignalMapNoColumn).arg(given, trimControl(column));
    }
    // Needed because the array starts out as zeros, and 0 would mean the first column.
    read.columnOf.fill(-1);
    for (qsizetype c = 0; c < names.size(); ++c) {
        if (!mapped[size_t(c)])
            fieldOf[size_t(c)] = signalFieldOf(names[c]);
        if (!fieldOf[size_t(c)]) {
            if (!mapped[size_t(c)])
                problems << csv::atColumn(messages, header.line, int(c + 1), names[c],
                                          messages.msg(Msg::CsvUnknownColumn));
            continue;
        }
        // A reference into the table, so the assignment below records the column. The first column
        // of a field keeps its place; a later one only adds a problem.
        int& column = read.columnOf[size_t(*fieldOf[size_t(c)])];
        if (column >= 0)
            problems << csv::atColumn(messages, header.line, int(c + 1), names[c], messages.msg(Msg::CsvColumnTwice));
        else
            column = int(c);
    }
    for (int f = 0; f < kSignalFieldCount; ++f)
        if (read.columnOf[size_t(f)] < 0 && !signalFieldOptional(SignalField(f)))
            problems << csv::atLine(
                messages, header.line,
                messages.msg(Msg::CsvColumnMissing).arg(QLatin1String(signalFieldName(SignalField(f)))));
    return read;
}

// The first line that gives an address as a register number, and the first that gives one no
// register number can be: a file holds register numbers when a line gives one, and mixes the
// forms when both are found. Lines of another field count are passed over.
struct FormLines {
    std::optional<int> registerLine;
    std::optional<int> protocolLine;
};
// Judges the digits together with the Table text. 40001 counts as a register number, and 100 as a
// protocol address; 12 counts as a protocol address for a holding register but as neither for a
// coil. Text that is not all digits, or is empty, also counts as neither.
FormLines formLinesOf(const std::vector<csv::Record>& records, const std::array<int, kSignalFieldCount>& columnOf)
{
    auto textOf = [&](const csv::Record& record, SignalField field) {
        const int c = columnOf[size_t(field)];
        // A record may be shorter than the header here, because signalCsvAddressForm calls this
        // without comparing field counts. The absent field then reads as empty text.
        return c < 0 || c >= record.fields.size() ? QString() : record.fields[c];
    };
    FormLines lines;
    for (size_t r = 1; r < records.size(); ++r) {
        const QString address = trimControl(textOf(records[r], SignalField::Address));
        const std::optional<ModbusTable> table = modbusTableOf(textOf(records[r], SignalField::Table));
        // value_or keeps the line found first, so later matches do not move it.
        if (registerNumberOf(address))
            lines.registerLine = lines.registerLine.value_or(records[r].line);
        else if (allDigits(address) && !(table == ModbusTable::Coil && isShortCoilNumber(address)))
            lines.protocolLine = lines.protocolLine.value_or(records[r].line);
    }
    return lines;
}

// The file's records, a header among them; else the problem.
Expected<std::vector<csv::Record>, QString> recordsOf(const QByteArray& bytes, const MessageTable& messages)
{
    // Success guarantees at least one record, and the callers take front() as the header without
    // asking again.
    Expected<std::vector<csv::Record>, QString> read = csv::readRecords(bytes, messages);
    if (read && read->empty())
        return fail(
            csv::atLine(messages, 1, messages.msg(Msg::CsvNoColumns).arg(signalCsvColumns().join(QLatin1Char(',')))));
    return read;
}

} // namespace

// The order of the SignalField values is the column order of the written file, and also what
// isOwnHeader compares against. Reordering them would make files exported earlier lose their
// standing as own-header files.
QStringList signalCsvColumns()
{
    QStringList names;
    for (int f = 0; f < kSignalFieldCount; ++f)
        names << QLatin1String(signalFieldName(SignalField(f)));
    return names;
}

// The texts of a signal are indexed by field just as the header is, which keeps each value under
// its column name.
QByteArray signalListCsv(const SignalList& signalList)
{
    QString text = csv::recordLine(signalCsvColumns());
    for (const Signal& signal : signalList) {
        const std::array<QString, kSignalFieldCount> texts = signalTexts(signal);
        text += csv::recordLine(QStringList(texts.begin(), texts.end()));
    }
    return csv::withByteOrderMark(text);
}

Result<> writeSignalListCsv(const QString& path, const SignalList& signalList, const MessageTable& messages)
{
    if (const Result<> written = writeFileAtomically(path, signalListCsv(signalList)); !written)
        return fail(withReason(messages.msg(Msg::CsvNotWritten).arg(QDir::toNativeSeparators(path)), written.error()));
    return {};
}

// Works in two stages, each ending in a return if it found problems: first the shape of the file,
// then the values. The second stage indexes records without bounds checks and relies on the first
// having passed.
Expected<SignalCsvImport, QStringList> readSignalListCsv(const QByteArray& bytes, const SignalColumnMapping& mapping,
                                                         const MessageTable& messages)
{
    auto atLine = [&](int line, const QString& what) { return csv::atLine(messages, line, what); };
    auto atColumn = [&](int line, int column, const QString& name, const QString& what) {
        return csv::atColumn(messages, line, column, name, what);
    };

    Expected<std::vector<csv::Record>, QString> read = recordsOf(bytes, messages);
    if (!read)
        return fail(QStringList{read.error()});
    const std::vector<csv::Record>& records = *read;

    // The header and the mapping: each field from one column at most.
    const csv::Record& header = records.front();
    ColumnsRead columns = columnsOf(header, mapping, messages);
    // Only the problem list is moved out. The names and the column table stay in columns, and the
    // references below point into it.
    QStringList problems = std::move(columns.problems);
    const QStringList& names = columns.names;
    const std::array<int, kSignalFieldCount>& columnOf = columns.columnOf;

    for (size_t r = 1; r < records.size(); ++r) {
        const csv::Record& record = records[r];
        if (record.fields.size() != header.fields.size()) {
            problems << atLine(record.line,
                               messages.msg(Msg::CsvFieldCount).arg(record.fields.size()).arg(header.fields.size()));
            // The column numbers come from the header and could lie past the end of this record,
            // so its characters are not examined.
            continue;
        }
        // Only columns that feed a field are checked; a column left out may hold any character.
        // One problem is reported per field, for its first such character.
        for (const int c : columnOf)
            if (c >= 0)
                if (const std::optional<qsizetype> at = firstCharacterXmlCannotHold(record.fields[c]))
                    problems << atColumn(
                        record.line, c + 1, names[c],
                        messages.msg(Msg::SignalXmlCharacter).arg(characterName(record.fields[c][*at])));
    }
    // Past this point each record has as many fields as the header, and each required field has a
    // column.
    if (!problems.isEmpty())
        return fail(problems);

    // Keeps a field without a column (nullopt) apart from one whose cell is empty, and signalOf
    // receives that difference.
    auto textOf = [&](const csv::Record& record, SignalField field) -> std::optional<QString> {
        const int c = columnOf[size_t(field)];
        return c < 0 ? std::nullopt : std::optional<QString>(record.fields[c]);
    };
    auto problemAt = [&](const csv::Record& record, SignalField field, const QString& what) {
        const int c = columnOf[size_t(field)];
        return c < 0 ? atLine(record.line, what) : atColumn(record.line, c + 1, names[c], what);
    };

    // A file with Marvex's own header, as the export writes it, holds protocol addresses: an
    // address such as 40001 is then not read as a register number, so export, import and
    // export again give the same bytes.
    SignalCsvImport result;
    // An empty FormLines leaves both lines unset, so the form stays Protocol and no mixing can be
    // reported.
    const FormLines form = mapping.empty() && isOwnHeader(names) ? FormLines{} : formLinesOf(records, columnOf);
    const std::optional<int>& registerLine = form.registerLine;
    const std::optional<int>& protocolLine = form.protocolLine;
    if (registerLine && protocolLine)
        return fail(QStringList{atLine(std::max(*registerLine, *protocolLine),
                                       messages.msg(Msg::SignalCsvMixedForms).arg(*registerLine).arg(*protocolLine))});
    if (registerLine)
        result.form = SignalAddressForm::RegisterNumber;

    // Invalid records add no signal, so positions in the two lists drift apart. If record 2 of 3
    // is refused, this holds 1 and 3, and the second signal is still traced to record 3.
    std::vector<size_t> lineIndex; // the record of each signal
    for (size_t r = 1; r < records.size(); ++r) {
        const csv::Record& record = records[r];
        SignalTexts texts;
        for (int f = 0; f < kSignalFieldCount; ++f)
            texts[size_t(f)] = textOf(record, SignalField(f));
        const QString address = trimControl(texts[size_t(SignalField::Address)].value_or(QString()));
        const std::optional<ModbusTable> table = modbusTableOf(texts[size_t(SignalField::Table)].value_or(QString()));
        if (result.form == SignalAddressForm::RegisterNumber) {
            if (const std::optional<RegisterNumber> number = registerNumberOf(address)) {
                // A Table text that names no table skips this comparison and goes on to signalOf
                // unchanged; the table of the number is not filled in for it.
                if (table && number->table != *table) {
                    problems << problemAt(record, SignalField::Address,
                                          messages.msg(Msg::SignalCsvTableDiffers)
                                              .arg(address, QLatin1String(modbusTableName(number->table)),
                                                   QLatin1String(modbusTableName(*table))));
                    continue;
                }
                // signalOf is handed the protocol address, so 40001 goes on as 0.
                texts[size_t(SignalField::Address)] = QString::number(number->address);
            } else if (table == ModbusTable::Coil && isShortCoilNumber(address)) {
                // Coil 12 becomes 11 here, but only because another line settled the form. In a
                // file whose addresses are all short coil numbers, 12 stays protocol address 12.
                texts[size_t(SignalField::Address)] = QString::number(address.toInt() - 1);
            }
        }
        Expected<Signal, std::vector<SignalFault>> signal = signalOf(texts, messages);
        if (!signal) {
            // One record can have several faults, and each is reported at its own column.
            for (const SignalFault& fault : signal.error())
                problems << problemAt(record, fault.field, fault.text);
            continue;
        }
        result.signalList.push_back(std::move(*signal));
        // Must stay paired with the push above, or the name check below would point to the wrong
        // lines.
        lineIndex.push_back(r);
    }
    // Names used twice, among the signals that are valid otherwise.
    const std::vector<std::optional<std::size_t>> earlier = earlierSameName(result.signalList);
    for (size_t i = 0; i < earlier.size(); ++i)
        if (earlier[i])
            problems << problemAt(records[lineIndex[i]], SignalField::Name,
                                  messages.msg(Msg::SignalNameTwiceAtLine)
                                      .arg(trimControl(result.signalList[i].name))
                                      .arg(records[lineIndex[*earlier[i]]].line));
    if (!problems.isEmpty())
        return fail(problems);
    return result;
}

// Checks neither field counts nor values, so a file can be shown here that readSignalListCsv goes
// on to refuse.
Expected<SignalCsvLayout, QString> signalCsvLayout(const QByteArray& bytes, int lines, const MessageTable& messages)
{
    const Expected<std::vector<csv::Record>, QString> read = recordsOf(bytes, messages);
    if (!read)
        return fail(read.error());
    const std::vector<csv::Record>& records = *read;
    SignalCsvLayout layout;
    QStringList names;
    for (qsizetype c = 0; c < records.front().fields.size(); ++c) {
        SignalCsvColumn column;
        column.name = trimControl(records.front().fields[c]);
        column.proposed = signalFieldOf(column.name);
        // Record 0 is the header, so the values run from record 1 to record lines: 3 gives records
        // 1 to 3. A negative count is taken as 0 before the cast, which would otherwise turn it
        // into a huge number.
        for (size_t r = 1; r < records.size() && r <= size_t(std::max(lines, 0)); ++r)
            column.firstValues << (c < records[r].fields.size() ? records[r].fields[c] : QString());
        // Has to come before the move below, which may leave column.name empty.
        names << column.name;
        layout.columns.push_back(std::move(column));
    }
    layout.ownHeader = isOwnHeader(names);
    return layout;
}

// Every column gets an entry, even one without a field, because a column missing from the mapping
// would be read by its own name instead of being left out. The result is therefore not empty for a
// file with columns, which switches off the own-header rule; an own-header file needs an empty
// mapping for that rule to apply.
SignalColumnMapping signalColumnMapping(const std::vector<SignalCsvColumn>& columns,
                                        const std::vector<std::optional<SignalField>>& fields)
{
    SignalColumnMapping mapping;
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::optional<SignalField> field = c < fields.size() ? fields[c] : std::nullopt;
        mapping.emplace_back(columns[c].name, field ? QLatin1String(signalFieldName(*field)) : QString());
    }
    return mapping;
}

// Follows the same steps as readSignalListCsv and has to be changed together with it. Header
// problems other than a missing Address column are ignored, so a form returned here does not mean
// the file will import.
std::optional<SignalAddressForm> signalCsvAddressForm(const QByteArray& bytes, const SignalColumnMapping& mapping,
                                                      const MessageTable& messages)
{
    const Expected<std::vector<csv::Record>, QString> read = recordsOf(bytes, messages);
    if (!read)
        return std::nullopt;
    const ColumnsRead columns = columnsOf(read->front(), mapping, messages);
    if (columns.columnOf[size_t(SignalField::Address)] < 0)
        return std::nullopt;
    if (mapping.empty() && isOwnHeader(columns.names))
        return SignalAddressForm::Protocol;
    const FormLines form = formLinesOf(*read, columns.columnOf);
    if (form.registerLine && form.protocolLine)
        return std::nullopt;
    // With neither kind of line found, as in a file of short coil numbers only, the answer is
    // Protocol, the same default the import starts from.
    return form.registerLine ? SignalAddressForm::RegisterNumber : SignalAddressForm::Protocol;
}

} // namespace marvex
