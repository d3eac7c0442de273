/*
 * Tests the ray effect's step bend on the CPU and its rendered output on the GlTest fixture.
 * Expected pixels come from a closed form of the gathering loop: 50 samples decaying by 0.95 and
 * weighted by 0.1 sum to 0.1 * (1 - 0.95^50) / 0.05, about 1.85 times the sampled colour.
 */
#include "plugins/effects/stylize/Ray.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using effects_testing::EffectHarness;
using effects_testing::patternPixels;
using effects_testing::pictureFbo;
using effects_testing::renderedPixels;
using effects_testing::Rgba8;
using quenlark::lumatrope::Ray;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::readPixels;

using RayOnMesa = GlTest;

using effects_testing::frameSize;

TEST(Ray, BendsTheStepByAPowerOfTwo) {
    // The cases fit 2 raised to a signed |x|^2.5: 0 gives 1, 1 gives 2 and -1 gives 0.5.
    EXPECT_FLOAT_EQ(Ray::shaderXyBend(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Ray::shaderXyBend(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Ray::shaderXyBend(-1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Ray::shaderXyBend(0.5f), std::pow(2.0f, std::pow(0.5f, 2.5f)));
}

// With the defaults only samples of luminance 0 cast light: none in a picture without black.
TEST_F(RayOnMesa, DefaultsLeaveAPictureWithoutBlackAsItIs) {
    EffectHarness rig("ray", 1);
    rig.set("lightPos", {0.3f, 0.6f, 0.0f});
    EXPECT_EQ(renderedPixels(rig, pictureFbo(frameSize, patternPixels(frameSize))), patternPixels(frameSize));
}

// Without length every sample is the pixel itself: 50 copies falling off by 0.95, times 0.1.
TEST_F(RayOnMesa, WithoutLengthEachPixelGathersItsOwnLight) {
    // 51 is 0.2 of 255, so each expected red is 0.2 times a factor. Alpha 200 checks that alpha
    // passes through unchanged.
    const Rgba8 grey{51, 51, 51, 200};
    const auto source = pictureFbo(frameSize, std::vector<Rgba8>(64 * 36, grey));
    const float gathered = 0.1f * (1.0f - std::pow(0.95f, 50.0f)) / 0.05f;
    struct Case {
        int hiPass;
        float threshold;
        float expected;
    };
    // hiPass on with threshold 0 adds the gathered light, 0.2 * 2.85 ≈ 0.57, about 145 of 255.
    // hiPass off with threshold 0 adds nothing, and hiPass off with threshold 0.5 adds it again.
    for (const Case c : {Case{1, 0.0f, 0.2f * (1.0f + gathered)}, Case{0, 0.0f, 0.2f},
                         Case{0, 0.5f, 0.2f * (1.0f + gathered)}}) {
        EffectHarness rig("ray", 1);
        rig.set("rayLength", {0.0f});
        rig.set("hiPass", {c.hiPass});
        rig.set("lumThresh", {c.threshold});
        // Pixel 500 is row 7, column 52; with a uniform source, any pixel would serve.
        const auto pixel = renderedPixels(rig, source)[500];
        EXPECT_NEAR(pixel.r, c.expected * 255.0f, 1.0f) << c.hiPass << " " << c.threshold;
        EXPECT_EQ(pixel.a, 200);
    }
}

// A full fade takes the rays away within about 0.1 of the light and brings them in beyond:
// by (d^0.7 - 0.2) at a distance d.
TEST_F(RayOnMesa, FadeInDarkensTheRaysNearTheLight) {
    const auto source = pictureFbo(frameSize, std::vector<Rgba8>(64 * 36, Rgba8(51, 51, 51, 255)));
    EffectHarness rig("ray", 1);
    rig.set("rayLength", {0.0f});
    rig.set("hiPass", {1});
    rig.set("dry", {0.0f});
    rig.set("lightPos", {0.5f, 0.5f, 0.0f});
    rig.set("fadeIn", {1.0f});
    const auto pixels = renderedPixels(rig, source);
    // Row 18, column 32 is the centre pixel, about 0.011 from the light. There d^0.7 - 0.2 ≈
    // -0.16, and the red must come out as 0.
    EXPECT_EQ(pixels[static_cast<std::size_t>(18 * 64 + 32)].r, 0);
    const float rays = 0.2f * 0.1f * (1.0f - std::pow(0.95f, 50.0f)) / 0.05f;
    // Distance from column 2's centre to the light, with y divided by the 64/36 aspect. It is
    // about 0.46, so d^0.7 - 0.2 ≈ 0.38 and the expected red is about 0.37 * 0.38 * 255 ≈ 36.
    const float distance = std::hypot(2.5f / 64.0f - 0.5f, (18.5f / 36.0f - 0.5f) / (64.0f / 36.0f));
    EXPECT_NEAR(pixels[static_cast<std::size_t>(18 * 64 + 2)].r,
                rays * (std::pow(distance, 0.7f) - 0.2f) * 255.0f, 1.0f);
}

} // namespace
