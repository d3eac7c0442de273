/*
 * Tests currentTimeSeconds. The steady clock never goes backwards and reads in whole milliseconds.
 * A ScopedTimeSource replaces the clock with a function for its lifetime. These sources nest: the
 * innermost one wins, and each destructor restores the one before it.
 */
#include "foundation/util/TimeSource.h"

#include <gtest/gtest.h>

#include <cmath>

using quenlark::foundation::currentTimeSeconds;
using quenlark::foundation::ScopedTimeSource;

namespace {

TEST(TimeSource, SteadyClockGivesWholeMillisecondsThatNeverGoBack) {
    double previous = currentTimeSeconds();
    for (int read = 0; read < 1000; ++read) {
        const double now = currentTimeSeconds();
        EXPECT_GE(now, previous);
        const double milliseconds = now * 1000.0;
        // A whole-millisecond reading, multiplied by 1000, lies within 0.001 of an integer.
        EXPECT_NEAR(milliseconds, std::round(milliseconds), 1e-3);
        previous = now;
    }
}

TEST(TimeSource, ScopedSourcesReplaceTheClockAndRestoreItInTurn) {
    double outerNow = 1000.0;
    {
        // The lambda reads outerNow by reference, so the later change to 1003.5 shows through.
        const ScopedTimeSource outer([&] { return outerNow; });
        EXPECT_EQ(currentTimeSeconds(), 1000.0);
        {
            const ScopedTimeSource inner([] { return 5.25; });
            EXPECT_EQ(currentTimeSeconds(), 5.25);
        }
        outerNow = 1003.5;
        EXPECT_EQ(currentTimeSeconds(), 1003.5);
    }
    const double steady = currentTimeSeconds();
    EXPECT_NE(steady, 1003.5);
    EXPECT_LE(currentTimeSeconds() - steady, 60.0);
}

} // namespace
