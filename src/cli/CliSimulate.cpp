// simulate CONFIG [--seconds N] [--allow-writes] [--slave A.B.C.D[:PORT]=HOST:PORT ...]
// [--out POS=HEXBYTES ...] [--json]: runs the configuration's device image against the Modbus
// TCP slaves for N seconds, then reports each request and the two PROFIBUS areas.
#include "cli/Cli.h"

#include "core/access/SdoFile.h"
#include "core/image/USaveBincc.h"
#include "core/simulate/HexBytes.h"
#include "core/simulate/Simulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

namespace marvex::cli {

namespace {

const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("run this long (5 by default)"),
                                       QStringLiteral("N"));
const QCommandLineOption allowWritesOption(QStringLiteral("allow-writes"),
                                           QStringLiteral("send the write requests to the slaves (they are only "
                                                          "shown otherwise): this writes to the plant"));
const QCommandLineOption slaveOption(QStringLiteral("slave"),
                                     QStringLiteral("send the requests of slave A.B.C.D (port 502 unless given) to "
                                                    "HOST:PORT; may be given more than once"),
                                     QStringLiteral("A.B.C.D[:PORT]=HOST:PORT"));
const QCommandLineOption outOption(QStringLiteral("out"),
                                   QStringLiteral("put the bytes (hex digits, two a byte) into the output area from "
                                                  "byte POS on; may be given more than once"),
                                   QStringLiteral("POS=HEXBYTES"));
const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("print one JSON object"));

// Runs the event loop until the end of the run, N seconds after its first frame went out (after
// the start while none has), or until the loop is quit.
void runToTheEnd(QEventLoop& loop, const Simulator& simulator, const QElapsedTimer& clock, int runMs)
{
    const auto left = [&] {
        const qint64 since = simulator.sinceFirstSending();
        return runMs - (since >= 0 ? since : clock.elapsed());
    };
    if (left() <= 0)
        return;
    // A precise timer: a coarse one may end a run of many seconds 5 % early.
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, [&] {
        if (const qint64 rest = left(); rest > 0)
            end.start(int(rest));
        else
            loop.quit();
    });
    end.start(int(left()));
    loop.exec();
}

// The area as lines of 16 bytes: "0000: 00 01 ...".
QString areaLines(const QByteArray& area)
{
    QString text;
    for (qsizetype at = 0; at < area.size(); at += 16)
        text += QStringLiteral("%1: %2\n")
                    .arg(at, 4, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(area.mid(at, 16).toHex(' ')));
    return text;
}

// --out POS=HEXBYTES: the position in decimal, then the bytes in their one reading.
Result<std::pair<int, QByteArray>> readOutBytes(const QString& text, const MessageTable& messages)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})=(.*)$"));
    const QString refusal = messages.msg(Msg::SimOutForm).arg(text);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return fail(refusal);
    Result<QByteArray> bytes = readHexBytes(m.captured(2), messages);
    if (!bytes)
        return fail(withReason(refusal, bytes.error()));
    return std::pair{m.captured(1).toInt(), std::move(bytes).value()};
}

class SimulateCommand final : public ConfigurationCommand {
public:
    SimulateCommand()
        : ConfigurationCommand("simulate", "run the configuration's requests against its Modbus TCP slaves", {},
                               {secondsOption, allowWritesOption, slaveOption, outOption, jsonOption})
    {
        allowRepeats(slaveOption);
        allowRepeats(outOption);
    }
    bool writesWorkspace() const override { return false; }

    // A substitution that is none, or --out bytes that are none, are refused before the
    // configuration is looked at.
    Exit run(Cli& cli) override
    {
        for (const QString& text : parser().values(slaveOption)) {
            Result<SlaveSubstitution> substitution = parseSlaveSubstitution(text, cli.ctx.messages);
            if (!substitution) {
                cli.err << "marvex-cli simulate: " << substitution.error() << Qt::endl;
                return Exit::FileOrUsage;
            }
            options_.substitutions.push_back(std::move(substitution).value());
        }
        for (const QString& text : parser().values(outOption)) {
            Result<std::pair<int, QByteArray>> out = readOutBytes(text, cli.ctx.messages);
            if (!out) {
                cli.err << "marvex-cli simulate: " << out.error() << Qt::endl;
                return Exit::FileOrUsage;
            }
            outputs_.push_back(std::move(out).value());
        }
        options_.allowWrites = parser().isSet(allowWritesOption);
        return ConfigurationCommand::run(cli);
    }

