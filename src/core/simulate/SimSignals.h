#pragma once
// The signals of a configuration as a run of the simulator shows them: each placed once in the
// areas through the requests (SignalPlace), then decoded from the simulator's areas (SignalCodec)
// each time the request that carries it is answered, and only then, so that a run of many
// requests pays per answer for the signals of that request alone.
//
// A read signal has no value until its request was answered once; it then keeps the value of the
// last answer (stale() says when that lies too far back). A write signal shows what the output
// area holds for it, the value the gateway would write; it is decoded anew by updateWrites() and
// by write(). A signal no request carries, or that two requests tear, is listed without a value.
//
// The value's text is the engineering value, raw × scale + offset, in the C locale: exactly the
// raw value's text (signalValueText) when scale 1 and offset 0 leave it as it is, else the
// number to 15 significant digits (a FLOAT32 to the precision of a float); true or false for a
// BOOL, the text itself for a STRING.
#include "core/signals/Signal.h"
#include "core/signals/SignalCodec.h"
#include "core/signals/SignalPlace.h"
#include "core/simulate/SimulationSetup.h"
#include "core/simulate/TrendBuffer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
struct Configuration;
class MessageTable;
class Simulator;

struct SimSignal {
    Signal signal;
    SignalPlace place;
    int request = -1;               // the request of the setup that carries it; -1 when none does
    SignalCoding coding;            // how its held bytes are decoded (a coil or input bit: at its area bit)
    int first = -1;                 // the first area byte of its held bytes
    int count = 0;                  // how many area bytes they take
    bool swap = false;              // its request's Swap
    std::optional<SignalValue> raw; // none before its request's first answer
    QString text;                   // the engineering value as text; empty without a value
    QByteArray held;                // its bytes as the slave holds them
    QByteArray areaBytes;           // the bytes of the area it was decoded from last
    qint64 changedMs = 0;           // when its value changed last, ms since 1970 UTC; 0 before
    qint64 changes = 0;             // how often its value changed (the first value counts)

    bool carried() const { return request >= 0; }
};

// The signals of the configuration in file order, placed on the requests of the setup (a
// setup of that configuration, simSetupOf).
std::vector<SimSignal> placeSimSignals(const Configuration& configuration, const SimSetup& setup);
// The same for the active configuration, read as the build reads it.
Expected<std::vector<SimSignal>, Error> simSignalsOf(const ActiveConfiguration& configuration, const SimSetup& setup,
                                                     const MessageTable& messages);

class SimSignals : public QObject {
    Q_OBJECT
public:
    // The simulator outlives this; its answers update the signals from now on.
    SimSignals(std::vector<SimSignal> placed, Simulator& simulator, const MessageTable& messages,
               QObject* parent = nullptr);

    int count() const { return int(signals_.size()); }
    const SimSignal& at(int index) const { return signals_[std::size_t(index)]; }
    // Whether the request that carries it has not been answered lately (Simulator::stale).
    bool stale(int index) const;
    // The signals each request carries, by request.
    const std::vector<int>& signalsOf(int request) const { return byRequest_[std::size_t(request)]; }

    // Decodes the write signals from the output area as it stands.
    void updateWrites();
    // Puts the engineering value the text gives (a number with a point for decimals, nan, inf
    // or -inf; true or false for a BOOL; the text of a STRING) into the output area for a
    // carried write signal, through the simulator. Refused with the reason when the signal
    // is no carried write signal or its type cannot hold the value; nothing changes then.
    Result<> write(int index, const QString& text);
    // Called with the bytes each successful write put into the output area.
    void setWritten(std::function<void(int position, const QByteArray& bytes)> written)
    {
        written_ = std::move(written);
    }

    // The signals as simulate --json prints them: name, value (a number, a text or
    // true/false; null before its first answer or when not carried; a whole number beyond
    // 2^63 as the nearest double, NaN and the infinities as their texts), raw (hex of its held
    // bytes), stale, and text (the value as the window shows it, always exact).
    QJsonArray json() const;

    // The engineering values at nowMs for the trend: each signal with a number (a BOOL as 0 or
    // 1) that is not stale; STRING signals, signals without a value yet and values that are no
    // finite number are left out.
    std::vector<TrendSample> trendSamples(qint64 nowMs) const;

signals:
    // The signals of the request were decoded again after its answer.
    void requestDecoded(int request);

private:
    void update(int request);
    void decode(SimSignal& s, const QByteArray& area, qint64 nowMs);

    std::vector<SimSignal> signals_;
    std::vector<std::vector<int>> byRequest_;
    Simulator& simulator_;
    const MessageTable& messages_;
    std::function<void(int, const QByteArray&)> written_;
};

} // namespace marvex
