/*
 * Renders several effects on GL with float frame buffers and compares the read-back pixels with
 * values worked out from the inputs. Each test builds an EffectHarness from a device class, a
 * version and parameter settings, renders a source into a target and checks the output. The tests
 * cover neutral settings that pass the source exactly, displacement distances and directions,
 * feedback that builds up over frames, bend gains and blur edges. Feedback keeps an image between
 * frames, so its harness is reused across renders and the order of calls matters.
 */
#include "render/ShaderProcessor.h"
#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using effects_testing::EffectHarness;
using effects_testing::ParamSetting;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::makeTexture;
using quenlark::lumatrope::testing::readFloatPixels;
using quenlark::lumatrope::testing::Rgba8;

using EffectPictures = GlTest;

// A float frame buffer whose pixels `colour` gives from their column and row.
std::shared_ptr<Fbo> picture(glm::ivec2 size, const std::function<Rgba8(int, int)>& colour) {
    // Rows are pushed in increasing y, so colour(x, 0) fills the first row the texture is uploaded
    // from.
    std::vector<Rgba8> pixels;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x)
            pixels.push_back(colour(x, y));
    }
    auto fbo = makeFbo(size, {0, 0, 0, 0}, true);
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    // The uploaded texture is drawn through the pass shaders into the float frame buffer.
    copy.setInputTexture(makeTexture(size, pixels, {false, false, 0, 0}));
    copy.draw(fbo);
    return fbo;
}

// Red by column, green by row, some alpha: every pixel differs from its neighbours.
std::shared_ptr<Fbo> gradient(glm::ivec2 size = {64, 36}, int alpha = 255) {
    // With width 64, red is x * 255 / 63 using integer division, and blue is always 100.
    return picture(size, [&](int x, int y) {
        return Rgba8(x * 255 / (size.x - 1), y * 255 / (size.y - 1), 100, alpha);
    });
}

std::vector<glm::vec4> rendered(EffectHarness& harness, const std::shared_ptr<Fbo>& source,
                                const SidechainTextures& sidechains = {}) {
    // The target starts filled with 9s, so any pixel the effect fails to write shows up in the
    // comparison.
    auto target = makeFbo(source->getSize(), {9, 9, 9, 9}, true);
    harness.renderFrame(source, target, sidechains);
    return readFloatPixels(target);
}

glm::vec4 at(const std::vector<glm::vec4>& pixels, int x, int y, int width = 64) {
    return pixels[static_cast<std::size_t>(y * width + x)];
}

void expectNear(glm::vec4 actual, glm::vec4 expected, float tolerance, const std::string& where) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " channel " << i;
}

TEST_F(EffectPictures, NeutralSettingsGiveTheSourceExactly) {
    struct Case {
        const char* deviceClass;
        int version;
        std::vector<ParamSetting> settings;
    };
    // Each entry is a set of settings expected to leave the source unchanged for that class and
    // version. Some classes appear more than once with different values.
    const Case cases[] = {
        {"blur", 4, {{"mode", {1}}, {"size", {0.3f}}, {"dryWet", {0.0f}}}},
        {"blur", 3, {{"mode", {0}}, {"size", {0.3f}}, {"dryWet", {1.0f}}}},
        {"displacement", 3, {{"displacementPolar", {0.0f, 45.0f}}, {"shift", {1.0f}}}},
        {"displacement", 2, {{"amountx", {0.0f}}, {"amounty", {0.0f}}}},
        {"feedback", 4, {{"ratio", {0.0f}}, {"inputGain", {1.0f}}}},
        {"feedback", 2, {{"amount", {0.0f}}, {"gain", {100.0f}}}},
        {"feedback", 2, {{"amount", {100.0f}}, {"gain", {100.0f}}}},
        {"bend", 1, {{"amount", {1.0f}}, {"turn", {1.0f}}, {"dry", {1.0f}}, {"wet", {0.0f}}}},
    };
    // An alpha of 200 makes the comparison check that alpha is kept, not just forced to 1.
    const auto source = gradient({64, 36}, 200);
    const auto expected = readFloatPixels(source);
    for (const auto& c : cases) {
        EffectHarness harness(c.deviceClass, c.version, c.settings);
        EXPECT_EQ(rendered(harness, source), expected) << c.deviceClass << " " << c.version;
    }
}

