/*
 * Checks that saturatingInt truncates toward zero like a plain cast, clamps values outside int and
 * the infinities to the int limits, and maps NaN to zero.
 */
#include "foundation/util/SaturatingCast.h"

#include <gtest/gtest.h>

#include <limits>

namespace quenlark::foundation {
namespace {

TEST(SaturatingCast, TruncatesLikeACastAndStopsAtTheIntLimits) {
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // 2147483647.5 truncates to INT_MAX itself, while 2147483648.0 is one past it and has to clamp
    // instead of overflowing.
    const std::pair<double, int> cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.5, most},
        {2147483648.0, most},
        {1e300, most},
        {infinity, most},
        {-2147483648.9, least},
        {-1e300, least},
        {-infinity, least},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(saturatingInt(value), expected) << value;
}

} // namespace
} // namespace quenlark::foundation
