/*
 * Tests the four-corner crop effect. The corners are given as eight separate X and Y parameters in
 * percent of the frame, measured from the top left. In mask mode the effect draws the
 * quadrilateral into a mask at twice the frame's size and uses it to fade the picture's alpha. In
 * fill mode it stretches the quadrilateral over the whole frame. GL tests check the pixels this
 * produces. Recording tests count the clears of the double-size mask, since each clear marks one
 * rebuild. From those counts they check that the mask is rebuilt only when a corner or the frame
 * size changes, and that corner changes made in fill mode still apply once mask mode returns.
 */
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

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

using CropOnMesa = GlTest;

using effects_testing::frameSize;

// Each corner takes two separate parameters, eight in all, with values in percent.
void setCorners(EffectHarness& rig, glm::vec2 upperLeft, glm::vec2 upperRight, glm::vec2 lowerLeft,
                glm::vec2 lowerRight) {
    rig.set("upperLeftX", {upperLeft.x});
    rig.set("upperLeftY", {upperLeft.y});
    rig.set("upperRightX", {upperRight.x});
    rig.set("upperRightY", {upperRight.y});
    rig.set("lowerLeftX", {lowerLeft.x});
    rig.set("lowerLeftY", {lowerLeft.y});
    rig.set("lowerRightX", {lowerRight.x});
    rig.set("lowerRightY", {lowerRight.y});
}

std::shared_ptr<quenlark::lumatrope::Fbo> white() {
    return pictureFbo(frameSize, std::vector<Rgba8>(64 * 36, Rgba8(255, 255, 255, 255)));
}

// Alpha at (x, y) counted from the top left, as the corners are.
int alphaAt(const std::vector<Rgba8>& pixels, int x, int yFromTop) {
    // Rows in the readback start at the bottom of the frame, so y is flipped to count from the
    // top. For example, yFromTop = 18 reads row 36 - 1 - 18 = 17.
    return pixels[static_cast<std::size_t>((frameSize.y - 1 - yFromTop) * frameSize.x + x)].a;
}

TEST_F(CropOnMesa, CornersAtTheFrameCornersPassThePictureInBothModes) {
    const auto source = pictureFbo(frameSize, patternPixels(frameSize));
    for (int fill : {0, 1}) {
        EffectHarness rig("crop", 1);
        setCorners(rig, {0, 0}, {100, 0}, {0, 100}, {100, 100});
        rig.set("fill", {fill});
        EXPECT_EQ(renderedPixels(rig, source), patternPixels(frameSize)) << "fill " << fill;
    }
}

// 25 percent of 64 columns is 16. Column 15 is therefore outside and transparent, and column 16 is
// inside and opaque.
TEST_F(CropOnMesa, ValuesArePercentOfTheFrameAndTheOutsideIsTransparent) {
    EffectHarness rig("crop", 1);
    setCorners(rig, {25, 0}, {100, 0}, {25, 100}, {100, 100});
    const auto pixels = renderedPixels(rig, white());
    EXPECT_EQ(alphaAt(pixels, 15, 18), 0);
    EXPECT_EQ(alphaAt(pixels, 16, 18), 255);
    EXPECT_EQ(alphaAt(pixels, 63, 18), 255);
    // The bottom-left pixel lies outside the crop and reads back as transparent black, not as the
    // source's white.
    EXPECT_EQ(pixels[0], Rgba8(0, 0, 0, 0));
}

