/*
 * Checks which render plan each colour effect and keyer takes for a given device class, version
 * and set of settings. A recording renderer logs draws, texture binds and uniform writes, and
 * RenderedEffect's results are read straight after it is constructed. The tests ask four things:
 * whether a frame only copied the source, which fragment shader drew into the target, what value a
 * uniform was last given, and which sidechain inputs the effect reports. neutralMixer and
 * neutralUtility supply settings that leave the picture as it is, so each case differs only by the
 * settings it appends.
 */
#include "plugins/effects/keying/DeprecatedKeyer.h"
#include "plugins/effects/keying/Keyer.h"
#include "tests/plugins/effects/support/RenderedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using effects_testing::makeRecordedFbo;
using effects_testing::ParamSetting;
using effects_testing::RecordingRenderer;
using effects_testing::RenderEvent;
using Rendered = effects_testing::RenderedEffect;
using Kind = RenderEvent::Kind;
using quenlark::foundation::Symbol;

// Settings of the colour mixer that change nothing, in every colour space.
std::vector<ParamSetting> neutralMixer(std::vector<ParamSetting> extra) {
    // Extra settings are appended after these. A case that repeats a name such as rgbGain or
    // dryWet therefore relies on the later entry being the one that is applied.
    std::vector<ParamSetting> settings{{"rgbMixRatio", {0.0f, 0.0f, 0.0f}},
                                       {"rgbGain", {1.0f, 1.0f, 1.0f}},
                                       {"rgbCurve", {0.0f, 0.0f, 0.0f}},
                                       {"yuvMixRatio", {0.0f, 0.0f}},
                                       {"yuvGain", {1.0f, 1.0f}},
                                       {"yuvCurve", {0.0f, 0.0f}},
                                       {"oklabMix", {0.0f}},
                                       {"oklabGain", {1.0f}},
                                       {"oklabCurve", {0.0f}},
                                       {"dryWet", {1.0f}}};
    settings.insert(settings.end(), extra.begin(), extra.end());
    return settings;
}

// Brightness, alpha multiplier, contrast and saturation all at 1 for the colour utility, with
// extra settings appended after them.
std::vector<ParamSetting> neutralUtility(std::vector<ParamSetting> extra) {
    std::vector<ParamSetting> settings{
        {"brightness", {1.0f}}, {"alphaMult", {1.0f}}, {"contrast", {1.0f}}, {"saturation", {1.0f}}};
    settings.insert(settings.end(), extra.begin(), extra.end());
    return settings;
}

