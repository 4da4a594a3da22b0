/*
 * Keeps the recent past of each signal twice: the newest samples in full in a ring, and a longer
 * history as one bucket a second with its first, lowest, highest and last sample. add() writes
 * both; points() and valueAt() read the ring and fall back on the buckets for times before its
 * oldest sample. Both rely on times never going back within a signal, which add() enforces.
 * TrendRange picks the stretch of time to show, apart from the samples.
 */
#include "core/simulate/TrendBuffer.h"

#include <algorithm>
#include <cmath>

namespace marvex {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;

} // namespace

// Both sizes are at least 1 because they serve as divisors for the ring and slot positions.
// mostSignals may be 0, and then add() takes no signal.
TrendBuffer::TrendBuffer(std::size_t recentSamples, int historySeconds, std::size_t mostSignals)
    : recentCapacity_(std::max<std::size_t>(recentSamples, 1))
    , historySeconds_(std::max(historySeconds, 1))
    , mostSignals_(mostSignals)
{
}

// Plain division would put -1 ms and 1 ms both in second 0. Here -1 and -1000 give -1, and -1001
// gives -2.
std::int64_t TrendBuffer::secondOf(std::int64_t timeMs)
{
    // Rounded down for times before the clock's zero too.
    return timeMs >= 0 ? timeMs / kMsPerSecond : -((-timeMs + kMsPerSecond - 1) / kMsPerSecond);
}

std::size_t TrendBuffer::slotOf(const Track& track, std::int64_t second) const
{
    const std::int64_t since = second - track.firstSecond;
    // The second modulo keeps the slot from going negative for seconds before the signal's first.
    // With 3600 slots and first second 100, second 99 falls in slot 3599 and second 3700 in slot 0
    // again.
    return std::size_t(((since % historySeconds_) + historySeconds_) % historySeconds_);
}

const TrendBuffer::Bucket* TrendBuffer::bucketOf(const Track& track, std::int64_t second) const
{
    const std::size_t slot = slotOf(track, second);
    if (slot >= track.history.size())
        return nullptr;
    const Bucket& bucket = track.history[slot];
    // Seconds a whole history length apart share a slot, so the stamp decides whether the bucket
    // is really the one asked for.
    return bucket.second == second ? &bucket : nullptr;
}

// Refuses, with nothing stored, a value that is not finite, a time before the signal's latest, and
// a new name once mostSignals is reached. Equal times are accepted.
bool TrendBuffer::add(const TrendSample& sample)
{
    if (!std::isfinite(sample.value))
        return false;
    const std::optional<std::size_t> known = indexOf(sample.name);
    if (known && tracks_[*known].any && sample.timeMs < tracks_[*known].latestMs)
        return false;
    if (!known) {
        if (tracks_.size() >= mostSignals_)
            return false;
        Track track;
        track.info = {sample.name, sample.unit};
        track.recent.reserve(std::min<std::size_t>(recentCapacity_, 256));
        track.firstSecond = secondOf(sample.timeMs);
        // The index is taken before the push_back, while the size is still the position the new
        // track will get.
        byName_.insert(sample.name, tracks_.size());
        tracks_.push_back(std::move(track));
    }
    Track& track = known ? tracks_[*known] : tracks_.back();
    const TrendPoint point{sample.timeMs, sample.value};
    if (track.recent.size() < recentCapacity_) {
        track.recent.push_back(point);
    } else {
        // The ring is full: the new sample replaces the oldest, and the start moves on to the next
        // oldest.
        track.recent[track.recentStart] = point;
        track.recentStart = (track.recentStart + 1) % recentCapacity_;
    }
    const std::int64_t second = secondOf(sample.timeMs);
    const std::size_t slot = slotOf(track, second);
    // The history grows by doubling, up to its full length: with 4 buckets and slot 4 it becomes
    // 8. The cap still leaves room, since a slot is always below historySeconds_.
    if (slot >= track.history.size())
        track.history.resize(std::min(std::max(slot + 1, 2 * track.history.size()), std::size_t(historySeconds_)));
    Bucket& bucket = track.history[slot];
    // Another stamp means the slot is new or holds a second that has aged out, so the bucket
    // starts over with this sample in all four roles.
    if (bucket.second != second) {
        bucket = Bucket{second, point, point, point, point};
    } else {
        if (point.value < bucket.low.value)
            bucket.low = point;
        if (point.value > bucket.high.value)
            bucket.high = point;
        bucket.last = point;
    }
    track.latestMs = sample.timeMs;
    track.any = true;
    return true;
}

std::optional<std::size_t> TrendBuffer::indexOf(const QString& name) const
{
    const auto found = byName_.constFind(name);
    if (found == byName_.constEnd())
        return std::nullopt;
    return *found;
}

