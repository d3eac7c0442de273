/*
 * Checks the "transform" effect at three versions through EffectHarness. Settings and apply give
 * version 4 a full set of parameters at once. Recording tests use a RecordingRenderer to see
 * whether a frame became a plain blit or a shader draw, and which uniforms the shader got. Version
 * 5 passes its settings as one packed list, and version 3 converts its own units. Tests on the GL
 * fixture render a pattern picture and compare single pixels with it.
 */
#include "plugins/effects/geometry/Transform.h"
#include "plugins/effects/geometry/DeprecatedTransform.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

using TransformOnMesa = GlTest;

using effects_testing::frameSize;
constexpr float pi = std::numbers::pi_v<float>;

// Defaults are the neutral settings: full wet, no turn, no offset, unit scale, unlinked. The cases
// below brace-initialise it in field order, so the order of the fields is part of their meaning.
struct Settings {
    float dryWet = 1.0f;
    float rotation = 0.0f;
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    bool link = false;
};

// Sets all five parameters, so a case never inherits a value from an earlier one. The link goes as
// the integer 1 or 0.
void apply(EffectHarness& rig, const Settings& settings) {
    rig.set("dryWet", {settings.dryWet});
    rig.set("rotation", {settings.rotation});
    rig.set("offset", {settings.offset.x, settings.offset.y});
    rig.set("scale", {settings.scale.x, settings.scale.y});
    rig.set("linkScale", {settings.link ? 1 : 0});
}

TEST(Transform, CopiesWhenTheSettingsLeaveThePictureAsItIs) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    struct Case {
        const char* name;
        Settings settings;
        bool copies;
    };
    // A dryWet of 0 copies whatever else is set. A turn of plus or minus 360 degrees copies, but
    // 720 draws. A scale off 1 by 0.00005 still copies. With the scale linked, y at 0.5 is not
    // looked at, and x at 1 copies.
    const Case cases[]{
        {"neutral", {}, true},
        {"dry", {0.0f, 45.0f, {0.3f, 0.0f}, {2.0f, 0.5f}}, true},
        {"full turn", {1.0f, 360.0f}, true},
        {"full turn back", {1.0f, -360.0f}, true},
        {"two turns", {1.0f, 720.0f}, false},
        {"offset", {1.0f, 0.0f, {0.0f, 0.01f}}, false},
        {"scale within the tolerance", {1.0f, 0.0f, {0.0f, 0.0f}, {1.00005f, 0.99995f}}, true},
        {"scale", {1.0f, 0.0f, {0.0f, 0.0f}, {1.0f, 0.5f}}, false},
        {"linked scale ignores y", {1.0f, 0.0f, {0.0f, 0.0f}, {1.0f, 0.5f}, true}, true},
    };
    for (const Case& c : cases) {
        // A fresh rig is made for each case. The events are cleared after the parameters are set,
        // so only the frame's own blit or draw is counted.
        EffectHarness rig("transform", 4);
        apply(rig, c.settings);
        renderer.clearEvents();
        rig.renderFrame(source, target);
        // Each frame either copies, with exactly one blit and no draw, or draws once and does not
        // blit.
        EXPECT_EQ(renderer.eventsOf(RenderEvent::Kind::Blit).size(), c.copies ? 1u : 0u) << c.name;
        EXPECT_EQ(renderer.eventsOf(RenderEvent::Kind::Draw).size(), c.copies ? 0u : 1u) << c.name;
    }
}

TEST(Transform, TurnsDegreesIntoTheShadersRadiansTheOtherWay) {
    RecordingRenderer renderer;
    EffectHarness rig("transform", 4);
    rig.set("rotation", {90.0f});
    // Read back with no frame rendered: 90 degrees arrives as -pi / 2 radians.
    EXPECT_FLOAT_EQ(renderer.lastUniformAs<float>("transform_4.frag", "uRotation"), -pi / 2.0f);
    rig.set("anchor", {0.25f, -0.5f});
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("transform_4.frag", "uAnchor"), glm::vec2(0.25f, -0.5f));
}

TEST(Transform, PackedDataFillsMissingScaleWithOne) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    EffectHarness rig("transform", 5);
    rig.set("dryWet", {1.0f});
    // Version 5 still uses the version 4 shader. The list reads offset x and y, anchor x and y,
    // then scale x. Here scale x is 1, and the missing y also becomes 1.
    rig.set("transformData", {0.0f, 0.0f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("transform_4.frag", "uScale"), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("transform_4.frag", "uAnchor"), glm::vec2(0.5f, 0.5f));
    rig.renderFrame(source, target);
    EXPECT_EQ(renderer.eventsOf(RenderEvent::Kind::Blit).size(), 1u) << "the anchor alone changes nothing";

    // All eight values are given: offset (0.1, 0.2), anchor (0, 0), scale (2, 3), link 1 and a
    // rotation of 180 degrees, which arrives as -pi.
    rig.set("transformData", {0.1f, 0.2f, 0.0f, 0.0f, 2.0f, 3.0f, 1.0f, 180.0f});
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("transform_4.frag", "uOffset"), glm::vec2(0.1f, 0.2f));
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("transform_4.frag", "uScale"), glm::vec2(2.0f, 3.0f));
    EXPECT_TRUE(renderer.lastUniformAs<bool>("transform_4.frag", "uLinkScale"));
    EXPECT_FLOAT_EQ(renderer.lastUniformAs<float>("transform_4.frag", "uRotation"), -pi);
}

