// A signal list as a CSV file (`marvex-cli signals import`, Import... of the Signals window).
// An input with a NUL byte is a column mapping before it, a line COLUMN=FIELD each as --map
// gives them, and the file after it (a maker's header read through the mapping); any other
// input is the file, read without one. Whatever the bytes, the import answers. A file it
// refuses gets at least one problem, each at a line the file has and, where it names a
// column, at a column of the record on that line, by the name the header gives it; the only
// problems of no line are the encoding's and the mapping's own. Of a file it takes, in either
// address form, every signal reads again from its texts as the same signal, the list saved as
// signals.xml loads as the same list, and its export imports as the same list, in protocol
// addresses, and exports to the same bytes.
#include "FuzzSupport.h"

#include "core/lang/MessageTable.h"
#include "core/signals/SignalCsv.h"
#include "core/signals/SignalFields.h"
#include "core/tables/Csv.h"
#include "foundation/Convert.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

using namespace marvex;

namespace {

// The mapping's lines, each split at its first '='; a line without one is passed over, as
// marvex-cli refuses it before the import.
SignalColumnMapping mappingOf(const QByteArray& text)
{
    SignalColumnMapping mapping;
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals >= 0)
            mapping.emplace_back(line.left(equals), line.mid(equals + 1));
    }
    return mapping;
}

// The lines of the text as the import counts them: CR LF, LF or CR ends one.
int lineCount(const QString& text)
{
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
            ++lines;
    }
    return lines;
}

// The start of a message of the table up to its first argument after the numbers: the
// numbers caught.
QRegularExpression numbersAtStart(Msg id, int numbers)
{
    const QString text = fuzz::builtinMessages().msg(id);
    QString pattern = QRegularExpression::escape(text.left(text.indexOf(QStringLiteral("%%1").arg(numbers + 1))));
    for (int n = 1; n <= numbers; ++n)
        pattern.replace(QStringLiteral("\\%%1").arg(n), QStringLiteral("(\\d+)"));
    return QRegularExpression(QLatin1Char('^') + pattern);
}

void checkRefused(const QStringList& problems, const QByteArray& bytes, const SignalColumnMapping& mapping)
{
    const MessageTable& messages = fuzz::builtinMessages();
    static const QRegularExpression atColumn = numbersAtStart(Msg::CsvAtColumn, 2);
    static const QRegularExpression atLine = numbersAtStart(Msg::CsvAtLine, 1);
    if (problems.isEmpty())
        fuzz::fault("the import refuses a file without saying why");

    QStringList ofNoLine{messages.msg(Msg::CsvNotUtf8)};
    const QString fields = signalCsvColumns().join(QLatin1Char(','));
    for (const auto& [column, field] : mapping) {
        const QString given = trimControl(column) + QLatin1Char('=') + trimControl(field);
        ofNoLine << messages.msg(Msg::SignalMapUnknownField).arg(given, trimControl(field), fields)
                 << messages.msg(Msg::SignalMapNoColumn).arg(given, trimControl(column));
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const int lines = lineCount(decoder.decode(csv::withoutByteOrderMark(bytes)));
    const Expected<std::vector<csv::Record>, QString> records = csv::readRecords(bytes, messages);

    for (const QString& problem : problems) {
        if (const QRegularExpressionMatch m = atColumn.match(problem); m.hasMatch()) {
            const int line = m.captured(1).toInt();
            const int column = m.captured(2).toInt();
            if (!records || records->empty())
                fuzz::fault(QStringLiteral("a problem at a column of a file of no records: %1").arg(problem));
            const auto record =
                std::find_if(records->begin(), records->end(), [&](const csv::Record& r) { return r.line == line; });
            if (record == records->end() || column < 1 || column > record->fields.size())
                fuzz::fault(QStringLiteral("a problem at a field the file does not have: %1").arg(problem));
            const QString name = trimControl(records->front().fields[column - 1]);
            if (!problem.startsWith(messages.msg(Msg::CsvAtColumn).arg(line).arg(column).arg(name, QString())))
                fuzz::fault(QStringLiteral("a problem names its column otherwise than the header: %1").arg(problem));
        } else if (const QRegularExpressionMatch l = atLine.match(problem); l.hasMatch()) {
            const int line = l.captured(1).toInt();
            if (line < 1 || line > lines)
                fuzz::fault(QStringLiteral("a problem at a line the file does not have: %1").arg(problem));
        } else if (!ofNoLine.contains(problem)) {
            fuzz::fault(QStringLiteral("a problem of no line that is neither the encoding's nor the mapping's: %1")
                            .arg(problem));
        }
    }
}

void checkTaken(const SignalCsvImport& imported)
{
    static const QString savedPath = fuzz::runPath(QStringLiteral("signals.xml"));
    fuzz::checkTakenSignals(imported.signalList, savedPath, "CSV import");
    const QByteArray exported = signalListCsv(imported.signalList);
    const Expected<SignalCsvImport, QStringList> again = readSignalListCsv(exported, {}, fuzz::builtinMessages());
    if (!again)
        fuzz::fault(QStringLiteral("the signals taken and exported are refused by the import: %1")
                        .arg(again.error().join(QLatin1String(" | "))));
    if (again->form != SignalAddressForm::Protocol)
        fuzz::fault("an export is read as register numbers");
    if (again->signalList != imported.signalList)
        fuzz::fault("the signals taken, exported and imported again are other signals");
    if (signalListCsv(again->signalList) != exported)
        fuzz::fault("the signals taken, exported and imported again export other bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const SignalColumnMapping mapping = nul < 0 ? SignalColumnMapping{} : mappingOf(input.left(nul));
    const QByteArray bytes = nul < 0 ? input : input.mid(nul + 1);
    const Expected<SignalCsvImport, QStringList> imported = readSignalListCsv(bytes, mapping, fuzz::builtinMessages());
    if (imported)
        checkTaken(*imported);
    else
        checkRefused(imported.error(), bytes, mapping);
    return 0;
}
