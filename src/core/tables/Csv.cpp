#include "core/tables/Csv.h"

namespace marvex::csv {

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

} // namespace marvex::csv