std::vector<TrendPoint> TrendBuffer::samplesOf(const Bucket& bucket)
{
    // One sample may fill several roles. Samples 5, 3, 8 give first 5, low 3, and 8 as both high
    // and last; sorting puts the two 8s side by side and unique drops one.
    std::vector<TrendPoint> samples{bucket.first, bucket.low, bucket.high, bucket.last};
    std::stable_sort(samples.begin(), samples.end(),
                     [](const TrendPoint& a, const TrendPoint& b) { return a.timeMs < b.timeMs; });
    samples.erase(std::unique(samples.begin(), samples.end()), samples.end());
    return samples;
}

std::vector<TrendPoint> TrendBuffer::points(std::size_t signal, std::int64_t fromMs, std::int64_t toMs) const
{
    std::vector<TrendPoint> out;
    if (signal >= tracks_.size() || fromMs > toMs)
        return out;
    const Track& track = tracks_[signal];
    if (!track.any)
        return out;
    const bool wrapped = track.recent.size() == recentCapacity_;
    // Before the oldest recent sample, the buckets tell what there was.
    if (wrapped && fromMs < track.recentAt(0).timeMs) {
        const std::int64_t boundary = track.recentAt(0).timeMs;
        const std::int64_t last = std::min(secondOf(std::min(toMs, boundary)), secondOf(track.latestMs));
        // Older seconds have had their slots reused: with 3600 seconds of history and the latest
        // in second 5000, the search starts at 1401 at the earliest.
        const std::int64_t first = std::max(secondOf(fromMs), secondOf(track.latestMs) - historySeconds_ + 1);
        for (std::int64_t second = first; second <= last; ++second) {
            const Bucket* bucket = bucketOf(track, second);
            if (!bucket)
                continue;
            for (const TrendPoint& p : samplesOf(*bucket))
                if (p.timeMs >= fromMs && p.timeMs <= toMs && p.timeMs < boundary)
                    out.push_back(p);
        }
    }
    const std::size_t n = track.recent.size();
    std::size_t lo = 0;
    std::size_t hi = n;
    while (lo < hi) { // the first recent sample at or after fromMs
        const std::size_t mid = (lo + hi) / 2;
        if (track.recentAt(mid).timeMs < fromMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (std::size_t i = lo; i < n && track.recentAt(i).timeMs <= toMs; ++i)
        out.push_back(track.recentAt(i));
    return out;
}

std::optional<double> TrendBuffer::valueAt(std::size_t signal, std::int64_t timeMs) const
{
    if (signal >= tracks_.size() || !tracks_[signal].any)
        return std::nullopt;
    const Track& track = tracks_[signal];
    const std::size_t n = track.recent.size();
    if (timeMs >= track.recentAt(0).timeMs) {
        std::size_t lo = 0;
        std::size_t hi = n;
        while (lo < hi) { // the first recent sample after timeMs
            const std::size_t mid = (lo + hi) / 2;
            if (track.recentAt(mid).timeMs <= timeMs)
                lo = mid + 1;
            else
                hi = mid;
        }
        // lo is at least 1, because the oldest recent sample is not after timeMs. A time between
        // two samples gets the earlier value, and one after the last gets the last.
        return track.recentAt(lo - 1).value;
    }
    if (n < recentCapacity_)
        return std::nullopt; // before the first sample
    const std::int64_t earliest = secondOf(track.latestMs) - historySeconds_ + 1;
    // Goes back second by second, since the bucket may be missing or hold only later samples. The
    // value comes from the samples a bucket keeps, not from all that were added.
    for (std::int64_t second = secondOf(timeMs); second >= earliest; --second) {
        const Bucket* bucket = bucketOf(track, second);
        if (!bucket)
            continue;
        std::optional<double> value;
        for (const TrendPoint& p : samplesOf(*bucket))
            if (p.timeMs <= timeMs)
                value = p.value;
        if (value)
            return value;
    }
    return std::nullopt;
}

void TrendRange::setMinutes(int minutes)
{
    minutes_ = std::clamp(minutes, kMinMinutes, kMaxMinutes);
}

void TrendRange::pause(std::int64_t nowMs)
{
    // A second pause keeps the moment of the first.
    if (!pausedAt_)
        pausedAt_ = nowMs;
}

bool TrendRange::zoom(Span span)
{
    // An empty or reversed span is refused and leaves an earlier zoom in place.
    if (span.toMs <= span.fromMs)
        return false;
    zoom_ = span;
    return true;
}

// A zoom goes before a pause, and a pause before the running clock. Ten minutes reach back 600000
// ms from the end.
TrendRange::Span TrendRange::span(std::int64_t nowMs) const
{
    if (zoom_)
        return *zoom_;
    const std::int64_t end = pausedAt_.value_or(nowMs);
    return {end - minutes_ * kMsPerMinute, end};
}

} // namespace marvex
