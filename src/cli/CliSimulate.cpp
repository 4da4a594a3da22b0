// simulate CONFIG [--seconds N] [--allow-writes] [--slave A.B.C.D[:PORT]=HOST:PORT ...]
// [--out POS=HEXBYTES ...] [--json] [--record FILE [--record-period MS | --record-on-change]]:
// runs the configuration's device image against the Modbus TCP slaves for N seconds, then
// reports each request, the timing of the requests and slaves, the two PROFIBUS areas and (with
// --json) the signals; --record writes the signals to a CSV file while it runs (SimRecorder.h).
#include "cli/Cli.h"

#include "core/access/SdoFile.h"
#include "core/image/USaveBincc.h"
#include "core/simulate/HexBytes.h"
#include "core/simulate/SimTimingTexts.h"
#include "core/simulate/SimRecorder.h"
#include "core/simulate/SimSignals.h"
#include "core/simulate/Simulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>
#include <cmath>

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
const QCommandLineOption recordOption(QStringLiteral("record"),
                                      QStringLiteral("write the signals (and the registers of rows without signals) "
                                                     "to a CSV file while the run goes on"),
                                      QStringLiteral("FILE"));
const QCommandLineOption recordPeriodOption(QStringLiteral("record-period"),
                                            QStringLiteral("a line of the recording every MS milliseconds (1000 by "
                                                           "default)"),
                                            QStringLiteral("MS"));
const QCommandLineOption recordOnChangeOption(QStringLiteral("record-on-change"),
                                              QStringLiteral("a line of the recording whenever a value changed"));

