/*
 * Gathers round trips, sending periods and timeouts in parallel for a request and for the slave it
 * goes to, and turns them into figures on demand. reset() comes first, since it sizes the tables
 * that sent(), answered() and timedOut() index without a check. Adding a sample only marks the
 * sorted copy stale; sorting waits until a median or percentile is asked for. The answer timeout
 * is proposed from the slaves' tracks alone.
 */
#include "core/simulate/SimTiming.h"

#include "core/params/ParGenDefaults.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace marvex {

void SampleRing::add(qint64 value)
{
    // The clamp lets a sample fit 4 bytes, at most 2147483647 µs or about 35.8 minutes; min_ and
    // max_ below take the value unclamped.
    const auto held = std::int32_t(std::clamp<qint64>(value, 0, std::numeric_limits<std::int32_t>::max()));
    if (held_.size() < kTimingSamples) {
        held_.push_back(held);
    } else {
        // Once the ring is full, next_ points at the oldest sample. It stays 0 while the ring
        // grows, which is where the oldest one then lies.
        held_[next_] = held;
        next_ = (next_ + 1) % kTimingSamples;
    }
    // count_ is still the old count here, so the first value replaces the initial 0 instead of
    // being compared with it.
    min_ = count_ == 0 ? value : std::min(min_, value);
    max_ = count_ == 0 ? value : std::max(max_, value);
    ++count_;
    sortedValid_ = false;
}

void SampleRing::sort() const
{
    if (sortedValid_)
        return;
    sorted_ = held_;
    std::sort(sorted_.begin(), sorted_.end());
    sortedValid_ = true;
}

double SampleRing::median() const
{
    if (held_.empty())
        return 0;
    sort();
    const std::size_t n = sorted_.size();
    return n % 2 == 1 ? double(sorted_[n / 2]) : (double(sorted_[n / 2 - 1]) + double(sorted_[n / 2])) / 2;
}

qint64 SampleRing::percentile99() const
{
    if (held_.empty())
        return 0;
    sort();
    // Rank ceil(0.99 n), counted from 1.
    const std::size_t rank = (sorted_.size() * 99 + 99) / 100;
    // With 1000 samples the rank is 99099 / 100 = 990, so index 989; with one sample it is 1, so
    // index 0.
    return sorted_[rank - 1];
}

std::optional<int> proposeAnswerTimeoutMs(qint64 answers, qint64 largestP99Us)
{
    if (answers < kProposalAnswers)
        return std::nullopt;
    // Three times the round trip, in whole tens of ms above it.
    const qint64 tens = (3 * std::max<qint64>(largestP99Us, 0) + 9999) / 10000;
    // A percentile of 43000 µs gives (129000 + 9999) / 10000 = 13 tens, so 130 ms; 12400 µs gives
    // 40 ms, which the floor raises to 100.
    return int(std::clamp<qint64>(tens * 10, std::max(kProposalFloorMs, kMinTimeOutMs), kMaxTimeOutMs));
}

void SimTiming::reset(std::vector<int> slaveOfRequest, std::vector<QString> slaves)
{
    slaveOf_ = std::move(slaveOfRequest);
    names_ = std::move(slaves);
    requests_.assign(slaveOf_.size(), {});
    slaves_.assign(names_.size(), {});
}

void SimTiming::Track::sent(qint64 atUs)
{
    // -1 stands for no sending yet, as 0 is a valid time of the run. The first sending therefore
    // adds no period.
    if (lastSentUs >= 0)
        periods.add(atUs - lastSentUs);
    if (firstSentUs < 0)
        firstSentUs = atUs;
    lastSentUs = atUs;
}

void SimTiming::sent(int request, qint64 atUs)
{
    requests_[std::size_t(request)].sent(atUs);
    if (const int slave = slaveOf(request); slave >= 0)
        slaves_[std::size_t(slave)].sent(atUs);
}

void SimTiming::answered(int request, qint64 roundTripUs)
{
    requests_[std::size_t(request)].roundTrips.add(roundTripUs);
    if (const int slave = slaveOf(request); slave >= 0)
        slaves_[std::size_t(slave)].roundTrips.add(roundTripUs);
}

void SimTiming::timedOut(int request)
{
    ++requests_[std::size_t(request)].timeouts;
    if (const int slave = slaveOf(request); slave >= 0)
        ++slaves_[std::size_t(slave)].timeouts;
}

TimingFigures SimTiming::figuresOf(const Track& track, qint64 nowUs)
{
    const auto ms = [](double us) { return us / 1000.0; };
    TimingFigures f;
    const SampleRing& rtt = track.roundTrips;
    f.answers = rtt.count();
    f.timeouts = track.timeouts;
    if (rtt.count() > 0) {
        f.rttMinMs = ms(double(rtt.min()));
        f.rttMedianMs = ms(rtt.median());
        f.rttP99Ms = ms(double(rtt.percentile99()));
        f.rttMaxMs = ms(double(rtt.max()));
    }
    if (track.periods.count() > 0)
        f.periodMedianMs = ms(track.periods.median());
    // The guard keeps the divisor above zero. 50 answers in 2000000 µs since the first sending
    // give 25 per second.
    if (track.firstSentUs >= 0 && nowUs > track.firstSentUs)
        f.answersPerSecond = double(rtt.count()) * 1e6 / double(nowUs - track.firstSentUs);
    return f;
}

TimingFigures SimTiming::ofRequest(int request, qint64 nowUs) const
{
    return figuresOf(requests_[std::size_t(request)], nowUs);
}

TimingFigures SimTiming::ofSlave(int slave, qint64 nowUs) const
{
    return figuresOf(slaves_[std::size_t(slave)], nowUs);
}

std::optional<int> SimTiming::proposedAnswerTimeoutMs() const
{
    qint64 answers = 0;
    qint64 largest = 0;
    for (const Track& slave : slaves_) {
        answers += slave.roundTrips.count();
        // Taking the largest percentile, not one over pooled samples, keeps a slow slave from
        // being hidden by many fast answers. The answers are summed, so two slaves with 10 each
        // reach the 20 needed.
        if (slave.roundTrips.count() > 0)
            largest = std::max(largest, slave.roundTrips.percentile99());
    }
    return proposeAnswerTimeoutMs(answers, largest);
}

} // namespace marvex
