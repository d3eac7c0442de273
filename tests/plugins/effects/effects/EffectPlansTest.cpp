/*
 * Checks the render plans of the blur, displacement, feedback and bend effects on a recording
 * renderer, comparing recorded events (draws, blits, blends, uniforms, texture bindings, buffer
 * creation and clears) rather than pixels. Each test builds a RenderedEffect from a device class,
 * a version and settings, and reads its events straight after construction. frame() renders again,
 * and clearEvents() comes first whenever only the new frame should count. copiedOnly() tells
 * whether a frame only copied the source, and RecordingRenderer::idOf turns the source or target
 * into the id that events carry.
 */
#include "plugins/effects/distortion/Displacement.h"
#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/RenderedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

namespace {

using effects_testing::EffectHarness;
using effects_testing::makeRecordedFbo;
using effects_testing::ParamSetting;
using effects_testing::RecordingRenderer;
using Rendered = effects_testing::RenderedEffect;
using effects_testing::RenderEvent;
using Kind = RenderEvent::Kind;

// Each case adds settings after a wide, full-gain, fully wet blur and says whether the frame must
// be a plain copy. Modes 0 and 7 copy even at full gain, so only modes 1 to 3 draw. dryWet 0 or
// zero blur gain makes those copy again. A zero size copies in mode 2 but still draws in mode 1
// with lumThresh 0.1. Feedback copies at ratio 0 only with inputGain 1.
TEST(EffectPlans, NeutralSettingsCopyTheSourceAndOthersDraw) {
    struct Case {
        const char* deviceClass;
        int version;
        std::vector<ParamSetting> settings;
        bool copies;
    };
    // The base case is size 0.2 on both axes, full gain and fully wet, so a case that copies does
    // so because of what it adds.
    const std::vector<ParamSetting> wideBlur{
        {"size", {0.2f, 0.2f}}, {"blurGain", {1.0f}}, {"dryWet", {1.0f}}};
    // The cases rely on the later entry for a name winning: mode 2 draws with the base dryWet 1
    // but copies once dryWet 0 is appended.
    auto with = [&](std::vector<ParamSetting> extra) {
        auto settings = wideBlur;
        settings.insert(settings.end(), extra.begin(), extra.end());
        return settings;
    };
    // Cases 8 and 9 differ only in linkSize. With the first size value at 0, the linked size
    // copies, while the unlinked one still draws with the second value at 0.3.
    const Case cases[] = {
        {"blur", 4, with({{"mode", {1}}, {"dryWet", {0.0f}}}), true},
        {"blur", 4, with({{"mode", {2}}, {"dryWet", {0.0f}}}), true},
        {"blur", 3, with({{"mode", {3}}, {"dryWet", {0.0f}}}), true},
        {"blur", 4, with({{"mode", {0}}}), true},
        {"blur", 4, with({{"mode", {7}}}), true},
        {"blur", 4, with({{"mode", {3}}, {"blurGain", {0.0f}}}), true},
        {"blur", 4, with({{"mode", {3}}}), false},
        {"blur", 4, with({{"mode", {1}}, {"blurGain", {0.0f}}, {"inputGain", {1.0f}}}), true},
        {"blur", 4, with({{"mode", {1}}, {"size", {0.0f, 0.3f}}, {"linkSize", {1}}}), true},
        {"blur", 4, with({{"mode", {1}}, {"size", {0.0f, 0.3f}}, {"linkSize", {0}}}), false},
        {"blur", 4, with({{"mode", {1}}, {"size", {0.0f}}, {"lumThresh", {0.1f}}}), false},
        {"blur", 4, with({{"mode", {2}}, {"size", {0.0f}}}), true},
        {"blur", 4, with({{"mode", {2}}}), false},
        {"displacement", 3, {{"displacementPolar", {0.0f, 45.0f}}, {"shift", {1.0f}}}, true},
        {"displacement", 3, {{"displacementPolar", {0.1f, 45.0f}}}, false},
        {"feedback", 4, {{"ratio", {0.0f}}, {"inputGain", {1.0f}}}, true},
        {"feedback", 4, {{"ratio", {0.0f}}, {"inputGain", {0.5f}}}, false},
    };
    // The pointer difference &c - cases is the case's index, printed so that a failure names its
    // row.
    for (const auto& c : cases) {
        Rendered rendered(c.deviceClass, c.version, c.settings);
        EXPECT_EQ(rendered.copiedOnly(), c.copies)
            << c.deviceClass << " " << c.version << " case " << (&c - cases);
    }
}

// The fourth constructor argument names a fragment shader whose build fails, and the effect must
// then copy the source.
TEST(EffectPlans, AShaderThatFailsToBuildCopiesTheSource) {
    struct Case {
        const char* deviceClass;
        int version;
        const char* fragment;
    };
    for (const Case c :
         {Case{"bend", 1, "bend.frag"}, Case{"feedback", 5, "feedback.frag"},
          Case{"blur", 4, "originalAndBlurred2.frag"}, Case{"blur", 2, "DeprecatedGaussian.frag"},
          Case{"displacement", 2, "DeprecatedDisplacementV2.frag"},
          Case{"feedback", 2, "DeprecatedFeedback.frag"}, Case{"crop", 1, "cropMask.frag"},
          Case{"CropMap", 2, "CropMapBilinear.frag"}, Case{"transform", 4, "transform_4.frag"},
          Case{"transform", 3, "DeprecatedTransform.frag"}, Case{"mirror", 2, "DeprecatedMirror.frag"},
          Case{"ray", 1, "ray.frag"}}) {
        // One list serves every class. It makes blur draw in mode 3 and feedback at ratio 0.5, so
        // for those two the copy must come from the failed build and not from neutral settings.
        Rendered rendered(
            c.deviceClass, c.version,
            {{"mode", {3}}, {"size", {0.2f}}, {"blurGain", {1.0f}}, {"dryWet", {1.0f}}, {"ratio", {0.5f}}},
            {c.fragment});
        EXPECT_TRUE(rendered.copiedOnly()) << c.fragment << "\n" << rendered.describe();
    }
}

TEST(EffectPlans, BlurScalesItsSizeByMode) {
    // g is the scale the Gaussian widths are expected to carry: 1 / 1.843² ≈ 0.2944.
    const float g = 1.0f / (1.843f * 1.843f);
    Rendered bokeh("blur", 4,
                   {{"mode", {2}}, {"size", {0.5f, 0.25f}}, {"linkSize", {1}}, {"dryWet", {1.0f}}});
    // Only the last uBlurDir set on bokehPass.frag is compared; earlier bokeh passes of the frame
    // go unchecked.
    EXPECT_EQ(bokeh.renderer.lastUniformAs<glm::vec2>("bokehPass.frag", "uBlurDir"),
              glm::vec2(2.0f * -0.5773503f, -2.0f));

    Rendered glow(
        "blur", 4,
        {{"mode", {1}}, {"size", {0.5f, 0.25f}}, {"linkSize", {1}}, {"dryWet", {1.0f}}, {"passes", {2}}});
    // These are the Gaussian pass's uniform events in the order they were set, so the first uWidth
    // belongs to the frame's first pass.
    const auto widths = glow.renderer.eventsOf(Kind::Uniform, "GaussianBlurPass.frag");
    const auto first =
        std::find_if(widths.begin(), widths.end(), [](const RenderEvent& e) { return e.name == "uWidth"; });
    ASSERT_NE(first, widths.end()) << glow.describe();
    const auto u = std::get<glm::vec2>(first->value);
    // The first pass runs diagonally: 0.7071 × 0.35 × 0.2944 ≈ 0.0729, positive in x and negative
    // in y.
    const float side = std::cos(std::numbers::pi_v<float> / 4.0f) * 0.35f * g;
    EXPECT_NEAR(u.x, side, 1e-6f);
    EXPECT_NEAR(u.y, -side, 1e-6f);
}

// round 0 gives three bokeh draws and round 1 gives eight. Either way, exactly one draw of
// originalAndBlurred2.frag follows.
TEST(EffectPlans, BlurDrawsThreeHexagonalOrEightRoundBokehPasses) {
    for (const auto& [round, count] : {std::pair{0, 3u}, std::pair{1, 8u}}) {
        Rendered rendered("blur", 4,
                          {{"mode", {2}}, {"size", {0.2f}}, {"round", {round}}, {"dryWet", {1.0f}}});
        EXPECT_EQ(rendered.renderer.eventsOf(Kind::Draw, "bokehPass.frag").size(), count);
        EXPECT_EQ(rendered.renderer.eventsOf(Kind::Draw, "originalAndBlurred2.frag").size(), 1u);
    }
}

// A pass count of a million still draws the Gaussian pass only 32 times, plus one threshold draw.
TEST(EffectPlans, BlurPassesAreClampedToSixteenPairs) {
    Rendered rendered("blur", 4,
                      {{"mode", {1}}, {"size", {0.2f}}, {"passes", {1000000}}, {"dryWet", {1.0f}}});
    EXPECT_EQ(rendered.renderer.eventsOf(Kind::Draw, "GaussianBlurPass.frag").size(), 32u);
    EXPECT_EQ(rendered.renderer.eventsOf(Kind::Draw, "Threshold.frag").size(), 1u);
}

// The deprecated blur caps its draws at sixteen pairs but takes its width from the whole count:
// with passes 20 the width is 0.5 / 2^20 ≈ 4.77e-7. Its first draw is 21 x 12, and a single blend
// at full opacity follows.
TEST(EffectPlans, DeprecatedBlurRunsAtMostSixteenPairsWithTheWholeCountsWidths) {
    Rendered rendered("blur", 2, {{"passes", {20}}, {"horiwidth", {100.0f}}, {"hiq", {0}}});
    const auto draws = rendered.renderer.eventsOf(Kind::Draw, "DeprecatedGaussian.frag");
    ASSERT_EQ(draws.size(), 32u);
    EXPECT_EQ(draws[0].size, glm::ivec2(21, 12));
    const auto first = rendered.renderer.eventsOf(Kind::Uniform, "DeprecatedGaussian.frag");
    const auto width =
        std::find_if(first.begin(), first.end(), [](const RenderEvent& e) { return e.name == "width"; });
    EXPECT_EQ(std::get<glm::vec2>(width->value), glm::vec2(0.5f / std::pow(2.0f, 20.0f), 0.0f));
    const auto blends = rendered.renderer.eventsOf(Kind::Blend);
    ASSERT_EQ(blends.size(), 1u);
    EXPECT_EQ(blends[0].opacity, 1.0f);
}

// With passes 0 nothing is drawn. The source is blitted into another buffer, which takes the first
// blend, and the second blend lands on the source at the originalgain opacity of 0.5.
TEST(EffectPlans, DeprecatedBlurWithoutPassesComposesTheUnblurredSource) {
    Rendered rendered("blur", 2, {{"passes", {0}}, {"originalgain", {0.5f}}});
    EXPECT_TRUE(rendered.renderer.eventsOf(Kind::Draw).empty());
    const auto blits = rendered.renderer.eventsOf(Kind::Blit);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].otherFbo, RecordingRenderer::idOf(rendered.source));
    const auto blends = rendered.renderer.eventsOf(Kind::Blend);
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0].fbo, blits[0].fbo);
    EXPECT_EQ(blends[1].fbo, RecordingRenderer::idOf(rendered.source));
    EXPECT_EQ(blends[1].opacity, 0.5f);
}

