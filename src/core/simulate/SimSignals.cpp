/*
 * Ties the configuration's signals to bytes of the simulator's input and output areas and keeps a
 * decoded value for each one that has a place there. Placement comes first and gives a signal the
 * index of its request in the setup, so the simulator must run the same setup. After that, an
 * answered request has its signals decoded from the area of its list. A typed value goes the other
 * way, from text to raw value to bytes in the output area, and is then decoded from there. JSON
 * and trend samples are built from the kept values and do not read the areas.
 */
#include "core/simulate/SimSignals.h"

#include "core/access/Configuration.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/Simulator.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>

namespace marvex {

namespace {

// Works by exclusion: a type added to DataType counts as an integer here until it is listed.
bool isIntegerType(DataType type)
{
    return type != DataType::Bool && type != DataType::String && type != DataType::Float32 && type != DataType::Float64;
}

// Exact comparison is meant: only with scale 1 and offset 0 can a value skip the double, which
// holds whole numbers exactly only up to 2^53.
bool unscaled(const Signal& s)
{
    return s.scale == 1 && s.offset == 0;
}

// Two raw values are the same when their variants are, doubles bit for bit (a NaN stays one).
bool sameValue(const SignalValue& a, const SignalValue& b)
{
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    // Comparing bits also tells 0.0 from -0.0, which == would call equal.
    if (x && y)
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
    return a == b;
}

// Where the conversion fails, the reason itself becomes the signal's text.
QString engineeringText(const SignalValue& raw, const Signal& s, const MessageTable& messages)
{
    if (s.type.type == DataType::Bool || s.type.type == DataType::String || unscaled(s))
        return signalValueText(raw, s.type);
    const Result<double> value = engineeringValue(raw, s.scale, s.offset, messages);
    if (!value)
        return value.error();
    // Rounding to float first gives the text a float's precision. The bound lies just below the
    // largest float (about 3.4028e38), because converting a double beyond a float's range is
    // undefined; larger values fall through to the double's text.
    if (s.type.type == DataType::Float32 && std::isfinite(*value) && std::abs(*value) <= 3.4e38)
        return signalValueText(SignalValue(double(float(*value))), s.type);
    if (std::isnan(*value))
        return numberText(*value);
    // Fifteen digits hide the double's rounding: 0.30000000000000004 is shown as 0.3.
    return QString::number(*value, 'g', 15);
}

// The number a text gives in the C locale, nan, inf and -inf included.
std::optional<double> numberOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("nan"))
        return std::nan("");
    if (t == QLatin1String("inf") || t == QLatin1String("+inf"))
        return HUGE_VAL;
    if (t == QLatin1String("-inf"))
        return -HUGE_VAL;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The raw value a typed engineering value gives the signal's type, or why there is none.
Result<SignalValue> rawOfText(const Signal& s, const QString& text, const MessageTable& messages)
{
    const QString typeName = signalTypeName(s.type);
    // A string is taken untrimmed, since its spaces are part of the value.
    if (s.type.type == DataType::String)
        return SignalValue(text);
    if (s.type.type == DataType::Bool) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("false"))
            return SignalValue(t == QLatin1String("true"));
        return fail(messages.msg(Msg::SimSigNotBool).arg(typeName, text));
    }
    // A whole number of a 64-bit type is taken as it is, without the detour of a double.
    if (isIntegerType(s.type.type) && unscaled(s)) {
        // Signed is tried first, then unsigned for what lies above its range: 18446744073709551615
        // fails the first and fits the second. Text such as 1e3 fails both and goes on as a
        // double. The type's own range is not checked here.
        bool ok = false;
        if (const qlonglong n = QLocale::c().toLongLong(text.trimmed(), &ok); ok)
            return SignalValue(std::int64_t(n));
        if (const qulonglong n = QLocale::c().toULongLong(text.trimmed(), &ok); ok)
            return SignalValue(std::uint64_t(n));
    }
    const std::optional<double> value = numberOf(text);
    if (!value)
        return fail(messages.msg(Msg::SimSigNotNumber).arg(typeName, text));
    return rawOfEngineering(*value, s.type, s.scale, s.offset, messages);
}

// The value of a text for JSON: a whole number exactly, else a double; a text where JSON has
// no number (nan, the infinities).
QJsonValue jsonNumber(const QString& text)
{
    bool ok = false;
    if (const qlonglong n = text.toLongLong(&ok); ok)
        return QJsonValue(qint64(n));
    // Text that is no number at all, such as a reason left by engineeringText, also ends up as a
    // JSON text.
    const double d = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(d))
        return d;
    return text;
}

} // namespace

