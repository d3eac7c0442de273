/*
 * Checks the curve helpers against closed forms and spot values. It covers sine and power easing
 * between an input and an output range with clamping, and mapRange, which takes the value last and
 * does not clamp. It also checks the skewed maps at their ends and midpoints, and that empty
 * ranges and out-of-range skews give finite results. Last come integer folding and wrapping over
 * ranges whose upper end is excluded.
 */
#include "foundation/util/Curves.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

using namespace quenlark::foundation;

namespace {

const double pi = std::acos(-1.0);

TEST(Curves, SineCurvesFollowTheirShapeInsideTheRange) {
    for (const float value : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(value);
        const double cosine = std::cos(pi * value / 2.0);
        // With power 2, mapSineIn squares 1 - cos(pi x / 2); at x 0.5 that is 0.2929 squared,
        // about 0.0858.
        EXPECT_NEAR(mapSineIn(value, 0, 1, 0, 1, 2), std::pow(1.0 - cosine, 2.0), 1e-5);
        EXPECT_NEAR(mapSineOut(value, 0, 1, 0, 1, 1), std::sin(pi * value / 2.0), 1e-5);
        // The output runs from 100 down to 50, so x 10, where the cosine is 0, gives 50.
        EXPECT_NEAR(mapSineIn(value * 10.0f, 0, 10, 100, 50, 1), 100.0 - 50.0 * (1.0 - cosine), 1e-3);
    }
    // The angle is held at the ends of its range.
    EXPECT_FLOAT_EQ(mapSineIn(-3, 0, 1, 2, 4, 1), 2.0f);
    EXPECT_FLOAT_EQ(mapSineOut(7, 0, 1, 2, 4, 1), 4.0f);
}

TEST(Curves, PowerCurvesAtSpotValues) {
    struct Case {
        float value;
        float expectedPower;
        float expectedInOut;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0.0f},       {0.25f, 0.0625f, 0.125f}, {0.5f, 0.25f, 0.5f},
        {0.75f, 0.5625f, 0.875f}, {1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(mapPower(c.value, 0, 1, 0, 1, 2), c.expectedPower, 1e-6);
        EXPECT_NEAR(mapPowerInOut(c.value, 0, 1, 0, 1, 2), c.expectedInOut, 1e-6);
    }
    EXPECT_FLOAT_EQ(mapPower(-0.5f, 0, 1, 0, 10, 2), 0.0f); // -2.5 before clamping
    EXPECT_FLOAT_EQ(mapPower(2.0f, 0, 1, 0, 10, 2), 10.0f);
    // The output runs from 10 down to 0: 10 + (0 - 10) times 0.5 squared is 7.5.
    EXPECT_FLOAT_EQ(mapPower(0.5f, 0, 1, 10, 0, 2), 7.5f);
    EXPECT_FLOAT_EQ(mapPower(-0.5f, 0, 1, 10, 0, 2), 10.0f);
}

TEST(Curves, MapRangeTakesTheValueLastAndDoesNotClamp) {
    EXPECT_FLOAT_EQ(mapRange(0, 10, 100, 200, 5), 150.0f);
    EXPECT_FLOAT_EQ(mapRange(0, 10, 0, 1, 20), 2.0f);
    // Reversed input range: (2.5 - 10) / (0 - 10) is 0.75.
    EXPECT_FLOAT_EQ(mapRange(10, 0, 0, 1, 2.5f), 0.75f);
}

TEST(Curves, SkewedMappings) {
    // Skew 0 is the clamped linear map.
    for (const double value : {-3.0, 0.0, 2.5, 10.0, 15.0}) {
        SCOPED_TRACE(value);
        const double linear = std::clamp(value, 0.0, 10.0);
        EXPECT_NEAR(mapSkewed(value, 0, 10, 0), linear, 1e-12);
        EXPECT_NEAR(mapSkewedSine(value, 0, 10, 0), linear, 1e-12);
    }
    // Opposite skews are mirror images: at the midpoint 0.3337 and 0.6663 sum to 1.
    EXPECT_NEAR(skewCurve(0.5, 0, 1, -0.5, 0.001), 0.3336662507, 1e-9);
    EXPECT_NEAR(skewCurve(0.5, 0, 1, 0.5, 0.001), 0.6663337493, 1e-9);
    EXPECT_NEAR(mapSkewed(5, 0, 10, -0.5), 3.336662507, 1e-8);
    for (const double skew : {-1.0, -0.5, 0.3, 0.9, 1.0}) {
        SCOPED_TRACE(skew);
        EXPECT_NEAR(mapSkewed(0, 0, 10, skew), 0.0, 1e-9);
        EXPECT_NEAR(mapSkewed(10, 0, 10, skew), 10.0, 1e-9);
        EXPECT_NEAR(mapSkewedSine(0, 0, 10, skew), 0.0, 1e-9);
        EXPECT_NEAR(mapSkewedSine(10, 0, 10, skew), 10.0, 1e-9);
        // The midpoint falls below 5 exactly when the skew is negative.
        EXPECT_EQ(mapSkewedSine(5, 0, 10, skew) < 5.0, skew < 0.0);
    }
    // From |skew| 0.666666666 on, the sine blend is complete: a pure sine-out of the curve.
    const double curve = skewCurve(0.3, 0, 1, 0.8, 0.04);
    // Pi is the float 3.1415927 widened to double; its gap to double pi shifts the result by far
    // more than the 1e-9 tolerance.
    EXPECT_NEAR(mapSkewedSine(3, 0, 10, 0.8), 10.0 * std::sin(curve * static_cast<double>(3.1415927f) / 2.0),
                1e-9);
}

TEST(Curves, DegenerateInputsStayFinite) {
    // Covers empty input ranges, negative values under fractional powers, a huge input, skews
    // beyond ±1 and a near-zero skew.
    const std::vector<std::function<double()>> calls = {
        [] { return mapRange(1, 1, 0, 1, 5); },
        [] { return mapSineIn(5, 1, 1, 0, 1, 2); },
        [] { return mapSineOut(5, 1, 1, 0, 1, 2); },
        [] { return mapPower(5, 1, 1, 0, 1, 2); },
        [] { return mapPowerInOut(5, 1, 1, 0, 1, 2); },
        [] { return mapPowerInOut(-4, 0, 1, 0, 1, 0.5f); },
        [] { return mapPowerInOut(9, 0, 1, 0, 1, 2.5f); },
        [] { return mapPower(-4, 0, 1, 0, 1, 0.5f); },
        [] { return mapSineIn(1e30f, 0, 1, 0, 1, 0.5f); },
        [] { return skewCurve(0.5, 0, 1, 2.0, 0.001); },
        [] { return skewCurve(0.5, 0, 1, -2.0, 0.001); },
        [] { return skewCurve(0.5, 0, 1, 1e-20, 0.001); },
        [] { return mapSkewed(5, 0, 10, 2.0); },
        [] { return mapSkewed(5, 0, 10, -2.0); },
        [] { return mapSkewed(50, 0, 10, 1e-20); },
        [] { return mapSkewedSine(5, 0, 10, 2.0); },
        [] { return mapSkewedSine(-50, 0, 10, -2.0); },
        [] { return mapSkewedSine(5, 3, 3, 0.5); },
    };
    for (std::size_t index = 0; index < calls.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(std::isfinite(calls[index]()));
    }
    // An empty input range yields the low output end.
    EXPECT_EQ(mapRange(1, 1, 7, 9, 5), 7.0f);
    EXPECT_EQ(mapSkewed(5, 3, 3, 0.5), 3.0);
    EXPECT_EQ(skewCurve(0.25, 2, 2, 0.5, 0.001), 2.0);
}

TEST(Curves, PingPongFoldsAndWrapWraps) {
    struct Case {
        int value;
        int min;
        int max;
        int pingPong;
        int wrap;
    };
    // Upper ends are excluded. In 0..4, wrap cycles 0,1,2,3 and pingPong folds 0,1,2,3,2,1 with
    // period 6, so 4 gives 2 and 0, and -1 gives 1 and 3. Empty and one-value ranges give the
    // minimum.
    const std::vector<Case> cases = {
        {0, 0, 4, 0, 0},
        {1, 0, 4, 1, 1},
        {2, 0, 4, 2, 2},
        {3, 0, 4, 3, 3},
        {4, 0, 4, 2, 0},
        {5, 0, 4, 1, 1},
        {6, 0, 4, 0, 2},
        {7, 0, 4, 1, 3},
        {-1, 0, 4, 1, 3},
        {-4, 0, 4, 2, 0},
        {12, 10, 13, 12, 12},
        {9, 10, 13, 11, 12},
        {5, 3, 3, 3, 3},
        {5, 3, 4, 3, 3},
        {INT_MIN, 0, 4, 2, 0},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX - 2, INT_MIN},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN},
    };
    // INT_MIN is 4 mod 6 and 0 mod 4, hence 2 and 0. Across INT_MIN..INT_MAX the span exceeds int;
    // INT_MAX, one past the top, folds to INT_MAX - 2 and wraps to INT_MIN.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " in " << c.min << ".." << c.max);
        EXPECT_EQ(pingPong(c.value, c.min, c.max), c.pingPong);
        EXPECT_EQ(wrap(c.value, c.min, c.max), c.wrap);
    }
}

} // namespace