// Contour 0 binds the source itself as tex1 and draws no blur. Contour 2 blurs the map in four
// Gaussian draws and binds another buffer.
TEST(EffectPlans, DisplacementBlursTheMapOnlyForAContour) {
    for (const auto& [contour, blurDraws] : {std::pair{0.0f, 0u}, std::pair{2.0f, 4u}}) {
        Rendered rendered("displacement", 3, {{"displacementPolar", {0.1f, 0.0f}}, {"contour", {contour}}});
        EXPECT_EQ(rendered.renderer.eventsOf(Kind::Draw, "GaussianBlurPass.frag").size(), blurDraws);
        const auto maps = rendered.renderer.eventsOf(Kind::Texture, "displacement.frag");
        const auto map =
            std::find_if(maps.begin(), maps.end(), [](const RenderEvent& e) { return e.name == "tex1"; });
        ASSERT_NE(map, maps.end());
        EXPECT_EQ(map->fbo == RecordingRenderer::idOf(rendered.source), contour == 0.0f);
        // No sidechain track: the map input names no tap.
        EXPECT_FALSE(rendered.harness->effect().getSidechains().at("displacementMap"_sym).namesSource());
    }
    // The contour's first blur pass is diagonal too: 0.7071 × 0.2 × 0.2944 ≈ 0.0416 in x.
    Rendered contoured("displacement", 3, {{"displacementPolar", {0.1f, 0.0f}}, {"contour", {2.0f}}});
    const auto widths = contoured.renderer.eventsOf(Kind::Uniform, "GaussianBlurPass.frag");
    const auto first =
        std::find_if(widths.begin(), widths.end(), [](const RenderEvent& e) { return e.name == "uWidth"; });
    const float g = 1.0f / (1.843f * 1.843f);
    EXPECT_NEAR(std::get<glm::vec2>(first->value).x, std::cos(std::numbers::pi_v<float> / 4.0f) * 0.2f * g,
                1e-6f);
}