TEST_F(EffectPictures, DisplacementMovesByTwiceTheAmountAlongTheDirection) {
    // 64 pixels span 2 equidistant units, so 0.0625 moves 2 * 0.0625 * 32 = 4 pixels.
    const auto source = gradient();
    const auto input = readFloatPixels(source);
    struct Case {
        float direction;
        glm::ivec2 move;
    };
    // A direction of 90 moves pixels by +4 in x, 0 moves them by +4 in y and 270 moves them by -4
    // in x. The output at p must equal the input at p minus the move.
    for (const Case c : {Case{90.0f, {4, 0}}, Case{0.0f, {0, 4}}, Case{270.0f, {-4, 0}}}) {
        EffectHarness harness(
            "displacement", 3,
            {{"displacementPolar", {0.0625f, c.direction}}, {"component", {5}}, {"shift", {0.0f}}});
        const auto output = rendered(harness, source);
        for (const glm::ivec2 p : {glm::ivec2(20, 10), glm::ivec2(40, 20), glm::ivec2(10, 30)}) {
            expectNear(at(output, p.x, p.y), at(input, p.x - c.move.x, p.y - c.move.y), 0.01f,
                       std::to_string(c.direction) + " at " + std::to_string(p.x) + "," +
                           std::to_string(p.y));
        }
        // Wrap mode 0: what comes from outside the picture is transparent.
        if (c.move.x > 0) {
            EXPECT_EQ(at(output, 1, 10), glm::vec4(0.0f));
        }
    }
    // A black map (a sidechain) weighs nothing: no pixel moves.
    EffectHarness still("displacement", 3, {{"displacementPolar", {0.5f, 30.0f}}, {"component", {0}}});
    const auto black = makeFbo({64, 36}, {0, 0, 0, 255}, true);
    const auto unmoved = rendered(still, source, {{"displacementMap"_sym, black}});
    // Checking red alone is enough, since red changes with every column.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(unmoved[i].r, input[i].r, 1e-4f) << i;
}

TEST_F(EffectPictures, FeedbackAccumulatesAcrossFramesAndFreezesWhileTheSidechainIsOn) {
    const auto source = makeFbo({64, 36}, {51, 102, 153, 255}, true);
    // The harness is reused, because the feedback image carried between its frames is what this
    // test measures.
    EffectHarness harness(
        "feedback", 4,
        {{"ratio", {0.5f}}, {"fbGain", {1.0f}}, {"inputGain", {1.0f}}, {"scale", {1.0f, 1.0f}}});
    auto alphaOfFrame = [&](const std::shared_ptr<Fbo>& frameSource) {
        const auto output = rendered(harness, frameSource);
        const glm::vec4 centre =
            at(output, frameSource->getWidth() / 2, frameSource->getHeight() / 2, frameSource->getWidth());
        // Blue stays at 153 / 255 = 0.6 on every frame while alpha builds up.
        EXPECT_NEAR(centre.b, 0.6f, 0.01f);
        return centre.a;
    };
    // Starting from a cleared image with ratio 0.5, alpha follows 0.5 * 1 + 0.5 * previous, giving
    // 0.5, 0.75 and then 0.875.
    EXPECT_NEAR(alphaOfFrame(source), 0.5f, 1e-3f);
    EXPECT_NEAR(alphaOfFrame(source), 0.75f, 1e-3f);
    EXPECT_NEAR(alphaOfFrame(source), 0.875f, 1e-3f);

    // With the sidechain on and no track named, the source is the second image.
    harness.set("sidechainEnabled", {1});
    // The output here is the source's full alpha. The stored image does not advance during this
    // frame: the next frame gives 0.5 + 0.5 * 0.875 = 0.9375, not a value built on 1.
    EXPECT_NEAR(alphaOfFrame(source), 1.0f, 1e-3f);
    harness.set("sidechainEnabled", {0});
    EXPECT_NEAR(alphaOfFrame(source), 0.9375f, 1e-3f);

    // Another size starts from a cleared image.
    EXPECT_NEAR(alphaOfFrame(makeFbo({32, 18}, {51, 102, 153, 255}, true)), 0.5f, 1e-3f);
}

