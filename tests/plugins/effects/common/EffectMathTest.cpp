/*
 * Pins the helpers of EffectMath with table-driven cases and worked numbers: the turning direction
 * of rotationMatrix, how modeMixWeights splits weight between two of four slots, hslToRgb across
 * hue sectors, isCounterClockwise across the angle jump, easeOutQuint, and smoothStep for equal
 * and reversed edges.
 */
#include "plugins/effects/common/EffectMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

TEST(EffectMath, RotationMatrixTurnsCounterClockwise) {
    // A quarter turn takes the x axis to the y axis, so positive angles turn counter-clockwise.
    const glm::vec2 turned = rotationMatrix(pi / 2.0f) * glm::vec2(1.0f, 0.0f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_EQ(rotationMatrix(0.0f), glm::mat2(1.0f));
}

TEST(EffectMath, ModeMixWeightsCrossFadeTwoOfFourModes) {
    struct Case {
        int a, b;
        float t;
        glm::vec4 weights;
    };
    // a receives 1 - t and b receives t: (0, 1, 0.25) gives 0.75 and 0.25; equal modes sum to 1 in
    // one slot, t = 1 puts all weight on b, and indices outside 0..3 give no weight at all.
    const Case cases[] = {
        {0, 1, 0.25f, {0.75f, 0.25f, 0.0f, 0.0f}},
        {3, 3, 0.4f, {0.0f, 0.0f, 0.0f, 1.0f}},
        {2, 0, 1.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
        {5, -1, 0.5f, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modeMixWeights(c.a, c.b, c.t), c.weights) << c.a << " " << c.b << " " << c.t;
}

TEST(EffectMath, HslToRgbFollowsTheHueSectors) {
    struct Case {
        float h, s, l;
        glm::vec3 rgb;
    };
    // For the last case q = l + s - l·s = 0.875 and p = 2l - q = 0.625, so red reads 0.875 and the
    // other channels 0.625; hue 1/12 lands halfway to yellow, giving green 0.5.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, {1.0f, 0.0f, 0.0f}},         {1.0f / 3.0f, 1.0f, 0.5f, {0.0f, 1.0f, 0.0f}},
        {2.0f / 3.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f}},  {0.5f, 0.0f, 0.3f, {0.3f, 0.3f, 0.3f}},
        {1.0f / 12.0f, 1.0f, 0.5f, {1.0f, 0.5f, 0.0f}}, {0.0f, 0.5f, 0.75f, {0.875f, 0.625f, 0.625f}},
    };
    for (const auto& c : cases) {
        const glm::vec4 rgba = hslToRgb(c.h, c.s, c.l, 0.25f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgba[i], c.rgb[i], 1e-5f) << c.h << " " << c.s << " " << c.l << " channel " << i;
        // Alpha passes through untouched.
        EXPECT_EQ(rgba.a, 0.25f);
    }
    // The hue wraps once into 0..1 on either side.
    EXPECT_FLOAT_EQ(hueToChannel(0.0f, 1.0f, -0.9f), hueToChannel(0.0f, 1.0f, 0.1f));
    // -0.9 + 1 = 0.1 and 1.4 - 1 = 0.4.
    EXPECT_FLOAT_EQ(hueToChannel(0.0f, 1.0f, 1.4f), hueToChannel(0.0f, 1.0f, 0.4f));
}

TEST(EffectMath, IsCounterClockwiseWithinHalfATurn) {
    const glm::vec2 c(0.0f);
    EXPECT_TRUE(isCounterClockwise({1, 0}, c, {0, 1}));
    EXPECT_FALSE(isCounterClockwise({0, 1}, c, {1, 0}));
    // Across the angle's jump at the negative x axis.
    EXPECT_TRUE(isCounterClockwise({-1, 0.1f}, c, {-1, -0.1f}));
    // An exact half turn does not count as counter-clockwise.
    EXPECT_FALSE(isCounterClockwise({1, 0}, c, {-1, 0}));
}

TEST(EffectMath, EaseOutQuint) {
    EXPECT_EQ(easeOutQuint(0.0f), 0.0f);
    EXPECT_EQ(easeOutQuint(1.0f), 1.0f);
    // 1 - (1 - 0.5)⁵ = 1 - 1/32.
    EXPECT_FLOAT_EQ(easeOutQuint(0.5f), 1.0f - 1.0f / 32.0f);
}

TEST(EffectMath, SmoothStepIsDefinedForEqualAndReversedEdges) {
    struct Case {
        float e0, e1, x, result;
    };
    // At x = 0.25: 3·0.0625 - 2·0.015625 = 0.15625; reversed edges give 1 - 0.15625 = 0.84375.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, 0.5f},      {0.0f, 1.0f, -1.0f, 0.0f},     {0.0f, 1.0f, 2.0f, 1.0f},
        {0.0f, 1.0f, 0.25f, 0.15625f}, {1.0f, 0.0f, 0.25f, 0.84375f}, // reversed edges fall from 1 to 0
        {1.0f, 0.0f, 2.0f, 0.0f},      {0.3f, 0.3f, 0.29f, 0.0f},     // equal edges: a step
        {0.3f, 0.3f, 0.3f, 1.0f},      {0.3f, 0.3f, 0.31f, 1.0f},
    };
    for (const auto& c : cases) {
        const float result = smoothStep(c.e0, c.e1, c.x);
        // Matters most for the equal-edge rows, where the distance between the edges is zero.
        EXPECT_FALSE(std::isnan(result));
        EXPECT_FLOAT_EQ(result, c.result) << c.e0 << " " << c.e1 << " " << c.x;
    }
}

} // namespace