// amountx 50 and offsetx 50 both arrive as 0.5, while the unset y values arrive as 0 and 0.5. The
// map takes track 4 from sidechains, although displacementMap is set to 6.
TEST(EffectPlans, DeprecatedDisplacementV2ScalesAndTakesTheFirstSidechain) {
    Rendered rendered(
        "displacement", 2,
        {{"amountx", {50.0f}}, {"offsetx", {50.0f}}, {"sidechains", {4}}, {"displacementMap", {6}}});
    EXPECT_EQ(rendered.renderer.lastUniformAs<glm::vec2>("DeprecatedDisplacementV2.frag", "amount"),
              glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(rendered.renderer.lastUniformAs<glm::vec2>("DeprecatedDisplacementV2.frag", "offset"),
              glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(rendered.harness->effect().getSidechains().at("displacementMap"_sym).getTrackId(), 4u);
}

// Version 3 reshapes ratio 0.5 into 0.0857864, while version 4 passes it through unchanged.
TEST(EffectPlans, FeedbackRatioByVersion) {
    Rendered v3("feedback", 3, {{"ratio", {0.5f}}});
    EXPECT_NEAR(v3.renderer.lastUniformAs<float>("feedback.frag", "uRatio"), 0.0857864f, 1e-6f);
    Rendered v4("feedback", 4, {{"ratio", {0.5f}}});
    EXPECT_EQ(v4.renderer.lastUniformAs<float>("feedback.frag", "uRatio"), 0.5f);
}

// Version 5 takes offset (1, 2) and anchor (3, 4) pairwise from transformData and ignores the
// scale and rotation parameters. Version 4 still sends scale 0.5.
TEST(EffectPlans, FeedbackVersionFiveTakesTheTransformFromOneParameter) {
    Rendered v5(
        "feedback", 5,
        {{"ratio", {0.5f}}, {"scale", {0.5f, 0.5f}}, {"rotation", {30.0f}}, {"transformData", {1, 2, 3, 4}}});
    const auto& r = v5.renderer;
    EXPECT_EQ(r.lastUniformAs<glm::vec2>("feedback.frag", "uOffsetPolar"), glm::vec2(1, 2));
    EXPECT_EQ(r.lastUniformAs<glm::vec2>("feedback.frag", "uAnchor"), glm::vec2(3, 4));
    EXPECT_EQ(r.lastUniformAs<glm::vec2>("feedback.frag", "uScale"), glm::vec2(1, 1));
    EXPECT_EQ(r.lastUniformAs<bool>("feedback.frag", "uLinkScale"), false);
    EXPECT_EQ(r.lastUniformAs<float>("feedback.frag", "uRotation"), 0.0f);

    Rendered v4("feedback", 4, {{"ratio", {0.5f}}, {"scale", {0.5f, 0.5f}}, {"transformData", {1, 2, 3, 4}}});
    EXPECT_EQ(v4.renderer.lastUniformAs<glm::vec2>("feedback.frag", "uScale"), glm::vec2(0.5f, 0.5f));
}

// At ratio 0.5, version 4 makes one 64 x 36 float image beside the 10 x 10 placeholders and clears
// it.
TEST(EffectPlans, FeedbackRecordsItsOutputUnlessTheSidechainIsOn) {
    Rendered rendered("feedback", 4, {{"ratio", {0.5f}}});
    // Besides the shared placeholder buffers (10 x 10), one float image, cleared when made.
    std::vector<RenderEvent> made;
    for (const auto& fbo : rendered.renderer.eventsOf(Kind::CreateFbo)) {
        if (fbo.size != glm::ivec2(10, 10))
            made.push_back(fbo);
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].float32);
    EXPECT_EQ(made[0].size, glm::ivec2(64, 36));
    const int image = made[0].fbo;
    const auto clears = rendered.renderer.eventsOf(Kind::Clear);
    EXPECT_TRUE(
        std::any_of(clears.begin(), clears.end(), [&](const RenderEvent& e) { return e.fbo == image; }));
    const int target = RecordingRenderer::idOf(rendered.target);
    // True when this frame blitted the target into that image; otherFbo is the buffer copied from,
    // and fbo is the one copied into.
    auto recorded = [&] {
        for (const auto& blit : rendered.renderer.eventsOf(Kind::Blit)) {
            if (blit.otherFbo == target && blit.fbo == image)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(recorded());

    // The neutral setting copies and still records; an enabled sidechain records nothing.
    for (const auto& [enabled, records] : {std::pair{0, true}, std::pair{1, false}}) {
        // Every pass sets ratio 0, and the last pass leaves sidechainEnabled at 1, which the check
        // after the loop relies on.
        rendered.harness->set("ratio", {0.0f});
        rendered.harness->set("sidechainEnabled", {enabled});
        rendered.renderer.clearEvents();
        rendered.frame();
        EXPECT_EQ(recorded(), records) << enabled;
    }
    // Back at ratio 0.5 with the sidechain still on, nothing is recorded and feedback.frag's last
    // input is the source.
    rendered.harness->set("ratio", {0.5f});
    rendered.renderer.clearEvents();
    rendered.frame();
    EXPECT_FALSE(recorded());
    const auto inputs = rendered.renderer.eventsOf(Kind::Texture, "feedback.frag");
    EXPECT_EQ(inputs.back().fbo, RecordingRenderer::idOf(rendered.source));
}

// Version 2 eases its amount rather than scaling it: 0 and 100 give 0 and 1, but 50 already gives
// 0.96875.
TEST(EffectPlans, DeprecatedFeedbackEasesItsAmount) {
    for (const auto& [amount, eased] :
         {std::pair{100.0f, 1.0f}, std::pair{0.0f, 0.0f}, std::pair{50.0f, 0.96875f}}) {
        Rendered rendered("feedback", 2, {{"amount", {amount}}});
        EXPECT_FLOAT_EQ(rendered.renderer.lastUniformAs<float>("DeprecatedFeedback.frag", "amount"), eased);
    }
}

// With only amount set, version 1 still sends its size, shape, dry and wet defaults (0.1, 4, 1, 1)
// and the 64 x 36 texture size.
TEST(EffectPlans, BendKeepsItsDefaultsUntilReported) {
    Rendered rendered("bend", 1, {{"amount", {0.5f}}});
    const auto& r = rendered.renderer;
    EXPECT_EQ(r.lastUniformAs<float>("bend.frag", "size"), 0.1f);
    EXPECT_EQ(r.lastUniformAs<float>("bend.frag", "shape"), 4.0f);
    EXPECT_EQ(r.lastUniformAs<float>("bend.frag", "dry"), 1.0f);
    EXPECT_EQ(r.lastUniformAs<float>("bend.frag", "wet"), 1.0f);
    EXPECT_EQ(r.lastUniformAs<float>("bend.frag", "amount"), 0.5f);
    EXPECT_EQ(r.lastUniformAs<glm::ivec2>("bend.frag", "texdim"), glm::ivec2(64, 36));
}

// The parameter handle is taken before the harness and its effect are destroyed, and events are
// cleared after that. setValues must then record nothing; every parameter gets two values,
// including one-value ones like ratio.
TEST(EffectPlans, ADestroyedEffectHearsNoMoreMessages) {
    for (const auto& [deviceClass, version, name] :
         {std::tuple{"blur", 4, "blurGain"}, std::tuple{"displacement", 3, "displacementPolar"},
          std::tuple{"feedback", 5, "transformData"}, std::tuple{"feedback", 3, "ratio"}}) {
        Rendered rendered(deviceClass, version);
        const auto parameter = rendered.harness->param(name);
        rendered.harness.reset();
        rendered.renderer.clearEvents();
        parameter->setValues({0.5f, 0.5f}, quenlark::foundation::live::TransportState());
        EXPECT_TRUE(rendered.renderer.events().empty()) << deviceClass << " " << name;
    }
}

TEST(EffectPlans, DisplacementVersionThreeIsNeverTheOldestClass) {
    RecordingRenderer renderer;
    EffectHarness harness("displacement", 3);
    // dynamic_cast yields null unless version 3 is built as the Displacement class.
    EXPECT_NE(dynamic_cast<Displacement*>(&harness.effect()), nullptr);
}

} // namespace