// Gives one entry per signal, in the configuration's order. A signal without a place or a matching
// request stays in the list but gets no byte range.
std::vector<SimSignal> placeSimSignals(const Configuration& configuration, const SimSetup& setup)
{
    std::vector<SimSignal> placed;
    for (const Signal& signal : configuration.signalList) {
        SimSignal s;
        s.signal = signal;
        s.place = placeSignal(signal, configuration);
        s.coding = {signal.table, signal.type, signal.order, signal.bit.value_or(0)};
        if (s.place.state == SignalState::Carried) {
            // A signal may lie in several rows; the first decides which request it belongs to.
            const int row = s.place.rows.front();
            const auto found = std::find_if(setup.requests.begin(), setup.requests.end(),
                                            [&](const SimRequest& r) { return r.list == signal.list && r.row == row; });
            if (found != setup.requests.end()) {
                s.request = int(found - setup.requests.begin());
                s.swap = found->swap;
                if (isBitTable(signal.table)) {
                    // One byte of the area, its bit where the request's Start Bit put it.
                    s.coding.bit = s.place.areaBit.value_or(0);
                    s.first = s.place.byte;
                    s.count = 1;
                } else {
                    // The registers it takes, from the register that holds its first byte.
                    s.first = s.place.byte - ((s.place.byte - found->position) & 1);
                    // Registers are counted from the request's position, which may be odd: with
                    // position 10 and the signal at byte 13, (13 - 10) & 1 is 1, so first is 12. A
                    // type of two registers then takes 4 bytes.
                    s.count = 2 * signal.type.registers();
                }
            }
        }
        placed.push_back(std::move(s));
    }
    return placed;
}

Expected<std::vector<SimSignal>, Error> simSignalsOf(const ActiveConfiguration& configuration, const SimSetup& setup,
                                                     const MessageTable& messages)
{
    const Expected<Configuration, Error> typed = loadConfiguration(configuration, messages);
    if (!typed)
        return fail(typed.error());
    return placeSimSignals(*typed, setup);
}

// Keeps a reference to the simulator, which must outlive this object.
SimSignals::SimSignals(std::vector<SimSignal> placed, Simulator& simulator, const MessageTable& messages,
                       QObject* parent)
    : QObject(parent)
    , signals_(std::move(placed))
    , byRequest_(std::size_t(simulator.requestCount()))
    , simulator_(simulator)
    , messages_(messages)
{
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        const int request = signals_[i].request;
        // An index outside the simulator's requests becomes -1, so that no later call uses it to
        // look up a request.
        if (request >= 0 && request < simulator.requestCount())
            byRequest_[std::size_t(request)].push_back(int(i));
        else
            signals_[i].request = -1;
    }
    connect(&simulator, &Simulator::answeredAfter, this, [this](int request, qint64) { update(request); });
    // The output area has bytes before any answer, so signals of the write list get their value
    // now; those of the read list wait for their request's first answer.
    updateWrites();
}

// A signal that is not carried has no request to ask about and is reported as not stale.
bool SimSignals::stale(int index) const
{
    const SimSignal& s = at(index);
    return s.carried() && simulator_.stale(s.request);
}

void SimSignals::update(int request)
{
    if (request < 0 || request >= int(byRequest_.size()) || byRequest_[std::size_t(request)].empty())
        return;
    // One time for the whole answer, so signals that change together carry the same changedMs.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const SimRequest& r = simulator_.setup().requests[std::size_t(request)];
    const QByteArray& area = r.list == SdoList::Read ? simulator_.input() : simulator_.output();
    for (const int i : byRequest_[std::size_t(request)])
        decode(signals_[std::size_t(i)], area, now);
    // Emitted even when no value changed.
    emit requestDecoded(request);
}

// Emits no requestDecoded, unlike update and write.
void SimSignals::updateWrites()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (SimSignal& s : signals_)
        if (s.carried() && s.signal.list == SdoList::Write)
            decode(s, simulator_.output(), now);
}

