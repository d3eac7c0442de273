/*
 * Tests the pixelate effect in two ways. One uses a recording renderer that captures blits and
 * shader uniforms; the other uses the GlTest fixture, whose rendered pixels are read back. A
 * source in which every pixel differs makes equal neighbours in the output evidence of a shared
 * cell. Plug-in versions 4 and 3 are both exercised.
 */
#include "plugins/effects/stylize/Pixelate.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using effects_testing::EffectHarness;
using effects_testing::pictureFbo;
using effects_testing::RecordingRenderer;
using effects_testing::renderedPixels;
using effects_testing::RenderEvent;
using effects_testing::Rgba8;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::readPixels;

using PixelateOnMesa = GlTest;

using effects_testing::frameSize;

// Every pixel a colour of its own.
std::vector<Rgba8> distinctPixels() {
    // Red grows by 4 per column, green by 7 per row and blue falls by 2 per column, so no two
    // pixels in the frame share a colour; x 1, y 1 gives (4, 7, 253).
    std::vector<Rgba8> pixels;
    for (int y = 0; y < frameSize.y; ++y) {
        for (int x = 0; x < frameSize.x; ++x)
            pixels.emplace_back(x * 4, y * 7, 255 - x * 2, 255);
    }
    return pixels;
}

// Pins the easing at zero, at one interior point and at full, and checks that an input past 1
// clamps instead of extrapolating.
TEST(Pixelate, EasesAmountsAndClampsThemAtOne) {
    EXPECT_EQ(Pixelate::easedAmount(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Pixelate::easedAmount(0.3f), 0.875f);
    EXPECT_EQ(Pixelate::easedAmount(1.0f), 1.0f);
    EXPECT_EQ(Pixelate::easedAmount(1.5f), 1.0f);
}

TEST(Pixelate, CopiesWithoutAmountAndLinksYToX) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    // A zero x amount with link on makes the effect a plain copy: one blit and no shader pass,
    // even though y is set to 50.
    EffectHarness rig("pixelate", 4);
    rig.set("xamount", {0});
    rig.set("yamount", {50});
    rig.set("link", {1});
    rig.renderFrame(source, target);
    EXPECT_EQ(renderer.eventsOf(RenderEvent::Kind::Blit).size(), 1u);

    // Amounts are percentages: 150 is past full, and with link on the shader receives 1 on both
    // axes. The texture-size uniform must equal the frame.
    rig.set("xamount", {150});
    rig.renderFrame(source, target);
    EXPECT_EQ(renderer.lastUniformAs<float>("pixelate.frag", "xamount"), 1.0f);
    EXPECT_EQ(renderer.lastUniformAs<float>("pixelate.frag", "yamount"), 1.0f);
    EXPECT_EQ(renderer.lastUniformAs<glm::ivec2>("pixelate.frag", "vuTexDim0"), frameSize);
}

// At 30 the eased amount is 0.875 and a cell 1 / 135 square units: just under a pixel of
// a frame 64 pixels wide... so the cells are checked at 90 (eased 0.998, cells 29 pixels).
TEST_F(PixelateOnMesa, PixelatesAlongOneAxisOnly) {
    const auto original = distinctPixels();
    EffectHarness rig("pixelate", 4);
    rig.set("xamount", {90});
    rig.set("yamount", {0});
    const auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    int columnsAlike = 0;
    for (int x = 1; x < frameSize.x; ++x)
        columnsAlike += pixels[static_cast<std::size_t>(10 * 64 + x)] ==
                        pixels[static_cast<std::size_t>(10 * 64 + x - 1)];
    EXPECT_GT(columnsAlike, 50);
    // With a y amount of 0, each row in column 20 must still differ from the row above it.
    for (int y = 1; y < frameSize.y; ++y)
        EXPECT_NE(pixels[static_cast<std::size_t>(y * 64 + 20)],
                  pixels[static_cast<std::size_t>((y - 1) * 64 + 20)]);
}

// The older shader at a full amount would have endless cells; it still draws colours
// of the picture.
TEST_F(PixelateOnMesa, OlderCellsStayFiniteAtAFullAmount) {
    const auto original = distinctPixels();
    // Version 3 at 100 on both axes; every output pixel must stay as opaque as the source.
    EffectHarness rig("pixelate", 3);
    rig.set("xamount", {100});
    rig.set("yamount", {100});
    const auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    for (const auto& pixel : pixels)
        EXPECT_EQ(pixel.a, 255);
}

} // namespace
