#include "core/tables/RequestCsv.h"

#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"
#include "core/tables/Csv.h"
#include "foundation/Convert.h"
#include "foundation/Files.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <algorithm>

namespace marvex {

QStringList csvColumns(SdoList list)
{
    QStringList names;
    for (SdoField f : listAttributes(list))
        names << QLatin1String(kSdoAttribute[f]);
    return names;
}

QByteArray requestTableCsv(const RequestTable& table)
{
    QString text = csv::recordLine(csvColumns(table.list()));
    for (int r = 1; r <= RequestTable::MaxRows && !table.endsList(r); ++r)
        text += csv::recordLine(rowAttributeTexts(table.list(), table.row(r)));
    return csv::withByteOrderMark(text);
}

Result<> writeRequestTableCsv(const QString& path, const RequestTable& table, const MessageTable& messages)
{
    if (const Result<> written = writeFileAtomically(path, requestTableCsv(table)); !written)
        return fail(withReason(messages.msg(Msg::CsvNotWritten).arg(QDir::toNativeSeparators(path)), written.error()));
    return {};
}

Expected<RequestTable, QStringList> readRequestTableCsv(const QByteArray& bytes, SdoList list,
                                                        const AccessParameters& params, const MessageTable& messages)
{
    auto atLine = [&](int line, const QString& what) { return csv::atLine(messages, line, what); };
    auto atColumn = [&](int line, int column, const QString& name, const QString& what) {
        return csv::atColumn(messages, line, column, name, what);
    };

    Expected<std::vector<csv::Record>, QString> read = csv::readRecords(bytes, messages);
    if (!read)
        return fail(QStringList{read.error()});
    const std::vector<csv::Record>& records = *read;

    // The header: each attribute of the list once.
    const QStringList expected = csvColumns(list);
    const std::vector<SdoField>& attributes = listAttributes(list);
    if (records.empty())
        return fail(QStringList{atLine(1, messages.msg(Msg::CsvNoColumns).arg(expected.join(QLatin1Char(','))))});
    const csv::Record& header = records.front();
    QStringList problems;
    std::vector<int> columnOf(attributes.size(), -1); // the file column of each attribute
    for (qsizetype c = 0; c < header.fields.size(); ++c) {
        const QString name = trimControl(header.fields[c]);
        const qsizetype a = expected.indexOf(name);
        if (a < 0)
            problems << atColumn(header.line, int(c + 1), name, messages.msg(Msg::CsvUnknownColumn));
        else if (columnOf[size_t(a)] >= 0)
            problems << atColumn(header.line, int(c + 1), name, messages.msg(Msg::CsvColumnTwice));
        else
            columnOf[size_t(a)] = int(c);
    }
    for (size_t a = 0; a < attributes.size(); ++a)
        if (columnOf[a] < 0)
            problems << atLine(header.line, messages.msg(Msg::CsvColumnMissing).arg(expected[qsizetype(a)]));

    const int rows = int(records.size()) - 1;
    if (rows > RequestTable::MaxRows)
        problems << atLine(records[size_t(RequestTable::MaxRows) + 1].line,
                           messages.msg(Msg::CsvTooManyRows).arg(rows).arg(RequestTable::MaxRows));
    for (const csv::Record& r : records)
        if (r.fields.size() != header.fields.size())
            problems << atLine(r.line, messages.msg(Msg::CsvFieldCount).arg(r.fields.size()).arg(header.fields.size()));
    // Every field under a column that holds a character sdo.xml cannot hold: saving it would
    // write a file that no reader takes.
    for (size_t r = 1; r < records.size(); ++r) {
        const QStringList& fields = records[r].fields;
        for (qsizetype c = 0; c < fields.size() && c < header.fields.size(); ++c)
            if (const std::optional<qsizetype> at = firstCharacterXmlCannotHold(fields[c]))
                problems << atColumn(records[r].line, int(c + 1), trimControl(header.fields[c]),
                                     messages.msg(Msg::CsvXmlCharacter).arg(characterName(fields[c][*at])));
    }
    if (!problems.isEmpty())
        return fail(problems);

    RequestTable table(list);
    table.clear();
    for (int r = 1; r <= rows; ++r) {
        const QStringList& fields = records[size_t(r)].fields;
        QStringList texts;
        for (int column : columnOf)
            texts << fields[column];
        setRowAttributeTexts(list, texts, table.row(r));
    }

    // The dialog's checks, each failure at the line and column of the field it reads.
    for (const RowCheckFailure& failure : checkRequestTable(table, params)) {
        const SdoField attribute = attributeOf(failure.field());
        const qsizetype a = qsizetype(std::find(attributes.begin(), attributes.end(), attribute) - attributes.begin());
        problems << atColumn(records[size_t(failure.row)].line, columnOf[size_t(a)] + 1, expected[a],
                             failureCheckText(list, failure, messages));
    }
    if (!problems.isEmpty())
        return fail(problems);
    return table;
}

} // namespace marvex
