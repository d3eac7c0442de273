/*
 * Checks the CPU colour twins on their own, so they can be trusted as the reference in the shader
 * comparison. Each test pins a function with hand-derived values or with properties that need no
 * reference: end points of a mix, mixing a colour with itself, round trips through YUV, hue shifts
 * and sRGB, and where values are clamped.
 */
#include "tests/plugins/effects/support/ColourFunctionTwins.h"
#include "tests/plugins/effects/support/ColourPalette.h"
#include "tests/render/HslReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace twins = colour_twins;
using effects_testing::paletteColour;

// Compares channel by channel and reports the failing channel; 1e-5 unless the caller passes a
// tolerance.
void expectNear(glm::vec4 actual, glm::vec4 expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

TEST(ColourFunctionTwins, MixPlusGivesWayToTheTransparentSide) {
    const glm::vec4 red(1, 0, 0, 0), blue(0, 0, 1, 0);
    // With both alphas zero the result is an even blend whatever t is: at 0.3 red and blue still
    // give (0.5, 0, 0.5).
    expectNear(twins::mixPlus(red, blue, 0.3f), {0.5f, 0, 0.5f, 0});
    const glm::vec4 c1(0.2f, 0.4f, 0.6f, 1.0f), c2(0.9f, 0.1f, 0.3f, 0.5f);
    expectNear(twins::mixPlus(c1, c2, 0.0f), c1);
    // At 0.5 below, the weights 1 × 0.5 and 0.5 × 0.5 give c2 a share of 0.25 / 0.75 = 1/3, and
    // alpha mixes 1 and 0.5 into 0.75.
    expectNear(twins::mixPlus(c1, c2, 1.0f), c2);
    // Half-transparent over opaque at 0.5: the opaque side weighs twice.
    expectNear(twins::mixPlus(c1, c2, 0.5f), {glm::mix(glm::vec3(c1), glm::vec3(c2), 1.0f / 3.0f), 0.75f});
    // Alpha is clamped; the clamped ratio variant keeps an overshooting mix inside the two colours.
    EXPECT_FLOAT_EQ(twins::mixPlus(c1, c1, 2.0f).a, 1.0f);
    // At 1.5 the clamped variant stops the colour at c2 while alpha still extrapolates: 1 + 1.5 ×
    // (0.5 - 1) = 0.25.
    expectNear(twins::mixPlus(c1, c2, 1.5f, true), {glm::vec3(c2), 0.25f});
}

TEST(ColourFunctionTwins, AddPlusTurnsSurplusAlphaIntoBrightness) {
    const glm::vec4 base(0.2f, 0.4f, 0.1f, 1.0f), overlay(0.4f, 0.2f, 0.3f, 1.0f);
    // At amount 1 the overlay is added in full, e.g. 0.2 + 0.4 = 0.6, and alpha stays 1.
    expectNear(twins::addPlus(base, overlay, 1.0f), {0.6f, 0.6f, 0.4f, 1.0f});
    expectNear(twins::addPlus(base, overlay, 0.0f), base);
    // Transparent black plus transparent white at full amount gives half grey with alpha still 0.
    expectNear(twins::addPlus({0, 0, 0, 0}, {1, 1, 1, 0}, 1.0f), {0.5f, 0.5f, 0.5f, 0});
}

TEST(ColourFunctionTwins, ApplyGainAndCurve) {
    for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) {
        // Gain 1 with curve 0 is the identity, gain -1 inverts, and gain 0 gives 0 for any curve.
        EXPECT_FLOAT_EQ(twins::applyGainAndCurve(v, 1.0f, 0.0f), v);
        EXPECT_FLOAT_EQ(twins::applyGainAndCurve(v, -1.0f, 0.0f), 1.0f - v);
        EXPECT_FLOAT_EQ(twins::applyGainAndCurve(v, 0.0f, 0.7f), 0.0f);
    }
    // Curve 1 squeezes by 3 with a positive gain and uses +curve with a negative one.
    EXPECT_FLOAT_EQ(twins::applyGainAndCurve(0.5f, 1.0f, 1.0f), std::pow(0.5f, 1.0f / 3.0f));
    // With gain -1 and curve 1 the result is 1 - 0.5³ = 0.875.
    EXPECT_FLOAT_EQ(twins::applyGainAndCurve(0.5f, -1.0f, 1.0f), 1.0f - std::pow(0.5f, 3.0f));
    // Values are clamped to [0, 1], or only below in the variant.
    EXPECT_FLOAT_EQ(twins::applyGainAndCurve(1.5f, 1.0f, 0.0f), 1.0f);
    // The lower-bound variant lets 1.5 through but still lifts -0.5 to 0.
    EXPECT_FLOAT_EQ(twins::applyGainAndCurve(1.5f, 1.0f, 0.0f, true), 1.5f);
    EXPECT_FLOAT_EQ(twins::applyGainAndCurve(-0.5f, 1.0f, 0.0f, true), 0.0f);
}

