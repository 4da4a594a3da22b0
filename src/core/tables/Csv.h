#pragma once
// Comma-separated values as spreadsheet programs read and write them: records of fields, a
// field in double quotes when it holds the separator, a quote or a line break, a quote inside
// doubled. The reader takes the separator it is given and CR LF, LF or CR as line ends.
#include "platform/Expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace marvex {
class MessageTable;
}

namespace marvex::csv {

// A field as written: in quotes when it holds a comma, a semicolon (so that a spreadsheet
// set to either separator reads it back), a quote, a line break, or a blank or tab at either
// end (some programs drop those outside quotes); otherwise as it is.
QString quoted(const QString& field);

// A record: the fields quoted and joined with commas, ended by CR LF.
QString recordLine(const QStringList& fields);

// The text as spreadsheet programs take a UTF-8 file: its bytes after a byte-order mark.
QByteArray withByteOrderMark(const QString& text);
// The bytes without a byte-order mark at their start, if they have one.
QByteArray withoutByteOrderMark(const QByteArray& bytes);

struct Record {
    int line = 0; // the line it starts on, from 1
    QStringList fields;
};

// Where the text breaks the form, and why.
struct Problem {
    enum Kind {
        OpenQuote, // a quoted field runs to the end of the text
        AfterQuote // a character other than the separator or a line end follows a closing quote
    } kind;
    int line = 0;
};

// The records of the text, each field exactly as it stands between the separators (quotes
// removed, doubled quotes single, line breaks inside quotes kept). A line end after the last
// record ends it and starts none; a field not in quotes is taken as it is, quotes included.
Expected<std::vector<Record>, Problem> parse(const QString& text, QChar separator);

// The records of a file's bytes, with or without a byte-order mark, separated by commas or,
// when its first line holds more semicolons than commas, by semicolons; records of nothing but
// empty fields (blank spreadsheet rows) left out. On failure the text of the problem from
// messages: not UTF-8, or a quote out of place with its line.
Expected<std::vector<Record>, QString> readRecords(const QByteArray& bytes, const MessageTable& messages);

// A problem of an import at its line, or at a field of it (its column number and name), as
// every CSV import names it.
QString atLine(const MessageTable& messages, int line, const QString& what);
QString atColumn(const MessageTable& messages, int line, int column, const QString& name, const QString& what);

} // namespace marvex::csv
