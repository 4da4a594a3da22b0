#pragma once
// The trend of signals: what the simulator's signal values were over the last hour, kept in
// bounded memory, and which stretch of time the trend shows.
//
// Each signal has two rings. The recent ring keeps its last samples as they came (a fixed
// number of them). The history ring keeps one bucket per second of the last hour with the
// first, the lowest, the highest and the last sample of that second, so that an hour seen at a
// glance is exact in its extremes however fast the values came. The points of a stretch of
// time are the recent samples where the recent ring reaches back that far, and the buckets'
// samples before that, in time order. Memory per signal is fixed by the two capacities.
//
// Times are milliseconds on one clock that only the caller knows (the window uses the time of
// day). A sample older than the signal's latest is not taken: the rings stay in time order.
#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace marvex {

// What the trend is fed: a signal's engineering value at a time. BOOL signals come as 0 and 1;
// signals without a number (strings) are not fed.
struct TrendSample {
    QString name;
    QString unit;
    std::int64_t timeMs = 0;
    double value = 0.0;
};

struct TrendPoint {
    std::int64_t timeMs = 0;
    double value = 0.0;
    bool operator==(const TrendPoint&) const = default;
};

class TrendBuffer {
public:
    static constexpr std::size_t kRecentSamples = 4096;
    static constexpr int kHistorySeconds = 3600;
    // The signals it keeps at most: the first ones fed. A signal's memory grows with the time
    // it is fed, to about 0.3 MB after an hour, so that a configuration of thousands of signals
    // cannot take gigabytes.
    static constexpr std::size_t kMostSignals = 256;

    explicit TrendBuffer(std::size_t recentSamples = kRecentSamples, int historySeconds = kHistorySeconds,
                         std::size_t mostSignals = kMostSignals);

    // Takes the sample; false (and nothing kept) when it is older than the signal's latest,
    // its value is not a finite number, or it is of a new signal once the most are kept.
    bool add(const TrendSample& sample);

    struct SignalInfo {
        QString name;
        QString unit;
    };
    // The signals fed so far, numbered in the order of their first sample.
    std::size_t signalCount() const { return tracks_.size(); }
    const SignalInfo& info(std::size_t signal) const { return tracks_.at(signal).info; }
    std::optional<std::size_t> indexOf(const QString& name) const;

    // The kept samples of the signal from fromMs to toMs (both included), in time order.
    std::vector<TrendPoint> points(std::size_t signal, std::int64_t fromMs, std::int64_t toMs) const;
    // The signal's value at a time: its latest kept sample at or before it; none before its
    // first kept sample.
    std::optional<double> valueAt(std::size_t signal, std::int64_t timeMs) const;

private:
    struct Bucket {
        std::int64_t second = std::numeric_limits<std::int64_t>::min(); // the second it holds; this when empty
        TrendPoint first, low, high, last;
    };
    struct Track {
        SignalInfo info;
        std::vector<TrendPoint> recent; // a ring of recentCapacity_ samples
        std::size_t recentStart = 0;    // the oldest sample's slot once the ring is full
        std::vector<Bucket> history;    // slot = seconds since firstSecond modulo historySeconds_, grown as reached
        std::int64_t firstSecond = 0;   // the second of its first sample
        std::int64_t latestMs = 0;
        bool any = false;

        const TrendPoint& recentAt(std::size_t i) const { return recent[(recentStart + i) % recent.size()]; }
    };
    // The samples a bucket holds, in time order without repeats.
    static std::vector<TrendPoint> samplesOf(const Bucket& bucket);
    static std::int64_t secondOf(std::int64_t timeMs);
    std::size_t slotOf(const Track& track, std::int64_t second) const;
    // The bucket of that second; nullptr when the ring holds none for it.
    const Bucket* bucketOf(const Track& track, std::int64_t second) const;

    std::size_t recentCapacity_;
    int historySeconds_;
    std::size_t mostSignals_;
    std::vector<Track> tracks_;
    QHash<QString, std::size_t> byName_;
};

// The stretch of time the trend shows: the last N minutes up to now while it runs, up to the
// moment of the pause while paused (the buffer goes on), or the stretch zoomed into until the
// zoom is reset.
class TrendRange {
public:
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 60;

    struct Span {
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
        bool operator==(const Span&) const = default;
    };

    // Minutes outside 1 to 60 are brought to the nearer end.
    void setMinutes(int minutes);
    int minutes() const { return minutes_; }

    void pause(std::int64_t nowMs);
    void resume() { pausedAt_.reset(); }
    bool paused() const { return pausedAt_.has_value(); }

    // A zoom to an empty or reversed stretch is not taken.
    bool zoom(Span span);
    void resetZoom() { zoom_.reset(); }
    bool zoomed() const { return zoom_.has_value(); }

    Span span(std::int64_t nowMs) const;

private:
    int minutes_ = 5;
    std::optional<std::int64_t> pausedAt_;
    std::optional<Span> zoom_;
};

} // namespace marvex