    Exit runOn(Cli& cli) override
    {
        Expected<SimSetup, Error> setup = simSetupOf(cli.ctx.configuration, cli.ctx.messages);
        if (!setup)
            return refuse(cli, setup.error());
        Simulator simulator(std::move(*setup), options_, cli.ctx.messages);
        // The log's lines as they come, as the window shows them; what a line gives on demand
        // there, indented under it.
        QObject::connect(&simulator, &Simulator::errorLogged, [&cli, &simulator](const SimLogEntry& entry) {
            cli.err << simulator.texts().logLine(entry, QTime::currentTime()) << '\n';
            for (const QString& detail : simulator.texts().logDetails(entry))
                cli.err << "    " << detail << '\n';
            cli.err.flush();
        });
        for (const auto& [position, bytes] : outputs_)
            simulator.setOutput(position, bytes);
        QElapsedTimer clock;
        clock.start();
        simulator.start();
        if (simulator.readingBack()) {
            // The slaves' own values go into the output area before the first write; --out then
            // puts its bytes over them, and the option stands for the confirmation.
            QEventLoop readBack;
            QObject::connect(&simulator, &Simulator::writeTargetsRead, &readBack, &QEventLoop::quit);
            runToTheEnd(readBack, simulator, clock, runMs_);
            if (simulator.awaitingConfirmation()) {
                // The --out bytes first: a write held for an unreadable target that they edit
                // is sent with them, and its line says so.
                for (const auto& [position, bytes] : outputs_)
                    simulator.setOutput(position, bytes);
                const WriteReadBack& found = simulator.readBack();
                cli.err << simulator.texts().readBackText(found) << Qt::endl;
                for (const QString& text : simulator.texts().unreadableTexts(found))
                    cli.err << text << Qt::endl;
                simulator.confirmWrites();
            } else {
                cli.err << cli.ctx.msg(Msg::SimReadBackNotDone).arg(double(runMs_) / 1000.0) << Qt::endl;
            }
        }
        QEventLoop loop;
        runToTheEnd(loop, simulator, clock, runMs_);
        simulator.stop();

        if (parser().isSet(jsonOption))
            printJson(cli, simulator);
        else
            printText(cli, simulator);
        const QStringList unanswered = simulator.unansweredTexts();
        for (const QString& text : unanswered)
            cli.err << text << Qt::endl;
        return unanswered.isEmpty() ? Exit::Done : Exit::Refused;
    }

protected:
    Result<> readArguments() override
    {
        if (parser().isSet(secondsOption)) {
            bool ok = false;
            const double seconds = parser().value(secondsOption).toDouble(&ok);
            if (!ok || !(seconds > 0) || seconds > 86400)
                return fail(QStringLiteral("--seconds takes a number of seconds above 0 (at most 86400): %1")
                                .arg(parser().value(secondsOption)));
            runMs_ = int(seconds * 1000);
        }
        return {};
    }

private:
    void printText(Cli& cli, const Simulator& simulator) const
    {
        const MessageTable& m = cli.ctx.messages;
        for (int i = 0; i < simulator.requestCount(); ++i)
            cli.out << simulator.reportLine(i) << '\n';
        cli.out << m.msg(Msg::SimInputArea) << '\n' << areaLines(simulator.input());
        cli.out << m.msg(Msg::SimOutputArea) << '\n' << areaLines(simulator.output());
        cli.out.flush();
    }

    void printJson(Cli& cli, const Simulator& simulator) const
    {
        QJsonArray records;
        for (int i = 0; i < simulator.requestCount(); ++i) {
            const SimRequest& r = simulator.setup().requests[std::size_t(i)];
            const SimStatus& s = simulator.status(i);
            QJsonObject record{
                {QStringLiteral("list"), r.list == SdoList::Read ? QStringLiteral("read") : QStringLiteral("write")},
                {QStringLiteral("row"), r.row},
                {QStringLiteral("slave"), SlaveTarget{slaveAddressText(r.slaveIp), r.port}.text()},
                {QStringLiteral("target"), simulator.targetText(i)},
                {QStringLiteral("unit"), r.unitId},
                {QStringLiteral("function"), r.function},
                {QStringLiteral("address"), r.address},
                {QStringLiteral("points"), r.points},
                {QStringLiteral("state"), QLatin1String(simStateWord(s.state))},
                {QStringLiteral("answers"), s.answers},
                {QStringLiteral("errors"), s.errors},
                {QStringLiteral("times_failed"), s.timesFailed},
                {QStringLiteral("stale"), simulator.stale(i)},
                {QStringLiteral("last_exception"), s.lastException ? QJsonValue(s.lastException) : QJsonValue()},
                {QStringLiteral("last_error"), simulator.texts().errorText(s.lastError)},
                {QStringLiteral("data"), QString::fromLatin1(s.data.toHex())},
            };
            records.append(record);
        }
        const QJsonObject all{
            {QStringLiteral("input"), QString::fromLatin1(simulator.input().toHex())},
            {QStringLiteral("output"), QString::fromLatin1(simulator.output().toHex())},
            {QStringLiteral("records"), records},
        };
        cli.out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
        cli.out.flush();
    }

    int runMs_ = 5000;
    SimOptions options_;
    std::vector<std::pair<int, QByteArray>> outputs_;
};

} // namespace

std::unique_ptr<Command> makeSimulateCommand()
{
    return std::make_unique<SimulateCommand>();
}

} // namespace marvex::cli
