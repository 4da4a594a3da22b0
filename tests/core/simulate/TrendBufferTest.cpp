// The trend's memory of the signal values: bounded, exact in its extremes, and the stretch of
// time it shows. Times are those of a fake clock: the milliseconds each sample is given.
#include "core/simulate/TrendBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace marvex::test {
namespace {

TrendSample sample(std::int64_t timeMs, double value, const char* name = "boiler")
{
    return {QString::fromLatin1(name), QStringLiteral("°C"), timeMs, value};
}

// A small buffer (8 recent samples, a minute of history) fed 100 samples a second for two
// minutes, a slow wave with one spike up and one down: the last minute keeps both spikes
// exactly, nothing older than the minute, and at most the recent samples plus four a second.
TEST(TrendBuffer, AFastSignalKeepsItsExtremesInBoundedMemory)
{
    TrendBuffer buffer(8, 60);
    const std::int64_t end = 120'000;
    double highest = -1e9;
    double lowest = 1e9;
    for (std::int64_t t = 0; t < end; t += 10) {
        double v = std::sin(double(t) / 7000.0) * 10.0;
        if (t == 70'130)
            v = 987.5;
        if (t == 101'370)
            v = -321.25;
        if (t >= end - 60'000) {
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
        ASSERT_TRUE(buffer.add(sample(t, v)));
    }
    const std::vector<TrendPoint> points = buffer.points(0, 0, end);
    ASSERT_FALSE(points.empty());
    EXPECT_LE(points.size(), 8U + 4U * 60U);
    EXPECT_GE(points.front().timeMs, end - 60'000);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const TrendPoint& a, const TrendPoint& b) { return a.timeMs < b.timeMs; }));
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const TrendPoint& a, const TrendPoint& b) { return a.value < b.value; });
    EXPECT_EQ(high->value, highest);
    EXPECT_EQ(high->timeMs, 70'130);
    EXPECT_EQ(low->value, lowest);
    EXPECT_EQ(low->timeMs, 101'370);
    // The last eight samples as they came.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[points.size() - 8 + std::size_t(i)].timeMs, end - 80 + std::int64_t{i} * 10);
    // A stretch inside the history: only its own seconds.
    for (const TrendPoint& p : buffer.points(0, 80'000, 81'999))
        EXPECT_TRUE(p.timeMs >= 80'000 && p.timeMs <= 81'999) << p.timeMs;
}

// At a sample a second or slower every sample stays, also after the recent ring turned over.
TEST(TrendBuffer, ASlowSignalKeepsEverySampleOfTheHistory)
{
    TrendBuffer buffer(4, 60);
    std::vector<TrendPoint> fed;
    for (std::int64_t t = 500; t < 59'000; t += 1500) {
        const double v = double(t % 7000) / 3.0;
        buffer.add(sample(t, v));
        fed.push_back({t, v});
    }
    EXPECT_EQ(buffer.points(0, 0, 60'000), fed);
}

TEST(TrendBuffer, RefusesSamplesOutOfOrderAndValuesThatAreNoNumber)
{
    TrendBuffer buffer(8, 60);
    ASSERT_TRUE(buffer.add(sample(1000, 1.0)));
    const struct {
        TrendSample sample;
        bool taken;
    } cases[] = {
        {sample(999, 2.0), false},
        {sample(1000, 3.0), true}, // the same time again is taken
        {sample(2000, std::numeric_limits<double>::quiet_NaN()), false},
        {sample(2000, std::numeric_limits<double>::infinity()), false},
        {sample(500, 4.0, "pressure"), true}, // each signal has its own order
    };
    for (const auto& c : cases)
        EXPECT_EQ(buffer.add(c.sample), c.taken) << c.sample.name.toStdString() << " at " << c.sample.timeMs;
    EXPECT_EQ(buffer.points(0, 0, 10'000), (std::vector<TrendPoint>{{1000, 1.0}, {1000, 3.0}}));
    ASSERT_EQ(buffer.signalCount(), 2U);
    EXPECT_EQ(buffer.info(1).name, QStringLiteral("pressure"));
    EXPECT_EQ(buffer.info(1).unit, QStringLiteral("°C"));
    EXPECT_EQ(buffer.indexOf(QStringLiteral("pressure")), 1U);
    EXPECT_FALSE(buffer.indexOf(QStringLiteral("flow")));
}

// The cursor's value: the latest sample at or before the time, from the recent ring or, before
// it, from the buckets.
TEST(TrendBuffer, ValueAtATimeIsTheLatestSampleUpToIt)
{
    TrendBuffer buffer(3, 60);
    // 10.0 at 1.0 s, 11.0 at 1.2 s, 12.0 at 1.4 s, then one a second: 20.0 at 3 s ... 25.0 at 8 s.
    buffer.add(sample(1000, 10.0));
    buffer.add(sample(1200, 11.0));
    buffer.add(sample(1400, 12.0));
    for (int i = 0; i < 6; ++i)
        buffer.add(sample(3000 + i * 1000, 20.0 + i));
    const struct {
        std::int64_t timeMs;
        std::optional<double> value;
    } cases[] = {
        {999, std::nullopt},
        {1000, 10.0},
        {1100, 10.0},
        {2999, 12.0},
        {3000, 20.0},
        {1399, 10.0}, // of a second before the recent ring only its first, lowest, highest and
                      // last stay
        {5500, 22.0},
        {6000, 23.0},
        {8000, 25.0},
        {99'000, 25.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buffer.valueAt(0, c.timeMs), c.value) << c.timeMs;
    EXPECT_FALSE(buffer.valueAt(1, 5000)) << "no such signal";

    TrendBuffer fresh(8, 60);
    fresh.add(sample(5000, 1.5));
    EXPECT_FALSE(fresh.valueAt(0, 4999)) << "before the first sample of a ring not yet full";
    EXPECT_EQ(fresh.valueAt(0, 5000), 1.5);
}

// The first signals fed are kept, up to the most; a further one is refused, the others go on.
TEST(TrendBuffer, KeepsTheFirstSignalsUpToTheMost)
{
    TrendBuffer buffer(8, 60, 2);
    EXPECT_TRUE(buffer.add(sample(0, 1, "a")));
    EXPECT_TRUE(buffer.add(sample(0, 2, "b")));
    EXPECT_FALSE(buffer.add(sample(0, 3, "c")));
    EXPECT_TRUE(buffer.add(sample(1000, 4, "a")));
    EXPECT_EQ(buffer.signalCount(), 2U);
    EXPECT_EQ(buffer.indexOf(QStringLiteral("b")), std::optional<std::size_t>(1));
    EXPECT_FALSE(buffer.indexOf(QStringLiteral("c")));
    EXPECT_EQ(buffer.valueAt(0, 1500), std::optional<double>(4));
}

TEST(TrendRange, FollowsNowPausesAndZooms)
{
    TrendRange range;
    const struct {
        int asked;
        int kept;
    } minutes[] = {{0, 1}, {1, 1}, {17, 17}, {60, 60}, {61, 60}, {-5, 1}};
    for (const auto& m : minutes) {
        range.setMinutes(m.asked);
        EXPECT_EQ(range.minutes(), m.kept) << m.asked;
    }
    range.setMinutes(2);
    EXPECT_EQ(range.span(1'000'000), (TrendRange::Span{880'000, 1'000'000}));
    range.pause(1'000'000);
    range.pause(1'500'000); // a second pause keeps the first moment
    EXPECT_TRUE(range.paused());
    EXPECT_EQ(range.span(2'000'000), (TrendRange::Span{880'000, 1'000'000}));
    EXPECT_FALSE(range.zoom({950'000, 950'000}));
    EXPECT_FALSE(range.zoom({950'000, 940'000}));
    ASSERT_TRUE(range.zoom({940'000, 950'000}));
    EXPECT_EQ(range.span(3'000'000), (TrendRange::Span{940'000, 950'000}));
    range.resetZoom();
    EXPECT_EQ(range.span(3'000'000), (TrendRange::Span{880'000, 1'000'000}));
    range.resume();
    EXPECT_EQ(range.span(3'000'000), (TrendRange::Span{2'880'000, 3'000'000}));
}

} // namespace
} // namespace marvex::test
