// scan HOST[:PORT] [--units A-B] [--tables coil,discrete,holding,input] [--range A-B] [--rate N]
// [--timeout MS] [--json] [--csv FILE]: scans a Modbus TCP slave with reads only (SlaveScanner.h):
// which units answer, its device identification, the readable ranges and the holes of each table.
#include "cli/Cli.h"

#include "core/scan/ScanForms.h"
#include "core/scan/SlaveScanner.h"
#include "core/simulate/SimulatorTexts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace marvex::cli {

namespace {

const QCommandLineOption unitsOption(QStringLiteral("units"),
                                     QStringLiteral("probe the unit ids A to B (0 to 255; 1 by default) and scan "
                                                    "those that answer"),
                                     QStringLiteral("A-B"));
const QCommandLineOption tablesOption(QStringLiteral("tables"),
                                      QStringLiteral("the tables to scan, separated by commas (all four by "
                                                     "default)"),
                                      QStringLiteral("coil,discrete,holding,input"));
const QCommandLineOption rangeOption(QStringLiteral("range"),
                                     QStringLiteral("the addresses to scan in each table (0-65535 by default)"),
                                     QStringLiteral("A-B"));
const QCommandLineOption rateOption(QStringLiteral("rate"),
                                    QStringLiteral("send at most N requests a second (1 to 1000; 50 by default)"),
                                    QStringLiteral("N"));
const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                       QStringLiteral("wait MS milliseconds for each answer (10 to 60000; 1000 by "
                                                      "default)"),
                                       QStringLiteral("MS"));
const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("print one JSON object"));
const QCommandLineOption csvOption(QStringLiteral("csv"),
                                   QStringLiteral("write the ranges and holes to a CSV file as well"),
                                   QStringLiteral("FILE"));

// The values a plain line shows of a range before "...".
constexpr int kValuesShown = 8;

// "A-B" or "A", both within low..high; nullopt for any other text.
std::optional<std::pair<int, int>> spanOf(const QString& text, int low, int high)
{
    // At most five digits and no sign, so toInt below cannot overflow: the largest number that
    // gets through is 99999, and the limits refuse it afterwards.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})(?:-(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int a = m.captured(1).toInt();
    // The second group is empty when there is no "-B", and the span is then the single number A.
    const int b = m.captured(2).isEmpty() ? a : m.captured(2).toInt();
    // Three comparisons are enough: with a not below low, b not above high and a not above b, both
    // ends lie within the limits.
    if (a < low || b > high || a > b)
        return std::nullopt;
    return std::pair{a, b};
}

