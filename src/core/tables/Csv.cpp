#include "core/tables/Csv.h"

#include "core/lang/MessageTable.h"

#include <QStringDecoder>
#include <algorithm>

namespace marvex::csv {

// The inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
// as well: a"b becomes "a""b".
QString quoted(const QString& field)
{
    static const QString special = QStringLiteral(",;\"\r\n");
    bool quote = !field.isEmpty() && (field.front().isSpace() || field.back().isSpace());
    for (const QChar c : field)
        quote = quote || special.contains(c);
    if (!quote)
        return field;
    QString text = field;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString recordLine(const QStringList& fields)
{
    QStringList written;
    for (const QString& f : fields)
        written << quoted(f);
    return written.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

namespace {
const QByteArray kByteOrderMark("\xEF\xBB\xBF");
} // namespace

QByteArray withByteOrderMark(const QString& text)
{
    return kByteOrderMark + text.toUtf8();
}

QByteArray withoutByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith(kByteOrderMark) ? bytes.mid(kByteOrderMark.size()) : bytes;
}

Expected<std::vector<Record>, Problem> parse(const QString& text, QChar separator)
{
    std::vector<Record> records;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // A line end at i: its length (CR LF counts as one), or 0.
    auto lineEnd = [&](qsizetype at) -> int {
        if (at >= n)
            return 0;
        if (text[at] == QLatin1Char('\r'))
            return at + 1 < n && text[at + 1] == QLatin1Char('\n') ? 2 : 1;
        return text[at] == QLatin1Char('\n') ? 1 : 0;
    };

    // Entered only while text is left, so a line end at the very end starts no further record. An
    // empty line in between does give one, holding a single empty field.
    while (i < n) {
        Record record{line, {}};
        bool recordEnds = false;
        while (!recordEnds) {
            QString field;
            if (i < n && text[i] == QLatin1Char('"')) {
                const int startLine = line;
                ++i;
                for (;;) {
                    if (i >= n)
                        return fail(Problem{Problem::OpenQuote, startLine});
                    if (text[i] == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (const int end = lineEnd(i)) {
                        // A line break inside quotes stays in the field as it was written, CR LF
                        // as two characters, but moves the line count on by one.
                        field += text.mid(i, end);
                        i += end;
                        ++line;
                        continue;
                    }
                    field += text[i++];
                }
                if (i < n && text[i] != separator && lineEnd(i) == 0)
                    return fail(Problem{Problem::AfterQuote, line});
            } else {
                const qsizetype start = i;
                while (i < n && text[i] != separator && lineEnd(i) == 0)
                    ++i;
                field = text.mid(start, i - start);
            }
            record.fields << field;
            // After a separator another field is read even when the text ends there: "a," gives
            // the two fields "a" and "".
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            // A line end or the end of the text ends the record.
            if (const int end = lineEnd(i)) {
                i += end;
                ++line;
            }
            recordEnds = true;
        }
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

// The separator of a file, told by its header line.
QChar separatorOf(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
        ++end;
    const QString header = text.left(end);
    return header.count(QLatin1Char(';')) > header.count(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
}

bool allEmpty(const QStringList& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
}

} // namespace

Expected<std::vector<Record>, QString> readRecords(const QByteArray& bytes, const MessageTable& messages)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(withoutByteOrderMark(bytes));
    if (decoder.hasError())
        return fail(messages.msg(Msg::CsvNotUtf8));
    const Expected<std::vector<Record>, Problem> parsed = parse(text, separatorOf(text));
    if (!parsed) {
        const Problem& p = parsed.error();
        return fail(messages.msg(Msg::CsvAtLine)
                        .arg(p.line)
                        .arg(messages.msg(p.kind == Problem::OpenQuote ? Msg::CsvOpenQuote : Msg::CsvAfterQuote)));
    }
    std::vector<Record> records;
    for (const Record& r : *parsed)
        if (!allEmpty(r.fields))
            records.push_back(r);
    return records;
}

QString atLine(const MessageTable& messages, int line, const QString& what)
{
    return messages.msg(Msg::CsvAtLine).arg(line).arg(what);
}

QString atColumn(const MessageTable& messages, int line, int column, const QString& name, const QString& what)
{
    return messages.msg(Msg::CsvAtColumn).arg(line).arg(column).arg(name, what);
}

} // namespace marvex::csv