// An offset of 0.5 square units is 16 pixels of a 64-pixel-wide frame.
TEST_F(TransformOnMesa, MovesThePictureInSquareUnits) {
    const auto original = patternPixels(frameSize);
    EffectHarness rig("transform", 4);
    // Full wet, no rotation, an offset of 0.5 in x, and the scale at its default of 1.
    apply(rig, {1.0f, 0.0f, {0.5f, 0.0f}});
    const auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    for (int y : {3, 20, 33}) {
        for (int x = 0; x < 64; ++x) {
            const auto index = static_cast<std::size_t>(y * 64 + x);
            // The picture moves right, so column x shows source column x - 16. The first 16
            // columns are left uncovered and transparent.
            if (x < 16) {
                EXPECT_EQ(pixels[index].a, 0) << x << ", " << y;
            } else {
                EXPECT_EQ(pixels[index], original[index - 16]) << x << ", " << y;
            }
        }
    }
}

// A scale of 0 would divide by zero; the picture shrinks to nothing instead.
TEST_F(TransformOnMesa, ZeroScaleShowsNothingRatherThanNonsense) {
    EffectHarness rig("transform", 4);
    apply(rig, {1.0f, 0.0f, {0.0f, 0.0f}, {0.0f, 0.0f}});
    const auto pixels = renderedPixels(rig, pictureFbo(frameSize, patternPixels(frameSize)));
    // Counts pixels with any alpha at all. At most one stray pixel is tolerated where the picture
    // collapses.
    int visible = 0;
    for (const auto& pixel : pixels)
        visible += pixel.a > 0 ? 1 : 0;
    EXPECT_LE(visible, 1);
}

TEST(DeprecatedTransform, ConvertsItsSettingsForTheShader) {
    RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    EffectHarness rig("transform", 3);
    rig.set("wrapA", {1});
    rig.set("wrapB", {3});
    rig.set("wrapInterpolation", {0.25f});
    rig.set("scalex", {50});
    rig.set("scaley", {200});
    rig.set("anchorpointx", {-1.0f});
    rig.set("rotation", {90.0f});
    rig.renderFrame(source, target);
    const std::string shader = "DeprecatedTransform.frag";
    // The four components hold 0.75 at index 1, the mode wrapA names, and 0.25, the interpolation,
    // at index 3, the mode wrapB names. The other two are 0.
    EXPECT_EQ(renderer.lastUniformAs<glm::vec4>(shader, "wrapMode"), glm::vec4(0.0f, 0.75f, 0.0f, 0.25f));
    // Percentages become factors: 50 is 0.5 and 200 is 2.
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>(shader, "scale"), glm::vec2(0.5f, 2.0f));
    // The anchor goes from -1..1 to texture units. An x of -1 becomes 0, and the unset y, read as
    // 0, becomes 0.5.
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>(shader, "anchorPoint"), glm::vec2(0.0f, 0.5f));
    // 90 degrees is negated and brought into 0 to 2 pi, so -pi / 2 becomes 1.5 pi.
    EXPECT_NEAR(renderer.lastUniformAs<float>(shader, "rotation"), 1.5f * pi, 1e-5f);
    EXPECT_EQ(renderer.lastUniformAs<glm::ivec2>(shader, "texdim"), frameSize);

    // Linking uses the x scale for both axes. A full turn of 360 degrees comes out as exactly 0.
    rig.set("linkScale", {1});
    rig.set("rotation", {360.0f});
    rig.renderFrame(source, target);
    EXPECT_EQ(renderer.lastUniformAs<glm::vec2>(shader, "scale"), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(renderer.lastUniformAs<float>(shader, "rotation"), 0.0f);
}

// "scalex" 50 halves the picture's width about the anchor, here the left edge.
TEST_F(TransformOnMesa, DeprecatedScaleShrinksThePictureAboutTheAnchor) {
    const auto original = patternPixels(frameSize);
    EffectHarness rig("transform", 3);
    rig.set("scalex", {50});
    rig.set("scaley", {100});
    rig.set("rotation", {0.0f});
    rig.set("anchorpointx", {-1.0f});
    // With wrapA 0, the right half, outside the half-width picture, must be transparent zeros.
    rig.set("wrapA", {0});
    const auto pixels = renderedPixels(rig, pictureFbo(frameSize, original));
    const int y = 10;
    for (int x = 0; x < 64; ++x) {
        const auto index = static_cast<std::size_t>(y * 64 + x);
        if (x >= 32) {
            EXPECT_EQ(pixels[index], Rgba8(0, 0, 0, 0)) << x;
            continue;
        }
        // The sample falls on the border of two source pixels.
        const auto left = static_cast<std::size_t>(y * 64 + 2 * x);
        // Column x samples near source column 2x, so either neighbour is accepted.
        EXPECT_TRUE(pixels[index] == original[left] || pixels[index] == original[left + 1]) << x;
    }
}

} // namespace
