/*
 * Tests frame statistics by recording frames at chosen times under a replaced clock. The average
 * walks the intervals newest first until their sum reaches one second. Zero intervals are skipped
 * before anything has counted, and a zero or negative interval ends the walk after that. The
 * longest and shortest frame times come from the intervals of the last 128 frames and leave zeros
 * out.
 */
#include "app/tick/FrameStatistics.h"

#include "foundation/util/TimeSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quenlark::lumatrope {
namespace {

// Records one frame at each of the times.
FrameStatistics framesAt(const std::vector<double>& times) {
    FrameStatistics statistics;
    double now = 0.0;
    // Every time read during recording returns `now`; the replacement lasts only until this
    // function returns.
    foundation::ScopedTimeSource clock([&now] { return now; });
    for (const double time : times) {
        now = time;
        statistics.recordFrame();
    }
    return statistics;
}

// Gives `frames` times starting at `start`, `interval` apart; for example, evenly(3, 0.5) is 10,
// 10.5, 11.
std::vector<double> evenly(int frames, double interval, double start = 10.0) {
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame)
        times.push_back(start + frame * interval);
    return times;
}

// The shortest frame time reported when there is no interval at all.
constexpr float noShortest = std::numeric_limits<float>::max();

TEST(FrameStatistics, NothingRecordedOrOneFrameHasNoInterval) {
    for (const auto& times : {std::vector<double>{}, std::vector<double>{5.0}}) {
        const auto statistics = framesAt(times);
        EXPECT_EQ(statistics.getAverageFps(), 0.0f);
        EXPECT_EQ(statistics.getFrameTimeRange(), std::make_pair(0.0f, noShortest));
        EXPECT_FALSE(statistics.hasInterval());
    }
    EXPECT_EQ(noShortest, 3.4028235e38f);
}

TEST(FrameStatistics, SixtyFramesASecondForLongerThanASecondAverageSixty) {
    // One hundred frames give 99 intervals spanning 1.65 s, enough for the walk to reach one
    // second.
    const auto statistics = framesAt(evenly(100, 1.0 / 60.0));
    EXPECT_NEAR(statistics.getAverageFps(), 60.0f, 0.01f);
    const auto [longest, shortest] = statistics.getFrameTimeRange();
    EXPECT_NEAR(longest, 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(shortest, 1.0f / 60.0f, 1e-4f);
}

TEST(FrameStatistics, TheWalkStopsAfterTheIntervalThatReachesOneSecond) {
    // Newest first: 0.5, 0.5 (sum 1.0: stop), then 0.1 s intervals that are not counted.
    auto times = evenly(10, 0.1);
    times.push_back(times.back() + 0.5);
    times.push_back(times.back() + 0.5);
    // Two intervals spanning 1.0 s give 2 frames a second.
    EXPECT_FLOAT_EQ(framesAt(times).getAverageFps(), 2.0f);
}

TEST(FrameStatistics, LeadingZeroIntervalsAreSkippedAndALaterOneEndsTheWalk) {
    // Oldest to newest intervals: 0.1, 0.1, 0 (ends the walk), 0.25, 0.25, 0, 0 (skipped).
    const std::vector<double> times{1.0, 1.1, 1.2, 1.2, 1.45, 1.7, 1.7, 1.7};
    const auto statistics = framesAt(times);
    // Newest first, two zeros are skipped, then 0.25 and 0.25 count, then a zero ends the walk: 2
    // intervals over 0.5 s, or 4 a second. The range still takes the older 0.1 intervals but no
    // zero.
    EXPECT_FLOAT_EQ(statistics.getAverageFps(), 4.0f);
    const auto [longest, shortest] = statistics.getFrameTimeRange();
    EXPECT_NEAR(longest, 0.25f, 1e-6f);
    EXPECT_NEAR(shortest, 0.1f, 1e-6f);
}

TEST(FrameStatistics, ANegativeIntervalEndsTheWalkOnceSomethingCounted) {
    const std::vector<double> times{2.0, 1.0, 1.5};
    // Newest first, the 0.5 interval counts, then the interval of -1.0 ends the walk: 1 interval
    // over 0.5 s.
    EXPECT_FLOAT_EQ(framesAt(times).getAverageFps(), 2.0f);
}

TEST(FrameStatistics, OnlyTheLast128FramesCount) {
    // 200 frames: the first 72 intervals were slow, the last 128 frames fast.
    auto times = evenly(73, 1.0);
    // The last slow frame plus 127 fast ones make up the last 128 frames. Their 127 intervals of
    // 0.001 s sum to 0.127 s, so the walk ends with the frames rather than at one second.
    const auto fast = evenly(127, 0.001, times.back() + 0.001);
    times.insert(times.end(), fast.begin(), fast.end());
    const auto statistics = framesAt(times);
    EXPECT_EQ(statistics.getCount(), 200u);
    const auto [longest, shortest] = statistics.getFrameTimeRange();
    EXPECT_NEAR(longest, 0.001f, 1e-6f);
    EXPECT_NEAR(shortest, 0.001f, 1e-6f);
    EXPECT_NEAR(statistics.getAverageFps(), 1000.0f, 1.0f);
}

} // namespace
} // namespace quenlark::lumatrope