TEST_F(EffectPictures, FeedbackShrunkWithoutWrapLeavesTransparentBordersAndTilesWithWrap) {
    const auto source = makeFbo({64, 36}, {200, 100, 50, 255}, true);
    // With scale 0.5, the corner at (1, 1) is transparent without wrap and opaque with it. The
    // centre is opaque in both cases.
    for (const auto& [wrap, cornerAlpha] : {std::pair{0, 0.0f}, std::pair{1, 1.0f}}) {
        EffectHarness harness("feedback", 4,
                              {{"ratio", {1.0f}},
                               {"fbGain", {1.0f}},
                               {"inputGain", {1.0f}},
                               {"wrap", {wrap}},
                               {"wrapGain", {1.0f}},
                               {"scale", {0.5f, 0.5f}},
                               {"sidechainEnabled", {1}}});
        const auto output = rendered(harness, source);
        EXPECT_NEAR(at(output, 1, 1).a, cornerAlpha, 1e-3f) << wrap;
        EXPECT_NEAR(at(output, 32, 18).a, 1.0f, 1e-3f) << wrap;
    }
}

TEST_F(EffectPictures, BendGainsDryAndWetAndDarkensTowardsTheCentre) {
    const auto source = gradient();
    const auto input = readFloatPixels(source);
    EffectHarness gains("bend", 1,
                        {{"amount", {0.0f}}, {"bright", {1.0f}}, {"dry", {0.5f}}, {"wet", {0.25f}}});
    const auto scaled = rendered(gains, source);
    for (const glm::ivec2 p : {glm::ivec2(3, 3), glm::ivec2(32, 18), glm::ivec2(60, 30)}) {
        const glm::vec4 in = at(input, p.x, p.y);
        expectNear(at(scaled, p.x, p.y), glm::vec4(glm::vec3(in) * 0.75f, in.a), 2e-3f, "gains");
    }

    EffectHarness dark("bend", 1,
                       {{"amount", {0.0f}},
                        {"bright", {0.0f}},
                        {"dry", {0.5f}},
                        {"wet", {0.25f}},
                        {"centerPos", {0.5f, 0.5f, 0.0f}},
                        {"size", {0.3f}}});
    // At the centre only the dry 0.5 remains, while a pixel outside the size 0.3 region still gets
    // 0.75.
    const auto darkened = rendered(dark, source);
    const glm::vec4 centre = at(input, 32, 18);
    expectNear(at(darkened, 32, 18), glm::vec4(glm::vec3(centre) * 0.5f, centre.a), 2e-3f, "centre");
    const glm::vec4 outside = at(input, 2, 2);
    expectNear(at(darkened, 2, 2), glm::vec4(glm::vec3(outside) * 0.75f, outside.a), 2e-3f, "outside");
}

TEST_F(EffectPictures, BendWithoutZoomOrEaseKeepsEveryPixelInPlace) {
    // Zoom 0 would raise to the power 1 / 0, ease 0 would take 0 to the power 0.
    const auto source = gradient();
    const auto input = readFloatPixels(source);
    EffectHarness harness("bend", 1,
                          {{"amount", {1.0f}},
                           {"zoom", {0.0f}},
                           {"ease", {0.0f}},
                           {"dry", {0.0f}},
                           {"wet", {1.0f}},
                           {"bright", {1.0f}},
                           {"centerPos", {0.5f, 0.5f, 0.0f}},
                           {"size", {0.4f}},
                           {"shape", {0.0f}}});
    const auto output = rendered(harness, source);
    // Green changes with the row, so any vertical move of a pixel would show.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i].g, input[i].g, 2e-3f) << i;
}

TEST_F(EffectPictures, BlurSharpensEdgesAndLeavesFlatAreas) {
    const auto source = picture(
        {64, 36}, [](int x, int) { return x < 32 ? Rgba8(64, 64, 64, 255) : Rgba8(192, 192, 192, 255); });
    EffectHarness harness("blur", 4,
                          {{"mode", {3}},
                           {"size", {0.05f}},
                           {"blurGain", {1.0f}},
                           {"dryWet", {0.5f}},
                           {"passes", {2}},
                           {"hiRes", {1}}});
    const auto output = rendered(harness, source);
    // Next to the edge, the output overshoots beyond both original levels: below 64 / 255 ≈ 0.251
    // on the left and above 192 / 255 ≈ 0.753 on the right.
    EXPECT_LT(at(output, 31, 18).r, 0.24f);
    EXPECT_GT(at(output, 32, 18).r, 0.77f);
    // Far from the edge, both flat areas keep their level within 2e-3.
    EXPECT_NEAR(at(output, 5, 18).r, 64.0f / 255.0f, 2e-3f);
    EXPECT_NEAR(at(output, 58, 18).r, 192.0f / 255.0f, 2e-3f);
}

} // namespace
