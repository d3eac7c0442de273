/*
 * Tests the CropMap effect in two ways. The first renders real pictures on GL and compares pixels.
 * The second records the calls made to a renderer and checks draws, uniforms and frame buffers.
 * The parameters topLeft, topRight, bottomLeft, bottomRight and offset form the quad read back
 * through getQuad. In version 3 a packed setCoords parameter sets the quad, while earlier versions
 * use the separate parameters. The type and invert settings choose between one and two passes of
 * the bilinear shader, or the perspective path through the homography. Each case builds its own
 * harness, so nothing carries over between cases except the shared recording renderer.
 */
#include "plugins/effects/crop/CropMap.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using effects_testing::EffectHarness;
using effects_testing::patternPixels;
using effects_testing::pictureFbo;
using effects_testing::RecordingRenderer;
using effects_testing::renderedPixels;
using effects_testing::RenderEvent;
using effects_testing::Rgba8;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::readPixels;

using CropMapOnMesa = GlTest;

using effects_testing::frameSize;

// Corners at the frame's edges with a zero offset give the neutral quad.
void setNeutralCorners(EffectHarness& rig) {
    rig.set("topLeft", {-1.0f, 1.0f});
    rig.set("topRight", {1.0f, 1.0f});
    rig.set("bottomLeft", {-1.0f, -1.0f});
    rig.set("bottomRight", {1.0f, -1.0f});
    rig.set("offset", {0.0f, 0.0f});
}

// A convex quad with every corner inside the frame and no two edges parallel. The offset is left
// unset.
void setSkewedCorners(EffectHarness& rig) {
    rig.set("topLeft", {-0.6f, 0.7f});
    rig.set("topRight", {0.5f, 0.9f});
    rig.set("bottomLeft", {-0.8f, -0.6f});
    rig.set("bottomRight", {0.7f, -0.8f});
}

// The harness hands out the base effect. The cast reaches the CropMap accessors and relies on the
// "CropMap" device class building a CropMap.
CropMap& cropMap(EffectHarness& rig) {
    return static_cast<CropMap&>(rig.effect());
}

TEST_F(CropMapOnMesa, NeutralCornersCopyTheSourceWhateverTheMapping) {
    const auto source = pictureFbo(frameSize, patternPixels(frameSize));
    // Versions 1 and 2, all three map types and both invert settings must copy the pattern exactly
    // when the corners are neutral and there is no feather.
    for (int version : {1, 2}) {
        for (int type : {0, 1, 2}) {
            for (int invert : {0, 1}) {
                EffectHarness rig("CropMap", version);
                setNeutralCorners(rig);
                rig.set("type", {type});
                rig.set("invert", {invert});
                rig.set("feather", {0.0f});
                EXPECT_EQ(renderedPixels(rig, source), patternPixels(frameSize))
                    << "version " << version << " type " << type << " invert " << invert;
            }
        }
    }
}

// The perspective map is the identity; only the inward feather acts, at the frame edges.
TEST_F(CropMapOnMesa, PerspectiveWithNeutralCornersAndInwardFeatherFadesOnlyTheEdges) {
    const auto source = pictureFbo(frameSize, patternPixels(frameSize));
    EffectHarness rig("CropMap", 2);
    setNeutralCorners(rig);
    rig.set("type", {2});
    rig.set("feather", {-0.5f});
    const auto pixels = renderedPixels(rig, source);
    const auto original = patternPixels(frameSize);
    // The index is row-major in the same order patternPixels and the readback use, so both vectors
    // can be indexed with it.
    const auto at = [](int x, int y) { return static_cast<std::size_t>(y * frameSize.x + x); };
    // (32, 10) lies far from every edge, so it keeps the source's value exactly.
    EXPECT_EQ(pixels[at(32, 10)], original[at(32, 10)]);
    EXPECT_LT(pixels[at(0, 10)].a, 16);
    EXPECT_LT(pixels[at(32, 0)].a, 16);
    // Alpha rises from the edge inward, so pixel 2 is fainter than pixel 5. Red stays as in the
    // source, so the fade acts on alpha only.
    EXPECT_LT(pixels[at(2, 10)].a, pixels[at(5, 10)].a);
    EXPECT_EQ(pixels[at(2, 10)].r, original[at(2, 10)].r);
}