void SimSignals::decode(SimSignal& s, const QByteArray& area, qint64 nowMs)
{
    // Bytes that stayed as they were decoded last are not decoded again.
    if (s.raw && s.first + s.count <= area.size() && QByteArrayView(area).sliced(s.first, s.count) == s.areaBytes)
        return;
    // mid cuts off at the area's end, so a short area gives fewer bytes and the decoding below can
    // fail. The short bytes are remembered, but never match a full range later, so decoding is
    // tried again.
    const QByteArray bytes = area.mid(s.first, s.count);
    s.areaBytes = bytes;
    const QByteArray held = isBitTable(s.signal.table) ? bytes : heldBytesOf(bytes, s.swap);
    const Result<SignalValue> raw = decodeSignal(held, s.coding, messages_);
    if (!raw)
        return; // the area is shorter than the signal's place: it keeps what it had
    if (isBitTable(s.signal.table)) {
        // As the slave holds one bit: 00 or 01.
        const SignalCoding bit{s.signal.table, s.signal.type, s.signal.order, 0};
        s.held = encodeSignal(*raw, bit, messages_).value_or(QByteArray());
    } else {
        s.held = held;
    }
    // Different bytes can hold the same value: a signal on bit 2 is true in both 0x04 and 0x05.
    // Text, time and change count then stay; the first value counts as a change.
    if (s.raw && sameValue(*s.raw, *raw))
        return;
    s.raw = *raw;
    s.text = engineeringText(*raw, s.signal, messages_);
    s.changedMs = nowMs;
    ++s.changes;
}

// Every refusal comes before setOutput, so a refused text leaves the area as it was. index must be
// within the list.
Result<> SimSignals::write(int index, const QString& text)
{
    SimSignal& s = signals_[std::size_t(index)];
    const auto refused = [&](const QString& reason) {
        return fail(messages_.msg(Msg::SimSigNotWritten).arg(s.signal.name, reason));
    };
    if (s.signal.list != SdoList::Write)
        return refused(messages_.msg(Msg::SimSigReadList));
    if (!s.carried())
        return refused(messages_.msg(s.place.state == SignalState::Torn ? Msg::SimSigTorn : Msg::SimSigNotCarried));
    const Result<SignalValue> raw = rawOfText(s.signal, text, messages_);
    if (!raw)
        return refused(raw.error());
    // The present bytes go along to encodeSignal because the place can hold more than this signal:
    // a byte of a bit table has room for eight.
    const QByteArray now = simulator_.output().mid(s.first, s.count);
    const bool bits = isBitTable(s.signal.table);
    const Result<QByteArray> held = encodeSignal(*raw, s.coding, messages_, bits ? now : heldBytesOf(now, s.swap));
    if (!held)
        return refused(held.error());
    const QByteArray bytes = bits ? *held : areaBytesOf(*held, s.swap);
    simulator_.setOutput(s.first, bytes);
    // Decoding from the area shows the value the bytes really hold, which can differ from the
    // typed text. It comes before the callback and the signal, so both find the new value in
    // place.
    decode(s, simulator_.output(), QDateTime::currentMSecsSinceEpoch());
    if (written_)
        written_(s.first, bytes);
    emit requestDecoded(s.request);
    return {};
}

QJsonArray SimSignals::json() const
{
    QJsonArray array;
    for (int i = 0; i < count(); ++i) {
        const SimSignal& s = at(i);
        // Stays null for a signal that has no value yet, as raw does below.
        QJsonValue value;
        if (s.raw) {
            // The string type is tested before jsonNumber, so a string signal holding 12 stays a
            // text and does not turn into a number.
            if (const bool* b = std::get_if<bool>(&*s.raw))
                value = *b;
            else if (s.signal.type.type == DataType::String)
                value = s.text;
            else
                value = jsonNumber(s.text);
        }
        array.append(QJsonObject{
            {QStringLiteral("name"), s.signal.name},
            {QStringLiteral("value"), value},
            {QStringLiteral("raw"), s.raw ? QJsonValue(QString::fromLatin1(s.held.toHex())) : QJsonValue()},
            {QStringLiteral("stale"), stale(i)},
            {QStringLiteral("text"), s.text},
        });
    }
    return array;
}

// Samples carry the caller's time, not the time of the last change, so a steady value still gives
// a point at each call.
std::vector<TrendSample> SimSignals::trendSamples(qint64 nowMs) const
{
    std::vector<TrendSample> samples;
    for (int i = 0; i < count(); ++i) {
        const SimSignal& s = at(i);
        if (!s.raw || stale(i))
            continue;
        // Computed from the raw value, not from the text, which may be rounded.
        const Result<double> value = engineeringValue(*s.raw, s.signal.scale, s.signal.offset, messages_);
        if (value && std::isfinite(*value))
            samples.push_back({s.signal.name, s.signal.units, nowMs, *value});
    }
    return samples;
}

} // namespace marvex