TEST(ColourEffectPlans, SettingsThatChangeNothingCopyTheSource) {
    struct Case {
        const char* deviceClass;
        int version;
        std::vector<ParamSetting> settings;
        bool withSidechain;
        // What copiedOnly() is expected to report for this case.
        bool copies;
    };
    // Used as a yuvCurve value in a version 2 case, which is expected to draw rather than copy.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These cases pair up to show what decides a copy. A dryWet of 0 makes the gain or mix
    // irrelevant, in every colour space. An oklab mix or rgb mix ratio copies with no sidechain
    // but draws once a sidechain image is supplied. A curve, a NaN curve, an unknown colour space
    // with dryWet 0, or the version 1 mixer always draw.
    const Case cases[] = {
        {"colormixer", 3, neutralMixer({}), true, true},
        {"colormixer", 3, neutralMixer({{"rgbGain", {2.0f, 1.0f, 1.0f}}, {"dryWet", {0.0f}}}), false, true},
        {"colormixer", 3, neutralMixer({{"colorSpace", {1}}, {"yuvGain", {2.0f, 1.0f}}, {"dryWet", {0.0f}}}),
         false, true},
        {"colormixer", 3, neutralMixer({{"colorSpace", {2}}, {"oklabGain", {2.0f}}, {"dryWet", {0.0f}}}),
         false, true},
        {"colormixer", 3, neutralMixer({{"colorSpace", {2}}, {"oklabMix", {0.5f}}}), false, true},
        {"colormixer", 3, neutralMixer({{"colorSpace", {2}}, {"oklabMix", {0.5f}}}), true, false},
        {"colormixer", 3, neutralMixer({{"hueShift", {0.3f}}}), false, true},
        {"colormixer", 3, neutralMixer({{"rgbMixRatio", {0.0f, 0.5f, 0.0f}}}), false, true},
        {"colormixer", 3, neutralMixer({{"rgbMixRatio", {0.0f, 0.5f, 0.0f}}}), true, false},
        {"colormixer", 3, neutralMixer({{"rgbCurve", {0.0f, 0.0f, 0.2f}}}), false, false},
        {"colormixer", 2, neutralMixer({{"colorSpace", {1}}, {"yuvCurve", {0.0f, nan}}}), false, false},
        {"colormixer", 3, neutralMixer({{"colorSpace", {3}}, {"dryWet", {0.0f}}}), false, false},
        {"colormixer", 1, {{"dryWet", {0.0f}}}, false, false},
        {"colorUtility", 2, neutralUtility({}), false, true},
        {"colorUtility", 1, neutralUtility({{"useYuv", {1}}, {"midPoint", {0.3f}}}), false, true},
        {"colorUtility", 2, neutralUtility({{"invertBright", {1}}}), false, false},
        {"colorUtility", 2, neutralUtility({{"alphaConsolidate", {0.5f}}}), false, false},
        {"colorUtility", 2, neutralUtility({{"hue", {0.1f}}}), false, false},
        {"colorUtility", 1, neutralUtility({{"alphaMult", {0.5f}}}), false, false},
        {"Colorize", 1, {{"dryWet", {1.0f}}}, false, true},
        {"Colorize", 1, {{"dryWet", {0.0f}}, {"dryWet1", {1.0f}}}, false, true},
        {"Colorize", 1, {{"dryWet", {1.0f}}, {"dryWet3", {0.5f}}}, false, false},
        {"Gradient", 2, {{"dryWet", {0.0f}}, {"dryWet1", {1.0f}}, {"dryWet2", {1.0f}}}, false, true},
        {"Gradient", 2, {{"dryWet", {1.0f}}, {"dryWet1", {0.0f}}, {"dryWet2", {0.0f}}}, false, true},
        {"Gradient", 2, {{"dryWet", {1.0f}}, {"dryWet2", {0.4f}}}, false, false},
        // The oldest gradient has no per-colour amounts: only its overall amount counts.
        {"Gradient", 1, {{"dryWet", {1.0f}}}, false, false},
        {"Gradient", 1, {{"dryWet", {0.0f}}}, false, true},
        {"keyer", 3, {{"keyerType", {0}}}, true, true},
        {"keyer", 3, {{"keyerType", {0}}, {"colorInvert", {1}}, {"colorTolerance", {1.0f}}}, false, true},
        {"keyer", 3, {{"keyerType", {0}}, {"colorInvert", {1}}, {"colorTolerance", {0.0f}}}, false, false},
        {"keyer", 3, {{"keyerType", {0}}, {"colorTolerance", {0.2f}}}, false, false},
        {"keyer", 3, {{"keyerType", {1}}}, false, true},
        {"keyer", 3, {{"keyerType", {1}}, {"lumaInvert", {1}}, {"lumaThreshold", {1.0f}}}, false, true},
        {"keyer", 3, {{"keyerType", {1}}, {"lumaSoftness", {0.1f}}}, false, false},
        // An unknown keyer type has nothing to draw and passes the picture on.
        {"keyer", 3, {{"keyerType", {2}}, {"colorTolerance", {0.2f}}}, false, true},
        {"keyer", 2, {}, false, false},
        {"brightnessContrast", 2, {{"brightness", {1.0f}}, {"contrast", {1.0f}}}, false, false},
        {"hueSaturation", 2, {{"saturation", {1.0f}}}, false, false},
        {"colorcontrol", 1, {}, false, false},
    };
    // Each case builds its own effect and recorder, so no events carry over from one case to the
    // next.
    for (const auto& c : cases) {
        Rendered rendered(c.deviceClass, c.version, c.settings);
        if (c.withSidechain) {
            // The image is made through the recording renderer, and the events from making it are
            // cleared, so copiedOnly judges only the frame that follows.
            auto image = makeRecordedFbo(rendered.renderer, {64, 36});
            rendered.renderer.clearEvents();
            // The same image goes in as both the mixer's sidechain and the keyer's fill.
            rendered.frame({{Symbol("sidechainTex"), image}, {Symbol("fill"), image}});
        }
        // (&c - cases) is the position of this case in the array, printed to identify it.
        EXPECT_EQ(rendered.copiedOnly(), c.copies)
            << c.deviceClass << " " << c.version << " case " << (&c - cases) << "\n"
            << rendered.describe();
    }
}