TEST_F(CropMapOnMesa, MappingsPlaceThePictureInsideTheQuadrilateral) {
    const auto source = pictureFbo(frameSize, std::vector<Rgba8>(64 * 36, Rgba8(255, 255, 255, 255)));
    // Inside the skewed quadrilateral near the centre, and a frame corner outside it. Without
    // feather the crop's continuation outside is faded out entirely.
    const auto inside = static_cast<std::size_t>(18 * 64 + 32);
    const std::size_t outside = 0;
    struct Case {
        int type;
        int invert;
        int insideAlpha;
        int outsideAlpha;
    };
    // Types 0, 1 and 2 without invert keep the inside opaque and the outside corner transparent.
    // Type 0 with invert swaps the two.
    for (const Case c : {Case{0, 0, 255, 0}, Case{0, 1, 0, 255}, Case{1, 0, 255, 0}, Case{2, 0, 255, 0}}) {
        EffectHarness rig("CropMap", 2);
        setSkewedCorners(rig);
        rig.set("type", {c.type});
        rig.set("invert", {c.invert});
        // Wrap 3 becomes the shaders' mode 4: grey outside the picture.
        rig.set("wrap", {c.type == 0 ? 1 : 3});
        const auto pixels = renderedPixels(rig, source);
        EXPECT_EQ(pixels[inside].a, c.insideAlpha) << "type " << c.type << " invert " << c.invert;
        EXPECT_EQ(pixels[outside].a, c.outsideAlpha) << "type " << c.type << " invert " << c.invert;
    }
}

TEST_F(CropMapOnMesa, DegeneratePerspectiveShowsNothingAndAnUnknownTypeCopies) {
    const auto source = pictureFbo(frameSize, patternPixels(frameSize));
    EffectHarness rig("CropMap", 2);
    // All four corners at the same point cannot give a homography.
    rig.set("topLeft", {0.0f, 0.0f});
    rig.set("topRight", {0.0f, 0.0f});
    rig.set("bottomLeft", {0.0f, 0.0f});
    rig.set("bottomRight", {0.0f, 0.0f});
    rig.set("type", {2});
    auto pixels = renderedPixels(rig, source);
    EXPECT_FALSE(cropMap(rig).getHomography().valid);
    // Type 2 with an invalid homography draws nothing, leaving every pixel transparent black.
    EXPECT_EQ(pixels, std::vector<Rgba8>(pixels.size(), Rgba8(0, 0, 0, 0)));

    // Type 3 is none of the known types, so the source is copied unchanged.
    rig.set("type", {3});
    EXPECT_EQ(renderedPixels(rig, source), patternPixels(frameSize));
}

TEST(CropMap, PackedCoordinatesListBottomRightBeforeBottomLeft) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    EffectHarness rig("CropMap", 3);
    // Ten values are read in this order: offset (0.1, 0.2), topLeft, topRight, bottomRight and
    // then bottomLeft.
    rig.set("setCoords", {0.1f, 0.2f, -0.9f, 0.8f, 0.7f, 0.9f, 0.6f, -0.7f, -0.8f, -0.6f});
    rig.set("topLeft", {-0.5f, 0.5f});
    rig.renderFrame(source, target);
    const CropMapQuad& quad = cropMap(rig).getQuad();
    EXPECT_EQ(quad.offset, glm::vec2(0.1f, 0.2f));
    // In version 3 the packed values win. topLeft stays (-0.9, 0.8), even though the separate
    // parameter was set to (-0.5, 0.5).
    EXPECT_EQ(quad.topLeft, glm::vec2(-0.9f, 0.8f));
    EXPECT_EQ(quad.topRight, glm::vec2(0.7f, 0.9f));
    EXPECT_EQ(quad.bottomRight, glm::vec2(0.6f, -0.7f));
    EXPECT_EQ(quad.bottomLeft, glm::vec2(-0.8f, -0.6f));

    // Earlier versions take the separate parameters and ignore the packed one.
    EffectHarness older("CropMap", 2);
    older.set("setCoords", {0.1f, 0.2f, -0.9f, 0.8f});
    older.set("topLeft", {-0.5f, 0.5f});
    older.renderFrame(source, target);
    // Version 2 takes topLeft from its own parameter, and the offset keeps its zero default.
    EXPECT_EQ(cropMap(older).getQuad().topLeft, glm::vec2(-0.5f, 0.5f));
    EXPECT_EQ(cropMap(older).getQuad().offset, glm::vec2(0.0f));
}

