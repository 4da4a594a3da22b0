/*
 * Turns the running simulator's values into lines of a CSV file. The constructor builds the
 * columns and the header in step, so that a field and its heading share a position. start() opens
 * the file and lets either a timer or the simulator's signals trigger the lines, as the options
 * say. Both ways lead to writeLine(), which checks the bounds, gathers the fields and counts the
 * bytes. stop(), a bound reached and a line that cannot be written all end in finish(); the open
 * file is the mark of a running recording.
 */
#include "core/simulate/SimRecorder.h"

#include "core/lang/MessageTable.h"
#include "core/simulate/SimSignals.h"
#include "core/simulate/Simulator.h"
#include "core/tables/Csv.h"

#include <QDateTime>
#include <QDir>

namespace marvex {

QString isoLocalTime(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    // The sign is kept apart from the size, so that a negative offset splits correctly: -12600 s
    // gives 210 minutes, written -03:30.
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

SimRecorder::SimRecorder(SimSignals& signalValues, const Simulator& simulator, RecordOptions options,
                         const MessageTable& messages, QObject* parent)
    : QObject(parent)
    , signals_(signalValues)
    , simulator_(simulator)
    , options_(std::move(options))
    , messages_(messages)
    , requestColumns_(std::size_t(simulator.requestCount()))
    , lastData_(std::size_t(simulator.requestCount()))
    , lastChanges_(std::size_t(signalValues.count()))
{
    header_ << messages.msg(Msg::SimRecordTime);
    for (int i = 0; i < signalValues.count(); ++i) {
        const Signal& s = signalValues.at(i).signal;
        columns_.push_back({signalValues.at(i).request, i, 0});
        header_ << (s.units.isEmpty() ? s.name : messages.msg(Msg::SimRecordColumnUnit).arg(s.name, s.units));
    }
    // A request with signals keeps an empty requestColumns_ entry, which later tells that it has
    // no registers to compare.
    for (int n = 0; n < simulator.requestCount(); ++n) {
        if (!signalValues.signalsOf(n).empty())
            continue;
        const SimRequest& r = simulator.setup().requests[std::size_t(n)];
        const QString row = r.mnemonic.isEmpty() ? simulator.texts().requestName(n) : r.mnemonic;
        const Msg name = r.bitFunction() ? Msg::SimRecordBit : Msg::SimRecordRegister;
        for (int k = 0; k < r.points; ++k) {
            requestColumns_[std::size_t(n)].push_back(int(columns_.size()));
            columns_.push_back({n, -1, k});
            header_ << messages.msg(name).arg(row).arg(r.address + k);
        }
    }
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, &SimRecorder::tick);
}

SimRecorder::~SimRecorder()
{
    // Closes quietly: ended() is not emitted from here.
    if (file_.isOpen())
        file_.close();
}

Result<> SimRecorder::start()
{
    file_.setFileName(options_.path);
    const QString shown = QDir::toNativeSeparators(options_.path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(messages_.msg(Msg::SimRecordNotOpened).arg(shown, file_.errorString()));
    const QByteArray head = csv::withByteOrderMark(csv::recordLine(header_));
    if (file_.write(head) != head.size()) {
        // The reason is taken before close(), which can clear it.
        const QString reason = file_.errorString();
        file_.close();
        return fail(messages_.msg(Msg::SimRecordNotOpened).arg(shown, reason));
    }
    bytes_ = head.size();
    lines_ = 0;
    clock_.start();
    startMs_ = QDateTime::currentMSecsSinceEpoch();
    // The present change counts are the baseline, so that changes from before the start cause no
    // line.
    for (int i = 0; i < signals_.count(); ++i)
        lastChanges_[std::size_t(i)] = signals_.at(i).changes;
    // Connected before the first line is written, because that line may already reach a bound and
    // finish() must find the connections to undo.
    if (options_.onChange) {
        connect(&signals_, &SimSignals::requestDecoded, this, &SimRecorder::requestDecoded);
        connect(&simulator_, &Simulator::answeredAfter, this, [this](int request, qint64) {
            if (!requestColumns_[std::size_t(request)].empty())
                requestDecoded(request);
        });
        writeLine(QDateTime::fromMSecsSinceEpoch(startMs_));
    } else {
        nextTick_ = 0;
        tick();
    }
    return {};
}

void SimRecorder::stop()
{
    if (!file_.isOpen())
        return;
    finish(messages_.msg(Msg::SimRecordEnded).arg(lines_).arg(QDir::toNativeSeparators(options_.path)));
}

void SimRecorder::finish(const QString& text)
{
    // Everything that could trigger another line is cut and the file closed before ended() goes
    // out, so a receiver finds recording() false.
    disconnect(&signals_, nullptr, this, nullptr);
    disconnect(&simulator_, nullptr, this, nullptr);
    tick_.stop();
    file_.close();
    emit ended(text);
}

void SimRecorder::tick()
{
    // With a period of 1000, nextTick_ at 3000 and now at 5400, nextTick_ moves on by 2000: the
    // line is stamped 5000 and the next one is due at 6000, 600 ms later.
    const qint64 now = clock_.elapsed();
    // The grid time due now; ticks the loop missed are left out.
    if (now >= nextTick_)
        nextTick_ += (now - nextTick_) / options_.periodMs * options_.periodMs;
    writeLine(QDateTime::fromMSecsSinceEpoch(startMs_ + nextTick_));
    nextTick_ += options_.periodMs;
    // writeLine() may have ended the recording; the timer must not start again then.
    if (file_.isOpen())
        tick_.start(int(std::max<qint64>(0, nextTick_ - clock_.elapsed())));
}

void SimRecorder::requestDecoded(int request)
{
    bool changed = false;
    // The loop runs on after the first change: a count left behind would cause a second line for
    // the same change later.
    for (const int i : signals_.signalsOf(request)) {
        const qint64 changes = signals_.at(i).changes;
        if (changes != lastChanges_[std::size_t(i)]) {
            lastChanges_[std::size_t(i)] = changes;
            changed = true;
        }
    }
    if (!requestColumns_[std::size_t(request)].empty()) {
        const QByteArray& data = simulator_.status(request).data;
        // lastData_ begins empty, so a first answer of zeros still counts as a change and its
        // fields turn from empty to 0.
        if (data != lastData_[std::size_t(request)]) {
            lastData_[std::size_t(request)] = data;
            changed = true;
        }
    }
    if (changed)
        writeLine(QDateTime::currentDateTime());
}

QString SimRecorder::field(const Column& column) const
{
    if (column.signal >= 0)
        return signals_.at(column.signal).text;
    const SimRequest& r = simulator_.setup().requests[std::size_t(column.request)];
    if (r.list == SdoList::Read && simulator_.status(column.request).answers == 0)
        return {};
    const QList<quint16> values = r.place().take(r.list == SdoList::Read ? simulator_.input() : simulator_.output());
    return column.point < values.size() ? QString::number(values[column.point]) : QString();
}

void SimRecorder::writeLine(const QDateTime& time)
{
    if (!file_.isOpen())
        return;
    const QString shown = QDir::toNativeSeparators(options_.path);
    if (clock_.elapsed() >= options_.maxMs) {
        finish(messages_.msg(Msg::SimRecordTimeReached).arg(shown).arg(double(options_.maxMs) / 1000.0));
        return;
    }
    signals_.updateWrites();
    QStringList fields;
    fields.reserve(qsizetype(columns_.size()) + 1);
    fields << isoLocalTime(time);
    for (const Column& column : columns_)
        fields << field(column);
    const QByteArray line = csv::recordLine(fields).toUtf8();
    // Checked before writing, so the file ends on a whole line: with 90 bytes written and a bound
    // of 100, a line of 10 still goes out, one of 11 ends the recording.
    if (bytes_ + line.size() > options_.maxBytes) {
        finish(messages_.msg(Msg::SimRecordSizeReached).arg(shown).arg(options_.maxBytes));
        return;
    }
    if (file_.write(line) != line.size()) {
        const QString reason = file_.errorString();
        (void)file_.resize(bytes_); // the part of the line that went out, if any
        finish(messages_.msg(Msg::SimRecordFailed).arg(shown, reason));
        return;
    }
    // Raised only after a complete write, so that bytes_ is the length to cut back to when a later
    // line fails.
    bytes_ += line.size();
    ++lines_;
}

} // namespace marvex