TEST(ColourEffectPlans, EachClassAndSettingDrawsWithItsShader) {
    struct Case {
        const char* deviceClass;
        int version;
        std::vector<ParamSetting> settings;
        const char* fragment;
    };
    // One non-neutral value for each effect family, so every class below draws instead of copying.
    // Entries from `with` are appended after these.
    const std::vector<ParamSetting> drawing{
        {"dryWet", {1.0f}},         {"rgbGain", {2.0f}},       {"yuvGain", {2.0f}}, {"oklabGain", {2.0f}},
        {"colorTolerance", {0.3f}}, {"lumaThreshold", {0.3f}}, {"dryWet1", {1.0f}}};
    auto with = [&](std::vector<ParamSetting> extra) {
        auto settings = drawing;
        settings.insert(settings.end(), extra.begin(), extra.end());
        return settings;
    };
    // Out-of-range selectors fall back: colorSpace 9 draws with the rgb mixer, and colorUsing 7
    // with the oklab keyer.
    const Case cases[] = {
        {"colormixer", 3, with({{"colorSpace", {0}}}), "rgbMixer.frag"},
        {"colormixer", 3, with({{"colorSpace", {1}}}), "yuvMixer.frag"},
        {"colormixer", 3, with({{"colorSpace", {2}}}), "oklabMixer.frag"},
        {"colormixer", 3, with({{"colorSpace", {9}}}), "rgbMixer.frag"},
        {"colormixer", 2, with({{"colorSpace", {0}}}), "DeprecatedRgbMixer2.frag"},
        {"colormixer", 2, with({{"colorSpace", {1}}}), "DeprecatedYuvMixer2.frag"},
        {"colormixer", 2, with({{"colorSpace", {2}}}), "DeprecatedOklabMixer2.frag"},
        {"colormixer", 1, with({{"colorSpace", {3}}}), "DeprecatedRgbMixer.frag"},
        {"colormixer", 1, with({{"colorSpace", {1}}}), "DeprecatedYuvMixer.frag"},
        {"colormixer", 1, with({{"colorSpace", {2}}}), "DeprecatedOklabMixer.frag"},
        {"colorUtility", 1, with({}), "colorUtility_version1.frag"},
        {"colorUtility", 2, with({}), "colorUtility.frag"},
        {"Gradient", 1, with({}), "DeprecatedGradient.frag"},
        {"Gradient", 2, with({}), "Gradient_2.frag"},
        {"keyer", 3, with({{"keyerType", {0}}, {"colorUsing", {0}}}), "chromaKeyer.frag"},
        {"keyer", 3, with({{"keyerType", {0}}, {"colorUsing", {1}}}), "oklabKeyer.frag"},
        {"keyer", 3, with({{"keyerType", {0}}, {"colorUsing", {7}}}), "oklabKeyer.frag"},
        {"keyer", 3, with({{"keyerType", {0}}, {"colorUsing", {2}}}), "yuvKeyer.frag"},
        {"keyer", 3, with({{"keyerType", {1}}, {"colorUsing", {2}}}), "keyer.frag"},
        {"keyer", 2, with({{"keyerType", {0}}, {"colorUsing", {1}}}), "DeprecatedKeyer.frag"},
        {"keyer", 2, with({{"keyerType", {1}}, {"colorUsing", {0}}}), "DeprecatedRgbKeyer.frag"},
        {"keyer", 2, with({{"keyerType", {1}}, {"colorUsing", {1}}}), "DeprecatedHueKeyer.frag"},
        {"keyer", 2, with({{"keyerType", {1}}, {"colorUsing", {2}}}), "DeprecatedChromaKeyer.frag"},
    };
    for (const auto& c : cases) {
        Rendered rendered(c.deviceClass, c.version, c.settings);
        const auto draws = rendered.renderer.eventsOf(Kind::Draw);
        // Asserted so that draws[0] is only read when exactly one draw was recorded.
        ASSERT_EQ(draws.size(), 1u) << c.fragment << "\n" << rendered.describe();
        EXPECT_EQ(draws[0].pass, c.fragment);
        // The single draw must go to the harness's target frame buffer, not to an intermediate
        // one.
        EXPECT_EQ(draws[0].fbo, RecordingRenderer::idOf(rendered.target));
    }
}

