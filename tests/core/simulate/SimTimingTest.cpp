// The timing of a run on times given by the test (the scheduler feeds it with its own clock):
// median and 99th percentile of known sets, the ring that bounds what is kept, the figures of
// requests and slaves, and the proposed answer timeout.
#include "core/simulate/SimTiming.h"

#include <gtest/gtest.h>
#include <numeric>

namespace marvex::test {
namespace {

std::vector<qint64> range(qint64 from, qint64 to)
{
    std::vector<qint64> values(std::size_t(to - from + 1));
    std::iota(values.begin(), values.end(), from);
    return values;
}

TEST(SimTiming, MedianAndPercentileOfKnownSets)
{
    struct Case {
        const char* what;
        std::vector<qint64> values;
        double median;
        qint64 p99;
        qint64 min;
        qint64 max;
    };
    std::vector<qint64> spike(99, 500);
    spike.push_back(90000);
    std::vector<qint64> twoSpikes(98, 500);
    twoSpikes.insert(twoSpikes.end(), {90000, 80000});
    const Case cases[] = {
        {"one value", {1234}, 1234, 1234, 1234, 1234},
        {"odd count, unsorted", {30, 10, 20}, 20, 30, 10, 30},
        {"even count: the mean of the middle two", {40, 10, 30, 20}, 25, 40, 10, 40},
        {"1..100", range(1, 100), 50.5, 99, 1, 100},
        {"1..1000", range(1, 1000), 500.5, 990, 1, 1000},
        {"1..101: rank 100 of 101", range(1, 101), 51, 100, 1, 101},
        {"one spike in a hundred stays above the 99th percentile", spike, 500, 500, 500, 90000},
        {"two spikes in a hundred reach it", twoSpikes, 500, 80000, 500, 90000},
    };
    for (const Case& c : cases) {
        SampleRing ring;
        for (qint64 v : c.values)
            ring.add(v);
        EXPECT_DOUBLE_EQ(ring.median(), c.median) << c.what;
        EXPECT_EQ(ring.percentile99(), c.p99) << c.what;
        EXPECT_EQ(ring.min(), c.min) << c.what;
        EXPECT_EQ(ring.max(), c.max) << c.what;
        EXPECT_EQ(ring.count(), qint64(c.values.size())) << c.what;
    }
    const SampleRing empty;
    EXPECT_EQ(empty.median(), 0);
    EXPECT_EQ(empty.percentile99(), 0);
}

// The ring keeps the last kTimingSamples values; the minimum and maximum are the whole run's.
TEST(SimTiming, TheRingKeepsTheLastSamplesAndTheRunsExtremes)
{
    SampleRing ring;
    for (int i = 0; i < 700; ++i)
        ring.add(1'000'000); // an outage of a second long ago
    ring.add(1);
    for (qint64 v : range(1, qint64(kTimingSamples)))
        ring.add(v + 1000);
    EXPECT_EQ(ring.count(), qint64(701 + kTimingSamples));
    EXPECT_DOUBLE_EQ(ring.median(), 1500.5);
    EXPECT_EQ(ring.percentile99(), 1990);
    EXPECT_EQ(ring.min(), 1);
    EXPECT_EQ(ring.max(), 1'000'000);
    // The median changes with each value added (what is kept sorted is dropped).
    ring.add(5000);
    EXPECT_DOUBLE_EQ(ring.median(), 1501.5);
}

TEST(SimTiming, ProposesThreeTimesTheLargestPercentileInTensOfMsWithinWhatSetCommunicationTakes)
{
    struct Case {
        qint64 answers;
        qint64 p99Us;
        std::optional<int> proposal;
    };
    const Case cases[] = {
        {19, 40'000, std::nullopt}, // too few answers
        {20, 40'000, 120},          // 120 ms exactly
        {20, 40'001, 130},          // 120.003 ms: up to the next 10 ms
        {500, 33'334, 110},         // 100.002 ms
        {20, 200, 100},             // at least 100 ms
        {20, 0, 100},
        {20, 3'333'333, 10000}, // 9999.999 ms: up to 10000
        {20, 5'000'000, 10000}, // at most what Set Communication takes
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposeAnswerTimeoutMs(c.answers, c.p99Us), c.proposal) << c.answers << " answers, " << c.p99Us;
}

// Requests 0 and 1 go to slave 0, request 2 is not sent, request 3 goes to slave 1.
TEST(SimTiming, FiguresOfRequestsAndSlaves)
{
    SimTiming timing;
    timing.reset({0, 0, -1, 1}, {QStringLiteral("127.0.0.1:1502"), QStringLiteral("10.0.0.9:502")});
    ASSERT_EQ(timing.slaveCount(), 2);
    EXPECT_EQ(timing.slaveName(1), QStringLiteral("10.0.0.9:502"));

    // Nothing measured yet: every figure null.
    const TimingFigures none = timing.ofRequest(2, 5'000'000);
    EXPECT_FALSE(none.rttMinMs || none.rttMedianMs || none.rttP99Ms || none.rttMaxMs || none.periodMedianMs
                 || none.answersPerSecond);
    EXPECT_FALSE(timing.proposedAnswerTimeoutMs());

    // Request 0 every 100 ms from 0.1 s on, answered after 2.0, 2.5, 3.0 ms; its fourth
    // sending times out. Request 1 every 50 ms from 0.1 s on, each answered after 10.25 ms.
    int r0Sent = 0;
    for (qint64 at = 100'000; at <= 450'000; at += 50'000) {
        if (at % 100'000 == 0 && r0Sent < 4) {
            timing.sent(0, at);
            if (++r0Sent < 4)
                timing.answered(0, 2000 + (r0Sent - 1) * 500);
            else
                timing.timedOut(0);
        }
        timing.sent(1, at);
        timing.answered(1, 10'250);
    }
    // The slave counts the answers of both requests; its period is the time between two
    // sendings to it, of either request (4 of 11 at the same time as the other's).
    const qint64 now = 600'000;
    struct Case {
        const char* what;
        TimingFigures figures;
        TimingFigures expected;
    };
    const Case cases[] = {
        {"request 0: 3 answers in the 0.5 s since its first sending",
         timing.ofRequest(0, now),
         {2.0, 2.5, 3.0, 3.0, 100.0, 3, 1, 6.0}},
        {"request 1", timing.ofRequest(1, now), {10.25, 10.25, 10.25, 10.25, 50.0, 8, 0, 16.0}},
        {"slave 0", timing.ofSlave(0, now), {2.0, 10.25, 10.25, 10.25, 50.0, 11, 1, 22.0}},
        {"slave 1: never sent to", timing.ofSlave(1, now), {}},
    };
    for (const Case& c : cases) {
        const TimingFigures& f = c.figures;
        const TimingFigures& e = c.expected;
        EXPECT_EQ(f.rttMinMs, e.rttMinMs) << c.what;
        EXPECT_EQ(f.rttMedianMs, e.rttMedianMs) << c.what;
        EXPECT_EQ(f.rttP99Ms, e.rttP99Ms) << c.what;
        EXPECT_EQ(f.rttMaxMs, e.rttMaxMs) << c.what;
        EXPECT_EQ(f.periodMedianMs, e.periodMedianMs) << c.what;
        EXPECT_EQ(f.answers, e.answers) << c.what;
        EXPECT_EQ(f.timeouts, e.timeouts) << c.what;
        EXPECT_EQ(f.answersPerSecond, e.answersPerSecond) << c.what;
    }

    // 11 answers: no proposal yet. Slave 1 then answers slowly: the proposal follows the slave
    // with the largest 99th percentile.
    EXPECT_FALSE(timing.proposedAnswerTimeoutMs());
    for (int k = 0; k < 9; ++k) {
        timing.sent(3, 700'000 + k * 100'000);
        timing.answered(3, 61'000);
    }
    EXPECT_EQ(timing.proposedAnswerTimeoutMs(), 190);

    // A new run starts empty.
    timing.reset({0}, {QStringLiteral("127.0.0.1:1502")});
    EXPECT_EQ(timing.ofSlave(0, now).answers, 0);
    EXPECT_FALSE(timing.proposedAnswerTimeoutMs());
}

} // namespace
} // namespace marvex::test
