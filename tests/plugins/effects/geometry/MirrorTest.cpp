/*
 * Checks the "mirror" effect through EffectHarness. Version 3 is rendered on a GL context: a
 * pattern picture goes in, and single pixels of the result are compared with the pattern pixels
 * they should show. Version 2 is checked in two ways: through a RecordingRenderer, whose recorded
 * uniforms show which settings reach the shader and in what form, and by rendering pixels.
 */
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

namespace {

using effects_testing::EffectHarness;
using effects_testing::patternPixels;
using effects_testing::pictureFbo;
using effects_testing::RecordingRenderer;
using effects_testing::renderedPixels;
using effects_testing::RenderEvent;
using effects_testing::Rgba8;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::readPixels;

using MirrorOnMesa = GlTest;

using effects_testing::frameSize;

// Row-major index of a pixel in a frame frameSize.x wide. With the 64-pixel width these tests
// assume, at(63, 7) is 7 * 64 + 63 = 511.
std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y * frameSize.x + x);
}

// No mirror or flip switch is set, so the output must equal the pattern pixel for pixel wherever
// the centre is moved.
TEST_F(MirrorOnMesa, WithEverySwitchOffTheCentreAloneChangesNothing) {
    EffectHarness rig("mirror", 3);
    rig.set("center", {0.4f, -0.3f});
    EXPECT_EQ(renderedPixels(rig, pictureFbo(frameSize, patternPixels(frameSize))), patternPixels(frameSize));
}

// About the centre line, the left half is kept and reflected onto the right; flipping as
// well reflects the right half's flipped picture, which is the same.
TEST_F(MirrorOnMesa, MirrorsTheLeftHalfOntoTheRight) {
    const auto original = patternPixels(frameSize);
    for (int flip : {0, 1}) {
        EffectHarness rig("mirror", 3);
        rig.set("mirrorX", {1});
        rig.set("flipX", {flip});
        rig.set("center", {0.0f, 0.0f});
        const auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
        // Columns 0 to 31 are the left half of a 64-pixel row. Column 63 - x is the reflection of
        // column x about the line between columns 31 and 32.
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(pixels[at(x, 7)], original[at(x, 7)]) << "flip " << flip << " x " << x;
            EXPECT_EQ(pixels[at(63 - x, 7)], original[at(x, 7)]) << "flip " << flip << " x " << x;
        }
    }
}

TEST_F(MirrorOnMesa, CentreIsInSquareUnitsAndFlipYTurnsThePictureOver) {
    const auto original = patternPixels(frameSize);
    EffectHarness rig("mirror", 3);
    // 0.5 square units right of the middle: 16 pixels, the mirror line at x = 48.
    rig.set("mirrorX", {1});
    rig.set("center", {0.5f, 0.0f});
    auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    // The line falls between columns 47 and 48. Column 47 keeps itself and 48 shows 47. Column 63,
    // 15 columns past the line, shows 32, 15 columns before it.
    EXPECT_EQ(pixels[at(47, 3)], original[at(47, 3)]);
    EXPECT_EQ(pixels[at(48, 3)], original[at(47, 3)]);
    EXPECT_EQ(pixels[at(63, 3)], original[at(32, 3)]);

    // The rig keeps its settings, so the centre stays at 0.5. With the mirror off, only the
    // vertical flip acts, and row 0 shows source row 35.
    rig.set("mirrorX", {0});
    rig.set("flipY", {1});
    pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    EXPECT_EQ(pixels[at(5, 0)], original[at(5, 35)]);
}

// Needs no GL, because the RecordingRenderer captures what version 2 writes. A switch value of 2
// reads as false; only 1 turns it on. Setting only centery still sends the whole centre vector,
// with x at 0.5.
TEST(DeprecatedMirror, OnlyOneSwitchesOnAndTheCentreGoesOutWhole) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    EffectHarness rig("mirror", 2);
    rig.renderFrame(source, target);
    EXPECT_TRUE(renderer.eventsOf(RenderEvent::Kind::Uniform).empty()) << "nothing written before a report";
    rig.set("mirrorhorizontal", {2});
    rig.renderFrame(source, target);
    EXPECT_FALSE(renderer.lastUniformAs<bool>("DeprecatedMirror.frag", "mirrorhorizontal"));
    rig.set("mirrorhorizontal", {1});
    rig.set("centery", {0.2f});
    rig.renderFrame(source, target);
    EXPECT_TRUE(renderer.lastUniformAs<bool>("DeprecatedMirror.frag", "mirrorhorizontal"));
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("DeprecatedMirror.frag", "center"), glm::vec2(0.5f, 0.2f));
}

// Unlike version 3, centery here is a texture coordinate. 0.25 puts the line between rows 8 and 9,
// so row 9 shows row 8, and row 17, eight rows past the line, shows row 0.
TEST_F(MirrorOnMesa, DeprecatedMirrorTakesTheCentreAsATextureCoordinate) {
    const auto original = patternPixels(frameSize);
    EffectHarness rig("mirror", 2);
    rig.set("mirrorvertical", {1});
    rig.set("centery", {0.25f});
    const auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    EXPECT_EQ(pixels[at(20, 8)], original[at(20, 8)]);
    EXPECT_EQ(pixels[at(20, 9)], original[at(20, 8)]);
    EXPECT_EQ(pixels[at(20, 17)], original[at(20, 0)]);
}

} // namespace