TEST(ColourEffectPlans, AShaderThatFailsToBuildCopiesTheSource) {
    struct Case {
        const char* deviceClass;
        int version;
        const char* fragment;
    };
    // Each case passes the fragment shader it would otherwise draw with as the extra constructor
    // argument. With that argument, the frame is expected to be a copy of the source.
    for (const Case c :
         {Case{"colorcontrol", 1, "colorcontrol.frag"},
          Case{"brightnessContrast", 2, "brightnessContrast.frag"},
          Case{"hueSaturation", 2, "hueSaturation.frag"}, Case{"colorUtility", 2, "colorUtility.frag"},
          Case{"Colorize", 1, "colorize.frag"}, Case{"Gradient", 2, "Gradient_2.frag"},
          Case{"colormixer", 3, "rgbMixer.frag"}, Case{"colormixer", 1, "DeprecatedRgbMixer.frag"},
          Case{"keyer", 2, "DeprecatedKeyer.frag"}, Case{"keyer", 3, "chromaKeyer.frag"}}) {
        // One shared set of settings that is non-neutral for every class listed, so without the
        // extra argument each class would draw.
        Rendered rendered(c.deviceClass, c.version,
                          {{"dryWet", {1.0f}},
                           {"dryWet1", {1.0f}},
                           {"hue", {0.2f}},
                           {"rgbGain", {2.0f}},
                           {"keyerType", {0}},
                           {"colorTolerance", {0.2f}}},
                          {c.fragment});
        EXPECT_TRUE(rendered.copiedOnly()) << c.fragment << "\n" << rendered.describe();
    }
}