TEST(CropMap, CountsClockwiseCorners) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    struct Case {
        const char* name;
        std::vector<DeviceParamValue> topLeft, topRight, bottomLeft, bottomRight;
        int count;
    };
    // The expected counts are 0 for the convex quad in its normal order, 4 for the same quad
    // mirrored, 1 for the quad with its top-right corner pulled to the centre and 2 for the quad
    // with crossing edges.
    const Case cases[]{
        {"convex", {-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, 0},
        {"mirrored", {1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, 4},
        {"concave", {-1.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, 1},
        {"crossed", {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, 2},
    };
    for (const Case& c : cases) {
        EffectHarness rig("CropMap", 2);
        rig.set("topLeft", c.topLeft);
        rig.set("topRight", c.topRight);
        rig.set("bottomLeft", c.bottomLeft);
        rig.set("bottomRight", c.bottomRight);
        rig.renderFrame(source, target);
        EXPECT_EQ(cropMap(rig).clockwiseCornerCount(), c.count) << c.name;
    }
}

// The shaders get wrap + 1, except the single pass of an inverted crop; the crop's second
// pass reads the intermediate frame buffer made at the target's size.
TEST(CropMap, PassesAndWrapModesFollowTheTypeAndInvert) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    struct Case {
        int type;
        int invert;
        std::size_t draws;
        int lastWrap;
        int lastFill;
        int lastWarp;
    };
    // Wrap is set to 2. Type 0 without invert draws twice, and its last pass gets wrap 3 and warp
    // 1. Type 0 with invert draws once, with wrap 2 and warp 0. Type 1 draws once with wrap 3 and
    // warp 1, and its fill follows invert.
    for (const Case c :
         {Case{0, 0, 2, 3, 0, 1}, Case{0, 1, 1, 2, 0, 0}, Case{1, 0, 1, 3, 0, 1}, Case{1, 1, 1, 3, 1, 1}}) {
        EffectHarness rig("CropMap", 2);
        setSkewedCorners(rig);
        rig.set("wrap", {2});
        rig.set("type", {c.type});
        rig.set("invert", {c.invert});
        // The renderer is shared between cases, so its events are cleared here to count only this
        // frame's draws.
        renderer.clearEvents();
        rig.renderFrame(source, target);
        const auto draws = renderer.eventsOf(RenderEvent::Kind::Draw, "CropMapBilinear.frag");
        ASSERT_EQ(draws.size(), c.draws) << c.type << " " << c.invert;
        // Whatever the number of passes, the last draw goes into the target.
        EXPECT_EQ(draws.back().fbo, RecordingRenderer::idOf(target));
        EXPECT_EQ(renderer.lastUniformAs<int>("CropMapBilinear.frag", "uWrap"), c.lastWrap);
        EXPECT_EQ(renderer.lastUniformAs<int>("CropMapBilinear.frag", "uFill"), c.lastFill);
        EXPECT_EQ(renderer.lastUniformAs<int>("CropMapBilinear.frag", "uWarp"), c.lastWarp);
        if (c.draws == 2) {
            // Made at the target's size and cleared, since a new frame buffer is opaque black.
            const auto made = renderer.eventsOf(RenderEvent::Kind::CreateFbo).back();
            EXPECT_EQ(made.size, frameSize);
            // The first of the two passes draws into the frame buffer just made.
            EXPECT_EQ(draws.front().fbo, made.fbo);
            const auto clears = renderer.eventsOf(RenderEvent::Kind::Clear);
            EXPECT_TRUE(
                std::any_of(clears.begin(), clears.end(), [&](const auto& e) { return e.fbo == made.fbo; }));
        }
    }
}

// Version 1 with type 2 uses DeprecatedCropMapPersp.frag. A feather of -0.5 reaches it as -0.25,
// which is the square with the sign kept. Wrap is left unset here, and the shader receives 1.
TEST(CropMap, SquaresTheFeatherWithItsSignAndPicksOlderShadersBeforeVersionTwo) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    EffectHarness rig("CropMap", 1);
    setSkewedCorners(rig);
    rig.set("type", {2});
    rig.set("feather", {-0.5f});
    rig.renderFrame(source, target);
    EXPECT_EQ(renderer.lastUniformAs<float>("DeprecatedCropMapPersp.frag", "usFeather"), -0.25f);
    EXPECT_EQ(renderer.lastUniformAs<int>("DeprecatedCropMapPersp.frag", "uWrap"), 1);
    // The shader receives the inverse of the homography, so it maps output coordinates back into
    // the source.
    EXPECT_EQ(renderer.lastUniformAs<glm::mat4>("DeprecatedCropMapPersp.frag", "uTransformMat"),
              cropMap(rig).getHomography().inverse);
}

} // namespace