// The whole text has to be one decimal number within low..high, both included. "50x" and a number
// too large for int clear ok and give nullopt, so the 0 that toInt returns then is never taken for
// a value.
std::optional<int> numberIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// Tries the short words of --tables first, without regard to case or surrounding spaces, so "
// Holding" in "coil, Holding" is found. Other words are left to modbusTableOf, which settles
// whether the word names a table at all.
std::optional<ModbusTable> tableWord(const QString& word)
{
    static const std::pair<const char*, ModbusTable> words[] = {{"coil", ModbusTable::Coil},
                                                                {"discrete", ModbusTable::DiscreteInput},
                                                                {"holding", ModbusTable::HoldingRegister},
                                                                {"input", ModbusTable::InputRegister}};
    for (const auto& [name, table] : words)
        if (word.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return table;
    return modbusTableOf(word);
}

// Takes a slave instead of a configuration, so it derives from Command directly and its HOST is
// argument 0. readArguments fills settings_ and csvFile_; run scans with them and prints the
// result in one of two forms.
class ScanCommand final : public Command {
public:
    ScanCommand()
        : Command("scan", "scan a Modbus TCP slave with reads only: its units, identification, ranges and holes",
                  {{"HOST[:PORT]", "the slave (port 502 unless given)"}},
                  {unitsOption, tablesOption, rangeOption, rateOption, timeoutOption, jsonOption, csvOption})
    {
    }
    bool writesWorkspace() const override { return false; }

    // Runs the scan to its end in a local event loop, then reports. The order of the output
    // matters: errors of the connection first, then the CSV file, then the result on cli.out.
    Exit run(Cli& cli) override
    {
        SlaveScanner scanner(settings_);
        QEventLoop loop;
        // Set before start, so that an end reached inside start is not missed. How the scan ended
        // is read from scanner.end() afterwards, which is why the argument is ignored.
        scanner.finished = [&](ScanEnd) { loop.quit(); };
        scanner.start();
        // The scan may already be over when start returns. A quit that comes before exec has no
        // effect, so entering the loop then would wait for an end that has already passed.
        if (scanner.end() == ScanEnd::Running)
            loop.exec();
        const MessageTable& messages = cli.ctx.messages;
        // An empty setup is enough, since the texts serve here to word connection errors and not
        // to describe requests.
        const SimSetup noRequests;
        const SimulatorTexts texts(messages, noRequests);
        const QString slave = SlaveTarget{settings_.host, settings_.port}.text();
        // Nothing was scanned, so the command ends before any CSV file or result is written.
        if (scanner.end() == ScanEnd::Unreachable) {
            cli.err << messages.msg(Msg::ScanNotReached).arg(slave, texts.errorText(scanner.lastError())) << Qt::endl;
            return Exit::Refused;
        }
        // Unlike an unreachable slave, a lost connection does not end the command: what was found
        // until then is still written and printed, and the exit is Done.
        if (scanner.end() == ScanEnd::ConnectionLost)
            cli.err << messages.msg(Msg::ScanLost).arg(slave, texts.errorText(scanner.lastError())) << Qt::endl;
        const ScanResult& result = scanner.result();
        if (!csvFile_.isEmpty()) {
            // Written before anything is printed, so a CSV file that cannot be written leaves
            // cli.out empty and does not follow a result that looks complete.
            if (const Result<> written = writeScanCsv(csvFile_, result, messages); !written) {
                cli.err << "marvex-cli scan: " << written.error() << Qt::endl;
                return Exit::FileOrUsage;
            }
        }
        if (parser().isSet(jsonOption))
            printJson(cli, result);
        else
            printText(cli, result);
        return Exit::Done;
    }

protected:
    // Options that are not given leave the defaults of settings_ in place; those that are given
    // are checked here against their limits, so run starts with values in range.
    Result<> readArguments() override
    {
        const std::optional<SlaveTarget> slave = scanSlaveOf(argument(0));
        if (!slave)
            return fail(
                QStringLiteral("the slave is HOST or HOST:PORT with a port of 1 to 65535, not %1").arg(argument(0)));
        settings_.host = slave->host;
        settings_.port = slave->port;
        if (parser().isSet(unitsOption)) {
            const auto units = spanOf(parser().value(unitsOption), 0, 255);
            if (!units)
                return fail(QStringLiteral("--units takes A-B or A, unit ids of 0 to 255: %1")
                                .arg(parser().value(unitsOption)));
            settings_.firstUnit = units->first;
            settings_.lastUnit = units->second;
        }
        if (parser().isSet(rangeOption)) {
            const auto range = spanOf(parser().value(rangeOption), 0, 65535);
            if (!range)
                return fail(QStringLiteral("--range takes A-B or A, addresses of 0 to 65535: %1")
                                .arg(parser().value(rangeOption)));
            settings_.first = range->first;
            settings_.last = range->second;
        }
        if (parser().isSet(tablesOption)) {
            // The default list is dropped first, because --tables names the whole choice and does
            // not add to it.
            settings_.tables.clear();
            for (const QString& word : parser().value(tablesOption).split(QLatin1Char(','))) {
                const std::optional<ModbusTable> table = tableWord(word);
                if (!table)
                    return fail(QStringLiteral("--tables takes coil, discrete, holding and input, separated by "
                                               "commas: %1")
                                    .arg(parser().value(tablesOption)));
                // A table named twice is scanned once, at its first place: "holding,coil,holding"
                // gives holding, then coil.
                if (std::find(settings_.tables.begin(), settings_.tables.end(), *table) == settings_.tables.end())
                    settings_.tables.push_back(*table);
            }
        }
        if (parser().isSet(rateOption)) {
            const std::optional<int> rate = numberIn(parser().value(rateOption), 1, 1000);
            if (!rate)
                return fail(
                    QStringLiteral("--rate takes requests a second, 1 to 1000: %1").arg(parser().value(rateOption)));
            settings_.rate = *rate;
        }
        if (parser().isSet(timeoutOption)) {
            const std::optional<int> timeout = numberIn(parser().value(timeoutOption), 10, 60000);
            if (!timeout)
                return fail(
                    QStringLiteral("--timeout takes milliseconds, 10 to 60000: %1").arg(parser().value(timeoutOption)));
            settings_.timeoutMs = *timeout;
        }
        // Empty when --csv is not given, which run takes as no CSV file.
        csvFile_ = parser().value(csvOption);
        return {};
    }

private:
    static QJsonArray valuesJson(const QList<quint16>& values)
    {
        QJsonArray array;
        for (quint16 v : values)
            array.append(int(v));
        return array;
    }

    // Prints the result as one compact line. QJsonObject keeps its keys sorted, so the keys come
    // out in alphabetical order and not in the order written here.
    void printJson(Cli& cli, const ScanResult& result) const
    {
        QJsonArray units;
        for (const ScanUnit& u : result.units)
            units.append(
                QJsonObject{{QStringLiteral("unit"), u.unit}, {QStringLiteral("answer"), scanAnswerText(u.answer)}});
        // A default QJsonValue is null, so a slave without an identification shows
        // "identification": null and the key is still there for a reader of the JSON.
        QJsonValue identification;
        if (result.identification) {
            QJsonObject objects;
            // The object is keyed by name, so if two device objects had the same name, the later
            // one would replace the earlier.
            for (const ModbusDeviceObject& o : *result.identification)
                objects.insert(deviceObjectName(o.id), deviceObjectText(o));
            identification = objects;
        }
        QJsonArray ranges;
        for (const ScanRange& r : result.ranges)
            ranges.append(QJsonObject{{QStringLiteral("unit"), r.unit},
                                      {QStringLiteral("table"), QLatin1String(modbusTableName(r.table))},
                                      {QStringLiteral("first"), r.first},
                                      {QStringLiteral("last"), r.last},
                                      {QStringLiteral("values"), valuesJson(r.values)}});
        QJsonArray holes;
        for (const ScanHole& h : result.holes)
            holes.append(QJsonObject{{QStringLiteral("unit"), h.unit},
                                     {QStringLiteral("table"), QLatin1String(modbusTableName(h.table))},
                                     {QStringLiteral("first"), h.first},
                                     {QStringLiteral("last"), h.last},
                                     {QStringLiteral("answer"), scanAnswerText(h.answer)}});
        // The elapsed time is turned from milliseconds into seconds as a double, so 1234 ms is
        // printed as 1.234.
        const QJsonObject all{
            {QStringLiteral("slave"), SlaveTarget{result.host, result.port}.text()},
            {QStringLiteral("units"), units},
            {QStringLiteral("identification"), identification},
            {QStringLiteral("ranges"), ranges},
            {QStringLiteral("holes"), holes},
            {QStringLiteral("requests"), result.requests},
            {QStringLiteral("seconds"), double(result.elapsedMs) / 1000},
        };
        cli.out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
        // A plain '\n' does not flush a QTextStream as Qt::endl does, so the flush is done once at
        // the end.
        cli.out.flush();
    }

    // The same result as printJson, in the words of the message table. Ranges and holes say so in
    // a line of their own when there are none, so an empty section is not mistaken for a cut-off
    // output.
    void printText(Cli& cli, const ScanResult& result) const
    {
        const MessageTable& messages = cli.ctx.messages;
        cli.out << messages.msg(Msg::ScanUnits) << '\n';
        for (const ScanUnit& u : result.units)
            cli.out << "  " << u.unit << ": " << scanAnswerWords(u.answer, messages) << '\n';
        if (!result.identification) {
            cli.out << messages.msg(Msg::ScanIdentificationNone) << '\n';
        } else {
            cli.out << messages.msg(Msg::ScanIdentification) << '\n';
            for (const ModbusDeviceObject& o : *result.identification)
                cli.out << "  " << deviceObjectName(o.id) << ": " << deviceObjectText(o) << '\n';
        }
        cli.out << messages.msg(Msg::ScanRanges) << '\n';
        if (result.ranges.empty())
            cli.out << "  " << messages.msg(Msg::ScanNone) << '\n';
        for (const ScanRange& r : result.ranges) {
            // The arg calls fill the lowest numbered place left in the message, so their order has
            // to follow the numbering in the text of ScanRangeLine.
            cli.out << "  "
                    << messages.msg(Msg::ScanRangeLine)
                           .arg(r.unit)
                           .arg(QLatin1String(modbusTableName(r.table)))
                           .arg(r.first)
                           .arg(r.last)
                           .arg(r.count())
                           .arg(firstValuesText(r, kValuesShown))
                    << '\n';
        }
        cli.out << messages.msg(Msg::ScanHoles) << '\n';
        if (result.holes.empty())
            cli.out << "  " << messages.msg(Msg::ScanNone) << '\n';
        for (const ScanHole& h : result.holes)
            cli.out << "  "
                    << messages.msg(Msg::ScanHoleLine)
                           .arg(h.unit)
                           .arg(QLatin1String(modbusTableName(h.table)))
                           .arg(h.first)
                           .arg(h.last)
                           .arg(scanAnswerWords(h.answer, messages))
                    << '\n';
        // One decimal place is shown here: 12345 ms appears as 12.3, where the JSON form has
        // 12.345.
        cli.out << messages.msg(Msg::ScanTotals).arg(result.requests).arg(double(result.elapsedMs) / 1000, 0, 'f', 1)
                << '\n';
        cli.out.flush();
    }

    // Holds the defaults until readArguments overwrites what the command line names.
    ScanSettings settings_;
    QString csvFile_;
};

} // namespace

std::unique_ptr<Command> makeScanCommand()
{
    return std::make_unique<ScanCommand>();
}

} // namespace marvex::cli