TEST(ColourEffectPlans, ColourMixerSidechainAndAlphaMix) {
    // Track id 0 names no source, yet the shader is told to use the sidechain: the source
    // stands in for it.
    Rendered byZero("colormixer", 3, neutralMixer({{"rgbGain", {2.0f}}, {"sidechainTex", {0}}}));
    // A track id of 0 still switches the shader's sidechain flag on, while the reported sidechain
    // key names no source.
    EXPECT_TRUE(byZero.renderer.lastUniformAs<bool>("rgbMixer.frag", "uUseSidechain"));
    EXPECT_FALSE(byZero.harness->effect().getSidechains().at(Symbol("sidechainTex")).namesSource());
    // Every texture bound for the rgb mixer pass is the source frame buffer, including the one for
    // the sidechain.
    const auto bound = byZero.renderer.eventsOf(Kind::Texture, "rgbMixer.frag");
    ASSERT_FALSE(bound.empty());
    for (const auto& texture : bound)
        EXPECT_EQ(texture.fbo, RecordingRenderer::idOf(byZero.source)) << texture.name;

    Rendered noValue("colormixer", 3, neutralMixer({{"rgbGain", {2.0f}}}));
    EXPECT_FALSE(noValue.renderer.lastUniformAs<bool>("rgbMixer.frag", "uUseSidechain"));

    // The setting carries a track id and a symbol; only the track id, 5, is checked here.
    Rendered byTrack("colormixer", 3, neutralMixer({{"sidechainTex", {5, Symbol("Pre FX")}}}));
    const auto key = byTrack.harness->effect().getSidechains().at(Symbol("sidechainTex"));
    EXPECT_EQ(key.getTrackId(), 5u);

    // Version 2 shaders have no alpha mix, and none is bound.
    for (int version : {2, 3}) {
        Rendered rendered("colormixer", version, neutralMixer({{"alphaMix", {1}}}));
        bool alphaMixWritten = false;
        for (const auto& e : rendered.renderer.eventsOf(Kind::Uniform))
            alphaMixWritten |= e.name == "uAlphaMix";
        EXPECT_EQ(alphaMixWritten, version == 3);
    }
}

// Hue 0, saturation 1 and lightness 0.5 give pure red for colorA, and saturation 0 with lightness
// 0.3 gives grey 0.3 for colorB. colorC has no settings here and is expected at white.
TEST(ColourEffectPlans, ColourControlWritesItsUniformsEveryFrame) {
    Rendered rendered("colorcontrol", 1,
                      {{"aH", {0.0f}},
                       {"aS", {1.0f}},
                       {"aL", {0.5f}},
                       {"bH", {0.7f}},
                       {"bS", {0.0f}},
                       {"bL", {0.3f}},
                       {"rMult", {-1.0f}},
                       {"gMult", {0.5f}},
                       {"linkMult", {1}},
                       {"rPow", {0.5f}},
                       {"gPow", {2.0f}},
                       {"linkPow", {0.9f}},
                       {"colorizeA", {1}}});
    const auto& r = rendered.renderer;
    // Compared component by component with a tolerance, because the value comes out of an HSL
    // conversion in floating point.
    const auto low = r.lastUniformAs<glm::vec3>("colorcontrol.frag", "colorA");
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(low[i], i == 0 ? 1.0f : 0.0f, 1e-6f);
    EXPECT_EQ(r.lastUniformAs<glm::vec3>("colorcontrol.frag", "colorB"), glm::vec3(0.3f));
    EXPECT_EQ(r.lastUniformAs<glm::vec3>("colorcontrol.frag", "colorC"), glm::vec3(1.0f));
    // With linkMult set, all three channels take the red multiplier of −1, and the green 0.5 is
    // not used.
    EXPECT_EQ(r.lastUniformAs<glm::vec3>("colorcontrol.frag", "mult"), glm::vec3(-1.0f));
    // The powers are expected as red 0.5, green 2 and blue 0, even though linkPow is set to 0.9.
    EXPECT_EQ(r.lastUniformAs<glm::vec3>("colorcontrol.frag", "pw"), glm::vec3(0.5f, 2.0f, 0.0f));
    EXPECT_EQ(r.lastUniformAs<int>("colorcontrol.frag", "colorizeA"), 1);
    // separation is not set, and the uniform is expected at 1.
    EXPECT_EQ(r.lastUniformAs<float>("colorcontrol.frag", "separation"), 1.0f);
}

TEST(ColourEffectPlans, OnlyTheNamedParametersReachTheTwoUniformEffects) {
    // hue is not one of this effect's two uniforms, so no uniform write of that name may appear at
    // all.
    Rendered rendered("brightnessContrast", 2, {{"brightness", {0.4f}}, {"hue", {0.5f}}});
    EXPECT_EQ(rendered.renderer.lastUniformAs<float>("brightnessContrast.frag", "brightness"), 0.4f);
    for (const auto& e : rendered.renderer.eventsOf(Kind::Uniform))
        EXPECT_NE(e.name, "hue");
}

