#pragma once
// The timing of a run: for each request and each slave (address and port after substitution,
// one connection each) the round trip of its answers (from the sending to the answer's last
// byte), the time between two of its sendings, its answers and its timeouts; and the answer
// timeout Marvex proposes from them. The scheduler feeds it with the times of its own clock
// (microseconds of the run); it reads no clock itself.
//
// Memory stays bounded whatever the run's length: each request and each slave keeps the last
// kTimingSamples round trips and the last kTimingSamples periods in a ring, 4 bytes each, with
// the run's fewest and most microseconds beside it. A ring rather than a histogram of fixed
// bins, because its median and 99th percentile are exact values of real answers, whatever the
// range of the round trips (0.1 ms on a bench, seconds through a radio link), and they follow
// the network as it is now, not as it was an hour ago; 1000 samples leave ten above the 99th
// percentile, enough for it to mean something, and 1024 requests take 8 MB at the most. The
// minimum and the maximum are those of the whole run: a spike stays visible.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <vector>

namespace marvex {

inline constexpr std::size_t kTimingSamples = 1000;

// The last kTimingSamples values (microseconds) and the run's fewest and most.
class SampleRing {
public:
    void add(qint64 value);
    qint64 count() const { return count_; } // values added in the run
    qint64 min() const { return min_; }     // of the run; 0 while empty
    qint64 max() const { return max_; }
    // Of the values held: the median (the mean of the two middle ones of an even count) and the
    // 99th percentile (nearest rank: the value at rank ceil(0.99 n) of the sorted values, so a
    // real sample); 0 while empty.
    double median() const;
    qint64 percentile99() const;

private:
    void sort() const;

    std::vector<std::int32_t> held_; // grows to kTimingSamples, then a ring
    std::size_t next_ = 0;
    qint64 count_ = 0;
    qint64 min_ = 0;
    qint64 max_ = 0;
    mutable std::vector<std::int32_t> sorted_; // held_ sorted, while sortedValid_
    mutable bool sortedValid_ = false;
};

// What is shown of a request or a slave, in milliseconds with decimals; nullopt where nothing
// was measured (no answer yet; fewer than two sendings for the period).
struct TimingFigures {
    std::optional<double> rttMinMs;
    std::optional<double> rttMedianMs;
    std::optional<double> rttP99Ms;
    std::optional<double> rttMaxMs;
    std::optional<double> periodMedianMs; // the median time between two sendings
    qint64 answers = 0;
    qint64 timeouts = 0;                    // sendings that had no answer within the answer timeout
    std::optional<double> answersPerSecond; // since its first sending; nullopt before it
};

// The answer timeout Marvex proposes: three times the largest 99th percentile of the slaves'
// round trips, at least 100 ms, rounded up to the next 10 ms and at most the longest timeout
// Set Communication takes; none before 20 answers in all.
inline constexpr qint64 kProposalAnswers = 20;
inline constexpr int kProposalFloorMs = 100;
std::optional<int> proposeAnswerTimeoutMs(qint64 answers, qint64 largestP99Us);

class SimTiming {
public:
    // A run starts empty: the slave each request goes to (-1: it is not sent), the name of each
    // slave ("HOST:PORT").
    void reset(std::vector<int> slaveOfRequest, std::vector<QString> slaves);

    // A request's frame went out at that time of the run.
    void sent(int request, qint64 atUs);
    // It was answered, so long after its sending.
    void answered(int request, qint64 roundTripUs);
    // It had no answer within the answer timeout.
    void timedOut(int request);

    int slaveCount() const { return int(slaves_.size()); }
    const QString& slaveName(int slave) const { return names_[std::size_t(slave)]; }
    // The slave of the request; -1 when it is not sent.
    int slaveOf(int request) const { return slaveOf_[std::size_t(request)]; }
    TimingFigures ofRequest(int request, qint64 nowUs) const;
    TimingFigures ofSlave(int slave, qint64 nowUs) const;
    // The proposed answer timeout in ms, from every slave's answers (proposeAnswerTimeoutMs).
    std::optional<int> proposedAnswerTimeoutMs() const;

private:
    struct Track {
        SampleRing roundTrips;
        SampleRing periods;
        qint64 firstSentUs = -1;
        qint64 lastSentUs = -1;
        qint64 timeouts = 0;
        void sent(qint64 atUs);
    };
    static TimingFigures figuresOf(const Track& track, qint64 nowUs);

    std::vector<int> slaveOf_;
    std::vector<QString> names_;
    std::vector<Track> requests_;
    std::vector<Track> slaves_;
};

} // namespace marvex