// The mask has twice the frame's resolution, so an edge pixel is covered by 0 to 4 of the
// four mask pixels it averages.
TEST_F(CropOnMesa, EdgesTakeFourStepsOfCoverage) {
    EffectHarness rig("crop", 1);
    setCorners(rig, {10.3f, 7}, {91, 21.4f}, {3.7f, 88}, {96.2f, 93});
    const auto pixels = renderedPixels(rig, white());
    std::set<int> levels;
    for (const auto& pixel : pixels) {
        // One quarter of 255 is 63.75. Each alpha is rounded to the nearest quarter, and the check
        // requires it to lie within 1 of that quarter.
        const int level = static_cast<int>(std::lround(pixel.a / 63.75));
        EXPECT_NEAR(pixel.a, level * 63.75, 1.0);
        levels.insert(level);
    }
    // Corners at fractional percentages make all five coverage levels, 0 to 4, appear somewhere.
    EXPECT_EQ(levels, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(CropOnMesa, CrossedCornersFillBothLobesAndDegenerateOnesNothing) {
    EffectHarness rig("crop", 1);
    // Upper right and lower right swapped: the edges cross in the middle.
    setCorners(rig, {0, 0}, {100, 100}, {0, 100}, {100, 0});
    auto pixels = renderedPixels(rig, white());
    EXPECT_EQ(alphaAt(pixels, 2, 18), 255);
    EXPECT_EQ(alphaAt(pixels, 61, 18), 255);
    EXPECT_EQ(alphaAt(pixels, 32, 2), 0);
    EXPECT_EQ(alphaAt(pixels, 32, 33), 0);

    // All four corners lie on one line, so no area is covered and every pixel is transparent.
    setCorners(rig, {10, 10}, {50, 50}, {90, 90}, {30, 30});
    pixels = renderedPixels(rig, white());
    EXPECT_EQ(pixels, std::vector<Rgba8>(pixels.size(), Rgba8(0, 0, 0, 0)));
}

TEST_F(CropOnMesa, ACornerThatCannotBeTriangulatedKeepsTheMask) {
    EffectHarness rig("crop", 1);
    setCorners(rig, {50, 0}, {100, 0}, {50, 100}, {100, 100});
    const auto before = renderedPixels(rig, white());
    // A NaN or infinite corner must leave the last good mask in place, so the output stays
    // identical to the render before.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        rig.set("upperLeftX", {bad});
        EXPECT_EQ(renderedPixels(rig, white()), before);
    }
}

TEST_F(CropOnMesa, FillModeStretchesTheQuadrilateralOverTheFrame) {
    const auto source = pictureFbo(frameSize, patternPixels(frameSize));
    EffectHarness rig("crop", 1);
    setCorners(rig, {50, 50}, {100, 50}, {50, 100}, {100, 100});
    rig.set("fill", {1});
    const auto pixels = renderedPixels(rig, source);
    const auto original = patternPixels(frameSize);
    // The quadrilateral is the frame's lower right quarter: the output's lower left pixel
    // shows the source's bottom middle, its upper right the middle of the right edge.
    EXPECT_TRUE(quenlark::lumatrope::testing::nearColor(pixels.front(), original[32], 12));
    EXPECT_TRUE(quenlark::lumatrope::testing::nearColor(pixels.back(), original[17 * 64 + 63], 12));
}

// Only the mask is twice the frame's size, so each clear at that size counts one rebuild of the
// mask.
int polygonClears(const RecordingRenderer& renderer) {
    int count = 0;
    for (const auto& event : renderer.eventsOf(RenderEvent::Kind::Clear))
        count += event.size == frameSize * 2 ? 1 : 0;
    return count;
}

TEST(Crop, RebuildsTheMaskOnlyOnAChangeOfCornerOrSize) {
    RecordingRenderer renderer;
    EffectHarness rig("crop", 1);
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    auto render = [&](const std::shared_ptr<quenlark::lumatrope::Fbo>& from) {
        rig.renderFrame(from, target);
    };
    setCorners(rig, {10, 10}, {90, 10}, {10, 90}, {90, 90});
    render(source);
    const auto mask = renderer.eventsOf(RenderEvent::Kind::CreateFbo).back();
    ASSERT_EQ(mask.size, frameSize * 2);
    // A new frame buffer is opaque black: the mask starts cleared.
    const auto clears = renderer.eventsOf(RenderEvent::Kind::Clear);
    EXPECT_TRUE(std::any_of(clears.begin(), clears.end(), [&](const auto& e) { return e.fbo == mask.fbo; }));
    const int afterFirst = polygonClears(renderer);

    // Setting the same corner values again must not count as a change.
    setCorners(rig, {10, 10}, {90, 10}, {10, 90}, {90, 90});
    render(source);
    EXPECT_EQ(polygonClears(renderer), afterFirst) << "an unchanged value rebuilt the mask";

    // Changing one corner causes exactly one rebuild.
    rig.set("lowerRightX", {80});
    render(source);
    EXPECT_EQ(polygonClears(renderer), afterFirst + 1);

    const auto larger = effects_testing::makeRecordedFbo(renderer, {100, 50});
    // A source of a different size remakes the mask at twice that size, 200 by 100.
    render(larger);
    EXPECT_EQ(renderer.eventsOf(RenderEvent::Kind::CreateFbo).back().size, glm::ivec2(200, 100));
}

TEST(Crop, OnlyTheValueOneSelectsFillAndCornersMovedThereApplyBackInMaskMode) {
    RecordingRenderer renderer;
    EffectHarness rig("crop", 1);
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    // Only 1 selects fill. A value of 2 still draws through cropMask.frag.
    rig.set("fill", {2});
    rig.renderFrame(source, target);
    EXPECT_FALSE(renderer.eventsOf(RenderEvent::Kind::Draw, "cropMask.frag").empty());

    rig.set("fill", {1});
    renderer.clearEvents();
    // In fill mode a corner change does not rebuild the mask. The fill shader receives the corner
    // as a fraction, so 40 percent becomes 0.4.
    rig.set("upperLeftX", {40});
    rig.renderFrame(source, target);
    EXPECT_FALSE(renderer.eventsOf(RenderEvent::Kind::Draw, "cropFill.frag").empty());
    EXPECT_EQ(polygonClears(renderer), 0);
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("cropFill.frag", "upperLeft"), glm::vec2(0.4f, 0.0f));

    rig.set("fill", {0});
    // Returning to mask mode applies the corner moved in fill mode with one rebuild.
    rig.renderFrame(source, target);
    EXPECT_EQ(polygonClears(renderer), 1);
}

} // namespace