TEST(ColourEffectPlans, GradientTurnsDegreesIntoRadians) {
    // A rotation of 0 is expected as −π/2 and an angle of 90 degrees as π/2. vuTexDim0 carries the
    // 64×36 size of the harness frames.
    Rendered v2("Gradient", 2,
                {{"dryWet", {1.0f}}, {"dryWet1", {1.0f}}, {"rotation", {0.0f}}, {"angle", {90.0f}}});
    EXPECT_FLOAT_EQ(v2.renderer.lastUniformAs<float>("Gradient_2.frag", "uRotation"),
                    -std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(v2.renderer.lastUniformAs<float>("Gradient_2.frag", "uAngle"),
                    std::numbers::pi_v<float> / 2);
    EXPECT_EQ(v2.renderer.lastUniformAs<glm::ivec2>("Gradient_2.frag", "vuTexDim0"), glm::ivec2(64, 36));
    // The oldest gradient writes −π for the same 90 degrees.
    Rendered v1("Gradient", 1, {{"dryWet", {1.0f}}, {"angle", {90.0f}}});
    EXPECT_FLOAT_EQ(v1.renderer.lastUniformAs<float>("DeprecatedGradient.frag", "uAngle"),
                    -std::numbers::pi_v<float>);
}

TEST(ColourEffectPlans, KeyerInputsAndMatteBlur) {
    // The sidechains pair {0, 4} leaves no background input reported and takes the fill from track
    // 4.
    Rendered fillOnly("keyer", 3, {{"keyerType", {0}}, {"colorTolerance", {0.3f}}, {"sidechains", {0, 4}}});
    const auto& inputs = fillOnly.harness->effect().getSidechains();
    EXPECT_EQ(inputs.count(Symbol("background")), 0u);
    EXPECT_EQ(inputs.at(Symbol("fill")).getTrackId(), 4u);

    Rendered contour("keyer", 3, {{"keyerType", {0}}, {"colorTolerance", {0.3f}}, {"contour", {0.5f}}});
    const auto& keyer = dynamic_cast<Keyer&>(contour.harness->effect());
    // A contour of 0.5 gives a matte blur size of 0.125 on both axes.
    EXPECT_EQ(keyer.matteBlur().getSize(), glm::vec2(0.125f));
    // The matte is blurred; the fill is the source itself.
    const auto textures = contour.renderer.eventsOf(Kind::Texture, "chromaKeyer.frag");
    // The chroma keyer binds three textures. The first is a frame buffer other than the source,
    // and the third is the source.
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_NE(textures[0].fbo, RecordingRenderer::idOf(contour.source));
    EXPECT_EQ(textures[2].fbo, RecordingRenderer::idOf(contour.source));

    // The older keyer keeps its type and colour space for values it does not know, and
    // reads its settings in percent.
    Rendered old("keyer", 2, {{"keyerType", {1}}, {"colorUsing", {2}}, {"lumaThreshold", {50.0f}}});
    // The values are set after the first frame and another frame is rendered. The getters must
    // still report type 1 and colour space 2.
    old.harness->set("keyerType", {5});
    old.harness->set("colorUsing", {3});
    old.frame();
    const auto& deprecated = dynamic_cast<DeprecatedKeyer&>(old.harness->effect());
    EXPECT_EQ(deprecated.getKeyerType(), 1);
    EXPECT_EQ(deprecated.getColourSpace(), 2);
    old.harness->set("keyerType", {0});
    old.frame();
    // A lumaThreshold of 50 reaches the shader as 0.5.
    EXPECT_FLOAT_EQ(old.renderer.lastUniformAs<float>("DeprecatedKeyer.frag", "threshold"), 0.5f);
}

} // namespace