TEST(ColourFunctionTwins, OklabMixOfAColourWithItselfKeepsIt) {
    // The same four variants as in the shader test: default, floor 0, tiny floor, floor 0 with
    // sRGB.
    const twins::OklabVariant variants[] = {{}, {0.0f, false}, {0.0000001f, false}, {0.0f, true}};
    for (std::size_t i = 0; i < 16; ++i) {
        for (const auto& variant : variants) {
            for (float h : {0.0f, 0.4f, 1.0f}) {
                const glm::vec3 c(paletteColour(i));
                // Every palette colour, every variant and three mix values; 1e-3 allows for the
                // round trip through Oklab.
                const glm::vec3 mixed = twins::oklabMix(c, c, h, variant);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(mixed[k], c[k], 1e-3f) << i << " " << h;
            }
        }
    }
    // Far-apart colours can leave the gamut; without a clamp nothing turns into NaN.
    const glm::vec3 mixed = twins::oklabMix(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), 0.5f);
    // Red and blue at an even mix only have to yield numbers; their values are not checked.
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(std::isnan(mixed[k]));
}

TEST(ColourFunctionTwins, MixBrightColorLeavesNoColourAtBlackOrWhite) {
    const glm::vec3 red = twins::rgb2yuv({1, 0, 0}), green = twins::rgb2yuv({0, 1, 0});
    const glm::vec3 black = twins::rgb2yuv({0, 0, 0}), white = twins::rgb2yuv({1, 1, 1});
    for (const auto& end : {black, white}) {
        // Weights 1 and 0 towards black or white must leave both chroma channels at zero.
        const glm::vec3 mixed = twins::mixBrightColor(red, end, 1.0f, 0.0f);
        EXPECT_NEAR(mixed.y, 0.0f, 1e-6f);
        EXPECT_NEAR(mixed.z, 0.0f, 1e-6f);
    }
    // Mixing a colour with itself returns it.
    const glm::vec3 same = twins::mixBrightColor(green, green, 0.3f, 0.6f);
    // Weights 0.3 and 0.6, which do not sum to 1, still return green unchanged.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(same[k], green[k], 1e-5f);
}

TEST(ColourFunctionTwins, YuvRoundTripsAndHueShiftUndoes) {
    for (std::size_t i = 0; i < 16; ++i) {
        const glm::vec4 c = paletteColour(i);
        // The YUV round trip is held to 2e-3, the hue shift undone by its negative to 1e-5.
        const glm::vec3 back = twins::yuv2rgb(twins::rgb2yuv(glm::vec3(c)));
        const glm::vec4 turned = twins::hueShift(twins::hueShift(c, 0.3f), -0.3f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(back[k], c[k], 2e-3f);
            EXPECT_NEAR(turned[k], c[k], 1e-5f);
        }
        // A third of a turn moves red to green, green to blue.
        EXPECT_NEAR(twins::hueShift({1, 0, 0, 1}, 1.0f / 3.0f).g, 1.0f, 1e-5f);
    }
    // With a second argument of 1 and a third of 0, brightSat gives the colour's luma in all three
    // channels; alpha is padded with 0 on both sides, so only rgb is compared.
    expectNear({twins::brightSat({0.8f, 0.2f, 0.4f}, 1.0f, 0.0f), 0},
               {glm::vec3(twins::luma({0.8f, 0.2f, 0.4f})), 0});
}

TEST(ColourFunctionTwins, HslOfGreysAndSrgbRoundTrip) {
    using quenlark::lumatrope::testing::hslToRgbReference;
    using quenlark::lumatrope::testing::rgbToHslReference;
    // A grey has hue and saturation exactly 0, checked with exact equality.
    const glm::vec3 grey = rgbToHslReference({0.4f, 0.4f, 0.4f});
    EXPECT_EQ(grey.x, 0.0f);
    EXPECT_EQ(grey.y, 0.0f);
    // Saturation 0 gives the lightness in every channel, whatever the hue.
    EXPECT_EQ(hslToRgbReference({0.7f, 0.0f, 0.3f}), glm::vec3(0.3f));
    // 0.04045 is the sRGB standard's switch point between its linear and power segments, and 0.002
    // lies in the linear one, so both pieces and their join are round-tripped.
    for (float v : {0.0f, 0.002f, 0.04045f, 0.5f, 1.0f})
        EXPECT_NEAR(twins::linearToSrgb(twins::srgbToLinear(v)), v, 1e-5f);
}

} // namespace