// Runs the event loop until the end of the run, N seconds after its first frame went out (after
// the start while none has), or until the loop is quit.
void runToTheEnd(QEventLoop& loop, const Simulator& simulator, const QElapsedTimer& clock, int runMs)
{
    // The time left in milliseconds. sinceFirstSending is negative while no frame has gone out,
    // and the clock of the caller counts instead.
    const auto left = [&] {
        const qint64 since = simulator.sinceFirstSending();
        return runMs - (since >= 0 ? since : clock.elapsed());
    };
    // The time may already be used up, for example by a read-back that lasted until the end. The
    // loop is not entered then.
    if (left() <= 0)
        return;
    // A precise timer: a coarse one may end a run of many seconds 5 % early.
    QTimer end;
    // Single-shot, because the handler below decides each time whether to wait again and for how
    // long.
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, [&] {
        // The end can move while the timer runs. With a run of 5000 ms and a first frame at 300
        // ms, the timer fires at 5000 ms, when 4700 ms have passed since that frame, and waits
        // another 300 ms.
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
    // The message about the form is kept and the reason from the hex reader is added, so the user
    // sees both the option text and what is wrong with its bytes.
    if (!bytes)
        return fail(withReason(refusal, bytes.error()));
    return std::pair{m.captured(1).toInt(), std::move(bytes).value()};
}

// The timing of a request or a slave: milliseconds to the microsecond, null where nothing was
// measured.
QJsonObject timingJson(const TimingFigures& f)
{
    // Rounds to three decimals, so 1.23456 becomes 1.235. A missing figure becomes null and not 0,
    // which would read as a measured time.
    const auto ms = [](std::optional<double> v) { return v ? QJsonValue(std::round(*v * 1000) / 1000) : QJsonValue(); };
    return {
        {QStringLiteral("rtt_ms_min"), ms(f.rttMinMs)},
        {QStringLiteral("rtt_ms_median"), ms(f.rttMedianMs)},
        {QStringLiteral("rtt_ms_p99"), ms(f.rttP99Ms)},
        {QStringLiteral("rtt_ms_max"), ms(f.rttMaxMs)},
        {QStringLiteral("period_ms_median"), ms(f.periodMedianMs)},
    };
}

// readArguments checks the options that need no message table; run parses --slave and --out, whose
// errors are worded by that table; runOn then does the simulation. The members carry the parsed
// values from one step to the next.
class SimulateCommand final : public ConfigurationCommand {
public:
    SimulateCommand()
        : ConfigurationCommand("simulate", "run the configuration's requests against its Modbus TCP slaves", {},
                               {secondsOption, allowWritesOption, slaveOption, outOption, jsonOption, recordOption,
                                recordPeriodOption, recordOnChangeOption})
    {
        // Both options name one slave or one piece of the output area at a time, so they have to
        // be accepted more than once.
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
        // The base class goes on from here, with options_ and outputs_ complete before runOn uses
        // them.
        return ConfigurationCommand::run(cli);
    }

    // Builds setup, signals, simulator and recorder in that order, then starts the run, waits for
    // its end, stops and reports. Whatever can be refused is refused before simulator.start().
    Exit runOn(Cli& cli) override
    {
        Expected<SimSetup, Error> setup = simSetupOf(cli.ctx.configuration, cli.ctx.messages);
        if (!setup)
            return refuse(cli, setup.error());
        // Has to come before the simulator is made: the signals are placed by means of the setup,
        // and the setup is moved into the simulator right after.
        Expected<std::vector<SimSignal>, Error> placed = simSignalsOf(cli.ctx.configuration, *setup, cli.ctx.messages);
        if (!placed)
            return refuse(cli, placed.error());
        Simulator simulator(std::move(*setup), options_, cli.ctx.messages);
        // The log's lines as they come, as the window shows them; what a line gives on demand
        // there, indented under it.
        QObject::connect(&simulator, &Simulator::errorLogged, [&cli, &simulator](const SimLogEntry& entry) {
            cli.err << simulator.texts().logLine(entry, QTime::currentTime()) << '\n';
            for (const QString& detail : simulator.texts().logDetails(entry))
                cli.err << "    " << detail << '\n';
            cli.err.flush();
        });
        // First of two times the bytes are put in. This one gives the output area its values for
        // the start; the read-back below may overwrite them.
        for (const auto& [position, bytes] : outputs_)
            simulator.setOutput(position, bytes);
        SimSignals signalValues(std::move(*placed), simulator, cli.ctx.messages);
        // Declared after signalValues and simulator, which it works with, so it is destroyed
        // before them.
        std::unique_ptr<SimRecorder> recorder;
        if (record_) {
            recorder = std::make_unique<SimRecorder>(signalValues, simulator, *record_, cli.ctx.messages);
            QObject::connect(recorder.get(), &SimRecorder::ended,
                             [&cli](const QString& text) { cli.err << text << Qt::endl; });
            // Started before the simulator, so a recording that cannot be opened ends the command
            // before the run begins, and a recording that can covers the run from its start.
            if (const Result<> started = recorder->start(); !started) {
                cli.err << "marvex-cli simulate: " << started.error() << Qt::endl;
                return Exit::FileOrUsage;
            }
        }
        // Measures from the start of the simulator. It bounds the waits until a first frame is out
        // and gives the "seconds" of the JSON form.
        QElapsedTimer clock;
        clock.start();
        // Taken in UTC just before the start, for the "started" field of the JSON form.
        const QDateTime started = QDateTime::currentDateTimeUtc();
        simulator.start();
        if (simulator.readingBack()) {
            // The slaves' own values go into the output area before the first write; --out then
            // puts its bytes over them, and the option stands for the confirmation.
            QEventLoop readBack;
            QObject::connect(&simulator, &Simulator::writeTargetsRead, &readBack, &QEventLoop::quit);
            // Ends when the write targets have been read or when the time of the run is over,
            // whichever comes first. The state of the simulator afterwards tells which it was.
            runToTheEnd(readBack, simulator, clock, runMs_);
            if (simulator.awaitingConfirmation()) {
                // The --out bytes first: a write held for an unreadable target that they edit
                // is sent with them, and its line says so.
                for (const auto& [position, bytes] : outputs_)
                    simulator.setOutput(position, bytes);
                const WriteReadBack& found = simulator.readBack();
                // What was read back, and which targets could not be read, is told on cli.err
                // before the writes are released by confirmWrites.
                cli.err << simulator.texts().readBackText(found) << Qt::endl;
                for (const QString& text : simulator.texts().unreadableTexts(found))
                    cli.err << text << Qt::endl;
                simulator.confirmWrites();
            } else {
                // The read-back did not get to the point of confirmation, so confirmWrites is not
                // called; the message gives the length of the run in seconds.
                cli.err << cli.ctx.msg(Msg::SimReadBackNotDone).arg(double(runMs_) / 1000.0) << Qt::endl;
            }
        }
        QEventLoop loop;
        // The clock is not restarted after a read-back. If the wait above lasted until the end of
        // the run, this one returns at once.
        runToTheEnd(loop, simulator, clock, runMs_);
        // The simulator stops first and the recorder after it, so the recording is still open
        // while the run comes to its end.
        simulator.stop();
        if (recorder)
            recorder->stop();
        // Done after the stop and before printJson, which takes the signals from signalValues.
        signalValues.updateWrites();

        // The seconds passed on are those of the clock and can exceed --seconds: with a first
        // frame at 300 ms, a run of 5 seconds reports about 5.3.
        if (parser().isSet(jsonOption))
            printJson(cli, simulator, signalValues, started, double(clock.elapsed()) / 1000.0);
        else
            printText(cli, simulator);
        // The report is printed in any case. Requests that went unanswered are then named on
        // cli.err and turn the exit into Refused, so a script can tell such a run from a good one.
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
            // Written as !(seconds > 0) so that "nan" is refused too, since every comparison with
            // it is false. The upper limit is one day, 86400000 ms, which still fits into an int.
            if (!ok || !(seconds > 0) || seconds > 86400)
                return fail(QStringLiteral("--seconds takes a number of seconds above 0 (at most 86400): %1")
                                .arg(parser().value(secondsOption)));
            // Fractions are allowed and cut to whole milliseconds: 2.5 gives 2500.
            runMs_ = int(seconds * 1000);
        }
        return readRecordArguments();
    }

private:
    // --record FILE, with --record-period MS or --record-on-change (not both).
    Result<> readRecordArguments()
    {
        const bool period = parser().isSet(recordPeriodOption);
        const bool onChange = parser().isSet(recordOnChangeOption);
        // The two options about the lines of a recording mean nothing without a file, so they are
        // refused instead of being ignored.
        if (!parser().isSet(recordOption)) {
            if (period || onChange)
                return fail(QStringLiteral("--record-period and --record-on-change go with --record FILE"));
            return {};
        }
        if (period && onChange)
            return fail(QStringLiteral("--record-period and --record-on-change exclude each other"));
        // Filled in a local object and stored at the end, so record_ stays empty when a check
        // fails. Without --record-period the period keeps the default of RecordOptions.
        RecordOptions options;
        options.path = parser().value(recordOption);
        options.onChange = onChange;
        if (period) {
            bool ok = false;
            const int ms = parser().value(recordPeriodOption).toInt(&ok);
            if (!ok || ms < kLeastRecordPeriodMs || ms > kMostRecordPeriodMs)
                return fail(QStringLiteral("--record-period takes a whole number of milliseconds from %1 to %2: %3")
                                .arg(kLeastRecordPeriodMs)
                                .arg(kMostRecordPeriodMs)
                                .arg(parser().value(recordPeriodOption)));
            options.periodMs = ms;
        }
        record_ = options;
        return {};
    }

    // Prints the requests, their timing and then the two areas. The signals are not part of this
    // form; --json has them.
    void printText(Cli& cli, const Simulator& simulator) const
    {
        const MessageTable& m = cli.ctx.messages;
        for (int i = 0; i < simulator.requestCount(); ++i)
            cli.out << simulator.reportLine(i) << '\n';
        for (const QString& line : timingLines(simulator, m))
            cli.out << line << '\n';
        cli.out << m.msg(Msg::SimInputArea) << '\n' << areaLines(simulator.input());
        cli.out << m.msg(Msg::SimOutputArea) << '\n' << areaLines(simulator.output());
        cli.out.flush();
    }

    // started: when the run began (UTC); seconds: how long it ran.
    void printJson(Cli& cli, const Simulator& simulator, const SimSignals& signalValues, const QDateTime& started,
                   double seconds) const
    {
        QJsonArray records;
        for (int i = 0; i < simulator.requestCount(); ++i) {
            // Request i of the setup and status i of the simulator belong together, as do the
            // target, the timing and the stale mark asked for with the same index.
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
            record.insert(QStringLiteral("timing"), timingJson(simulator.requestTiming(i)));
            records.append(record);
        }
        QJsonArray slaves;
        // Counts slaves, not requests, so n is an index of its own and must not be mixed with the
        // i of the loop above.
        for (int n = 0; n < simulator.timing().slaveCount(); ++n) {
            const TimingFigures f = simulator.slaveTiming(n);
            QJsonObject slave = timingJson(f);
            slave.insert(QStringLiteral("slave"), simulator.timing().slaveName(n));
            // Rounded to two decimals, so 9.876 becomes 9.88; null when no rate could be
            // determined.
            slave.insert(QStringLiteral("answers_per_s"),
                         f.answersPerSecond ? QJsonValue(std::round(*f.answersPerSecond * 100) / 100) : QJsonValue());
            slave.insert(QStringLiteral("timeouts"), f.timeouts);
            slaves.append(slave);
        }
        // There may be no proposal, which the JSON shows as null.
        const std::optional<int> proposal = simulator.proposedAnswerTimeoutMs();
        const QJsonObject all{
            {QStringLiteral("started"), started.toString(Qt::ISODateWithMs)},
            {QStringLiteral("seconds"), std::round(seconds * 1000) / 1000},
            {QStringLiteral("input"), QString::fromLatin1(simulator.input().toHex())},
            {QStringLiteral("output"), QString::fromLatin1(simulator.output().toHex())},
            {QStringLiteral("records"), records},
            {QStringLiteral("slaves"), slaves},
            {QStringLiteral("proposed_answer_timeout_ms"), proposal ? QJsonValue(*proposal) : QJsonValue()},
            {QStringLiteral("signals"), signalValues.json()},
        };
        cli.out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
        cli.out.flush();
    }

    // In milliseconds. The 5 seconds here are the default that the help of --seconds names, so the
    // two have to be changed together.
    int runMs_ = 5000;
    SimOptions options_;
    // Kept for the whole run because the bytes are put into the output area twice, before the
    // start and after a read-back.
    std::vector<std::pair<int, QByteArray>> outputs_;
    // Empty means that nothing is recorded; runOn makes a recorder only when it is set.
    std::optional<RecordOptions> record_;
};

} // namespace

std::unique_ptr<Command> makeSimulateCommand()
{
    return std::make_unique<SimulateCommand>();
}

} // namespace marvex::cli
