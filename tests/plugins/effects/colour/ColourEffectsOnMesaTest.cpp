/*
 * Renders the colour effects and keyers on a real GL context and compares the pixels read back
 * with what the code expects. Input pictures are made by drawing pixel arrays through a
 * pass-through shader into frame buffers. The palette test renders the sixteen palette colours in
 * a row, with the reversed row fed to every sidechain input. Each output pixel is compared, within
 * 2 levels per channel, with a CPU reference built in this file from colour_twins helpers. Other
 * tests check that every class and version renders without GL or log errors, keying of a green
 * screen, the gradient's two sides, and the colour swap's map texture against weights computed on
 * the CPU.
 */
#include "engine/plugins/VideoPlugin.h"
#include "plugins/effects/colour/ColorSwap.h"
#include "plugins/effects/common/EffectMath.h"
#include "render/ShaderProcessor.h"
#include "tests/plugins/effects/support/ColourFunctionTwins.h"
#include "tests/plugins/effects/support/ColourPalette.h"
#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/render/HslReference.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

namespace twins = colour_twins;
using effects_testing::colourPalette;
using effects_testing::EffectHarness;
using effects_testing::ParamSetting;
using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::LogCapture;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::makeTexture;
using quenlark::lumatrope::testing::readPixels;
using quenlark::lumatrope::testing::Rgba8;

using ColourEffectsOnMesa = GlTest;

// A frame buffer holding the pixels (bottom row first), copied exactly.
std::shared_ptr<Fbo> fboFromPixels(glm::ivec2 size, const std::vector<Rgba8>& pixels) {
    // A new frame buffer of the same size receives a pass-through draw of a texture made from the
    // pixels.
    auto fbo = makeFbo(size);
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(makeTexture(size, pixels, {false, false, 0, 0}));
    copy.draw(fbo);
    return fbo;
}

// The palette in a row, and in reverse as the other track's picture.
std::shared_ptr<Fbo> paletteRow(bool reversed) {
    // The palette gives the sixteen colours of the 16×1 row; the reversed row shows colour 15 − i
    // at column i.
    std::vector<Rgba8> pixels(colourPalette.begin(), colourPalette.end());
    if (reversed)
        std::reverse(pixels.begin(), pixels.end());
    return fboFromPixels({16, 1}, pixels);
}

// Every sidechain name these classes read gets the same image, so whichever input a class uses, it
// sees the other track's picture.
SidechainTextures everyInput(const std::shared_ptr<Fbo>& image) {
    SidechainTextures inputs;
    for (const char* name : {"sidechainTex", "fill", "sidechain1", "sidechain2", "sidechain3", "sidechain4"})
        inputs[Symbol(name)] = image;
    return inputs;
}

// Every device class and version of the colour effects and keyers, with settings that
// take each of their passes, rendered on the headless context: no GL error, and every
// uniform they write exists.
TEST_F(ColourEffectsOnMesa, EveryClassAndVersionRendersWithoutErrors) {
    struct Case {
        const char* deviceClass;
        int version;
        std::vector<ParamSetting> settings;
    };
    // Non-neutral values for the parameters these classes read, so each case takes its drawing
    // passes rather than a plain copy. Extra settings from `with` are appended after these.
    const std::vector<ParamSetting> active{{"dryWet", {0.7f}},
                                           {"dryWet1", {0.8f}},
                                           {"dryWet2", {0.6f}},
                                           {"dryWet3", {0.5f}},
                                           {"rgbGain", {1.2f, 0.8f, 1.0f}},
                                           {"yuvGain", {1.1f, 0.9f}},
                                           {"oklabGain", {0.9f}},
                                           {"oklabMix", {0.5f}},
                                           {"rgbMixRatio", {0.5f, 0.5f, 0.5f}},
                                           {"yuvMixRatio", {0.4f, 0.6f}},
                                           {"sidechainTex", {2}},
                                           {"alphaMix", {1}},
                                           {"hue", {0.2f}},
                                           {"saturation", {0.8f}},
                                           {"brightness", {0.9f}},
                                           {"contrast", {1.1f}},
                                           {"colorTolerance", {0.3f}},
                                           {"colorSoftness", {0.5f}},
                                           {"lumaThreshold", {0.4f}},
                                           {"lumaSoftness", {0.3f}},
                                           {"contour", {0.3f}},
                                           {"color1", {1.0f, 0.0f, 0.0f, 1.0f}},
                                           {"color2", {0.0f, 0.0f, 1.0f, 1.0f}},
                                           {"mapEnabled", {1, 1, 1, 1}},
                                           {"threshold1", {0.3f}},
                                           {"soft1", {0.5f}},
                                           {"softMult", {1.0f}},
                                           {"inputBlur", {0.5f}},
                                           {"mapBlur", {0.5f}},
                                           {"sidechain2", {3}},
                                           {"colorizeA", {1}},
                                           {"colorizeC", {1}},
                                           {"feather", {0.2f}}};
    auto with = [&](std::vector<ParamSetting> extra) {
        auto settings = active;
        settings.insert(settings.end(), extra.begin(), extra.end());
        return settings;
    };
    std::vector<Case> cases;
    // Three versions times three colour spaces: nine mixer cases.
    for (int version : {1, 2, 3})
        for (int space : {0, 1, 2})
            cases.push_back({"colormixer", version, with({{"colorSpace", {space}}})});
    for (int version : {1, 2})
        cases.push_back({"colorUtility", version, with({{"useYuv", {1}}})});
    cases.push_back({"Colorize", 1, with({{"useMid", {1}}, {"oklab", {1}}})});
    cases.push_back({"colorcontrol", 1, with({})});
    cases.push_back({"brightnessContrast", 2, with({})});
    cases.push_back({"hueSaturation", 2, with({})});
    cases.push_back({"Gradient", 1, with({{"angle", {30.0f}}})});
    // Type 5 is included alongside the shaped types 0, 1 and 2.
    for (int type : {0, 1, 2, 5})
        cases.push_back({"Gradient", 2, with({{"type", {type}}, {"curve", {-0.3f}}})});
    cases.push_back({"ColorSwap", 1, with({{"absolute", {1}}, {"oklab", {1}}})});
    cases.push_back({"ColorSwap", 1, with({{"colorMatch", {1}}, {"smooth1", {1}}, {"smoothMap2", {1}}})});
    for (int space : {0, 1, 2})
        cases.push_back({"keyer", 3, with({{"keyerType", {0}}, {"colorUsing", {space}}})});
    cases.push_back({"keyer", 3, with({{"keyerType", {1}}})});
    cases.push_back({"keyer", 2, with({{"keyerType", {0}}})});
    for (int space : {0, 1, 2})
        cases.push_back({"keyer", 2, with({{"keyerType", {1}}, {"colorUsing", {space}}})});

    const auto source = makeFbo({64, 36}, {200, 120, 40, 255});
    // The other track is a different solid colour with an alpha of 200, so sidechain mixing works
    // on a picture that is not opaque.
    const auto other = makeFbo({64, 36}, {20, 90, 220, 200});
    for (const auto& c : cases) {
        // Collects the log text written while this case is built and rendered.
        LogCapture log;
        EffectHarness harness(c.deviceClass, c.version, c.settings);
        ASSERT_TRUE(harness.exists()) << c.deviceClass << " " << c.version;
        auto target = makeFbo({64, 36});
        // Two frames are rendered with the same inputs before the GL error state and the log are
        // checked.
        harness.renderFrame(source, target, everyInput(other));
        harness.renderFrame(source, target, everyInput(other));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.deviceClass << " " << c.version;
        EXPECT_EQ(log.text().find("Can't find uniform"), std::string::npos)
            << c.deviceClass << " " << c.version << ":\n"
            << log.text();
        // "rror" matches both "Error" and "error" anywhere in the captured log.
        EXPECT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    }
}

// A green background with a red subject: keyed by green, the background turns transparent,
// the subject keeps its colour, and the edge between them is as soft as asked.
TEST_F(ColourEffectsOnMesa, KeyerKeysOutAGreenScreen) {
    // Green on the left, red on the right, a blend of the two across the middle columns.
    std::vector<Rgba8> pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 64; ++x) {
            // t is 0 up to column 16 and 1 from column 48 on, rising linearly between. Column 32
            // gives 0.5.
            const float t = glm::clamp((x - 16) / 32.0f, 0.0f, 1.0f);
            // At t = 0.5 the pixel is (115, 138, 10): 0.5·230, 137.5 rounded away from zero, and
            // 0.5·20.
            pixels.push_back(
                Rgba8(glm::round(glm::mix(glm::vec3(0, 255, 0), glm::vec3(230, 20, 20), t)), 255));
        }
    }
    const auto source = fboFromPixels({64, 4}, pixels);
    // Keys the picture and returns how many pixels of the bottom row are partly transparent, that
    // is with alpha strictly between 0 and 255.
    auto partlyKeyed = [&](float softness, int colorUsing) {
        EffectHarness keyer("keyer", 3,
                            {{"keyerType", {0}},
                             {"colorUsing", {colorUsing}},
                             {"colorKeyColor", {0.0f, 1.0f, 0.0f}},
                             {"colorTolerance", {0.2f}},
                             {"colorSoftness", {softness}}});
        auto target = makeFbo({64, 4});
        keyer.renderFrame(source, target);
        const auto result = readPixels(target);
        // Column 2 is pure green and must come out fully transparent.
        EXPECT_EQ(result[2].a, 0) << "the green background stays";
        EXPECT_EQ(result[62], pixels[62])
            << "the red subject changes, space " << colorUsing << " softness " << softness;
        int between = 0;
        for (int x = 0; x < 64; ++x)
            between +=
                result[static_cast<std::size_t>(x)].a > 0 && result[static_cast<std::size_t>(x)].a < 255;
        return between;
    };
    for (int colorUsing : {0, 1, 2}) {
        const int hard = partlyKeyed(0.0f, colorUsing);
        const int soft = partlyKeyed(0.5f, colorUsing);
        // A softness of 0 gives at most one partial pixel. A softness of 0.5 must widen the edge
        // by more than three pixels, in every colour space.
        EXPECT_LE(hard, 1) << colorUsing;
        EXPECT_GT(soft, hard + 3) << colorUsing;
    }
}

// One palette render: the effect, its settings and the CPU reference for each pixel.
struct PaletteCase {
    const char* deviceClass;
    int version;
    std::vector<ParamSetting> settings;
    // From the source pixel and the other track's pixel.
    std::function<glm::vec4(glm::vec4, glm::vec4)> reference;
    // Whether another track's picture is there (the keyers never get one: they show their own).
    bool otherTrack = true;
};

glm::vec3 rgb(glm::vec4 c) {
    return glm::vec3(c);
}

// Hermite smoothstep. A value of x halfway between e0 and e1 gives t = 0.5 and returns 0.5·0.5·(3
// − 1) = 0.5.
float standardSmoothstep(float e0, float e1, float x) {
    const float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Hue-shifts the input and sidechain by −shift and mixes them per channel by ratio, the sidechain
// weighted by its alpha. Gain and curve are applied, then the shift is turned back, the input
// alpha kept, and the result mixed with dryWet 0.8. With a shift of 0.1, |cos − sin| ≈ 0.895 and
// sin + cos ≈ 1.095, so maxShifted ≈ 1.095. The colour is divided by it before gain and curve and
// multiplied back afterwards.
glm::vec4 rgbMixerReference(glm::vec4 in, glm::vec4 sidechain, bool alphaMixSwitch) {
    const glm::vec3 ratio(0.5f, 0.2f, 0.8f), gain(1.2f, 0.8f, -1.0f), curve(0.3f, -0.5f, 0.0f);
    const float shift = 0.1f, dryWet = 0.8f;
    // Only the newer version has the switch; with alpha mix off a trace of weight is added.
    if (alphaMixSwitch)
        in += glm::vec4(0.000001f);
    const float maxShifted =
        std::max(std::abs(std::cos(shift) - std::sin(shift)), std::abs(std::sin(shift) + std::cos(shift)));
    const glm::vec4 inShifted = twins::hueShift(in, -shift);
    const glm::vec4 sidechainShifted = glm::clamp(twins::hueShift(sidechain, -shift), 0.0f, 1.0f);
    glm::vec3 mixed = glm::mix(rgb(inShifted), rgb(sidechainShifted) * sidechainShifted.a, ratio);
    mixed = twins::applyGainAndCurve(mixed / maxShifted, gain, curve, true) * maxShifted;
    glm::vec4 processed = twins::hueShift({mixed, 1.0f}, shift);
    processed.a = in.a;
    return twins::mixPlus(in, processed, dryWet);
}

// Mixes in Oklab by 0.6 with the consolidated sidechain and keeps the input alpha. Gain 0.8 and
// curve 0.4 go on all three channels, the result is clamped, and dryWet 0.9 mixes it back with the
// input.
glm::vec4 oklabMixerReference(glm::vec4 in, glm::vec4 sidechain) {
    glm::vec4 mixed = twins::oklabMixPlus(in, twins::consolidate(sidechain), 0.6f, false);
    mixed.a = in.a;
    mixed = glm::vec4(twins::applyGainAndCurve(rgb(mixed), glm::vec3(0.8f), glm::vec3(0.4f)), mixed.a);
    return twins::mixPlus(in, glm::clamp(mixed, 0.0f, 1.0f), 0.9f);
}

// Scale for chroma by luma: 0.7 at luma 0.5, falling to 0.2 at luma 0 or 1.
float colourRange(float y) {
    return std::min(y, 1.0f - y) + 0.2f;
}

glm::vec4 yuvMixerReference(glm::vec4 in, glm::vec4 sidechain) {
    // Both mix ratios are scaled by 0.9, the case's dryWet, rather than mixing dry and wet at the
    // end.
    const glm::vec2 ratio = glm::vec2(0.7f, 0.4f) * 0.9f, gain(1.3f, 0.7f), curve(0.4f, -0.6f);
    const glm::vec4 c2 = twins::consolidate(sidechain);
    const glm::vec4 mixedRgb = twins::mixPlus(in, c2, ratio.x, true);
    const float y = twins::luma(rgb(mixedRgb));
    glm::vec3 yuv1 = twins::rgb2yuv(rgb(in)), yuv2 = twins::rgb2yuv(rgb(c2));
    // Each colour's chroma fades in with its alpha: it is full from alpha 0.1 up and zero at alpha
    // 0.
    const glm::vec2 uv1 = glm::vec2(yuv1.y, yuv1.z) * standardSmoothstep(0.0f, 1.0f, in.a * 10.0f);
    const glm::vec2 uv2 = glm::vec2(yuv2.y, yuv2.z) * standardSmoothstep(0.0f, 1.0f, c2.a * 10.0f);
    // Each chroma is divided by the range of its own luma, mixed by ratio.y, and rescaled to the
    // range of the mixed luma y.
    const glm::vec2 uv =
        glm::mix(uv1 / colourRange(yuv1.x), uv2 / colourRange(yuv2.x), ratio.y) * colourRange(y);
    const glm::vec4 m(y, uv, in.a);

    glm::vec3 out = glm::clamp(twins::yuv2rgb(rgb(m)), 0.0f, 1.0f);
    // Rescales the colour to reach the target luma; black is skipped, since dividing by its luma
    // of 0 is impossible.
    if (const float l = twins::luma(out); l > 0.0f)
        out *= m.x / l;
    out = glm::clamp(out, 0.0f, 1.0f);
    const float extra = m.x - twins::luma(out), headroom = twins::luma(glm::vec3(1.0f) - out);
    // Luma still missing after clamping is made up by moving toward white. For example, 0.1
    // missing with 0.2 of headroom moves each channel halfway to 1.
    if (extra > 0.0f && headroom > 0.0f)
        out += (glm::vec3(1.0f) - out) * extra / headroom;
    const float y0 = twins::luma(out);
    const float shaped = twins::applyGainAndCurve(y0, gain.x, curve.x);
    const glm::vec3 yuv = twins::rgb2yuv(out);
    // After the luma gain and curve, chroma is rescaled from the range at the old luma to the
    // range at the new one.
    const glm::vec2 shapedUv = glm::vec2(yuv.y, yuv.z) / colourRange(y0) * colourRange(shaped);
    out = twins::yuv2rgb({shaped, shapedUv});
    const float l = twins::luma(out);
    // Adding 0.001 keeps s above zero for the division curved / s below.
    const float s = quenlark::lumatrope::testing::rgbToHslReference(out).y + 0.001f;
    const float curved = twins::applyGainAndCurve(s, 1.0f, curve.y);
    // The saturation curve counts in proportion to luma: not at all on black, fully on white. The
    // yuv saturation gain then goes on top.
    return {twins::brightSat(out, 1.0f, glm::mix(1.0f, curved / s, l) * gain.y), m.a};
}

// Unlike version 3, the sidechain is not consolidated, the mix is called with its flag set, and
// the mixed alpha is kept.
glm::vec4 oklabMixerVersion2Reference(glm::vec4 in, glm::vec4 sidechain) {
    glm::vec4 mixed = twins::oklabMixPlus(in, sidechain, 0.6f, true);
    mixed = glm::vec4(twins::applyGainAndCurve(rgb(mixed), glm::vec3(0.8f), glm::vec3(0.4f)), mixed.a);
    return twins::mixPlus(in, glm::clamp(mixed, 0.0f, 1.0f), 0.9f);
}

glm::vec4 yuvMixerVersion2Reference(glm::vec4 in, glm::vec4 sidechain) {
    const glm::vec2 ratio(0.7f, 0.4f), gain(1.3f, 0.7f), curve(0.4f, -0.6f);
    const float dryWet = 0.9f;
    const glm::vec3 yuv = twins::mixBrightColor(
        twins::rgb2yuv(rgb(in)), twins::rgb2yuv(rgb(sidechain) * sidechain.a), ratio.x, ratio.y);
    glm::vec3 out = glm::mix(rgb(in), glm::clamp(twins::yuv2rgb(yuv), 0.0f, 1.0f), dryWet);
    const float shaped = twins::applyGainAndCurve(yuv.x, gain.x, curve.x);
    // A black mix has a luma of 0, so its luma scale is set to 0 rather than divided by zero.
    const float k = yuv.x == 0.0f ? 0.0f : shaped / yuv.x;
    const float g = glm::clamp(twins::luma(out) * k, 0.0f, 1.0f);
    // Replaces the luma with g and keeps the chroma of out.
    out =
        twins::yuv2rgb(twins::mixBrightColor(twins::rgb2yuv(glm::vec3(g)), twins::rgb2yuv(out), 0.0f, 1.0f));
    const float t0 = 0.3333333f * (out.r + out.g + out.b);
    const float t1 = -0.4714045f * out.r + 0.2357022f * out.g + 0.2357022f * out.b;
    const float t2 = -0.4082483f * out.g + 0.4082483f * out.b;
    // s is the length of the two chroma terms times 1.1418, then divided by 1 − t0. 0.001 is added
    // on top and bottom so that neither is zero.
    float s = glm::length(glm::vec2(t1, t2)) * 1.1418f;
    s = (s + 0.001f) / (1.0f - t0 + 0.001f);
    const float curved = twins::applyGainAndCurve(s, 1.0f, curve.y * 0.5f);
    return {twins::brightSat(out, 1.0f, (curved + 0.00001f) / (s + 0.00001f) * gain.y), in.a};
}

glm::vec4 deprecatedYuvMixerReference(glm::vec4 in, glm::vec4 sidechain) {
    // Against the case's yuvMixRatios {0.6, 0.3} and yuvMult {0.9, 1.2}, the mix is given 0.3, 0.6
    // and 1.2, and 0.9 scales all three components.
    const glm::vec3 yuv =
        twins::mixBrightColor(twins::rgb2yuv(rgb(in)), twins::rgb2yuv(rgb(sidechain)), 0.3f, 0.6f, 1.2f) *
        0.9f;
    return {glm::mix(rgb(in), glm::clamp(twins::yuv2rgb(yuv), 0.0f, 1.0f), 0.8f), in.a};
}

glm::vec4 deprecatedRgbMixerReference(glm::vec4 in, glm::vec4 sidechain) {
    const float shift = -0.2f;
    // The shift is applied as −shift, that is +0.2, before mixing and turned back after. The
    // sidechain is mixed without weighting by its alpha.
    const glm::vec3 mixed = glm::mix(rgb(twins::hueShift(in, -shift)),
                                     rgb(twins::hueShift(sidechain, -shift)), glm::vec3(0.2f, 0.5f, 0.9f)) *
                            glm::vec3(1.1f, 0.7f, 1.0f);
    const glm::vec4 turned = twins::hueShift({mixed, 1.0f}, shift);
    return {glm::mix(rgb(in), glm::clamp(rgb(turned), 0.0f, 1.0f), 0.75f), in.a};
}

glm::vec4 deprecatedOklabMixerReference(glm::vec4 in, glm::vec4 sidechain) {
    // The 1.1 multiplier scales alpha as well. The dry/wet mix of 0.9 then mixes all four
    // channels.
    const glm::vec4 mixed = glm::vec4(twins::oklabMix(rgb(in), rgb(sidechain), 0.4f), in.a) * 1.1f;
    return glm::mix(in, glm::clamp(mixed, 0.0f, 1.0f), 0.9f);
}

// alphaLast selects version 1's order, where alpha is applied after the brightness step instead of
// before it. applyAlpha premultiplies by alpha and sets alpha to the 0.8 multiplier.
glm::vec4 colourUtilityReference(glm::vec4 c, bool alphaLast) {
    const float mid = 0.4f, contrast = 1.3f, brightness = 0.9f, saturation = 1.4f, hue = 0.15f;
    auto applyAlpha = [](glm::vec4 v) { return glm::vec4(rgb(v) * v.a, 0.8f); };
    if (!alphaLast)
        c = applyAlpha(c);
    // Contrast is taken around mid 0.4: a luma of 0.6 gives mix(0.4, 0.6, 1.3) = 0.66, times
    // brightness 0.9, which is 0.594.
    const float g = glm::clamp(glm::mix(mid, twins::luma(rgb(c)), contrast) * brightness, 0.0f, 1.0f);
    // Keeps the chroma and replaces the luma with g.
    c = {twins::yuv2rgb(
             twins::mixBrightColor(twins::rgb2yuv(glm::vec3(g)), twins::rgb2yuv(rgb(c)), 0.0f, 1.0f)),
         c.a};
    if (alphaLast)
        c = applyAlpha(c);
    c = glm::clamp(c, 0.0f, 1.0f);
    const glm::vec3 saturated = glm::mix(glm::vec3(twins::luma(rgb(c))), rgb(c), saturation);
    glm::vec3 yuv = twins::rgb2yuv(glm::clamp(saturated, 0.0f, 1.0f));
    // The hue setting is in turns: 0.15 rotates U and V by 54 degrees.
    const float angle = hue * 6.28318530718f;
    yuv = {yuv.x, yuv.y * std::cos(angle) - yuv.z * std::sin(angle),
           yuv.y * std::sin(angle) + yuv.z * std::cos(angle)};
    return {glm::clamp(twins::yuv2rgb(yuv), 0.0f, 1.0f), c.a};
}

// With a smoothness s of 0 this is a step at mid. Below mid it ramps from mix(begin, mid, 1 − s)
// up to mid onto 0 to 0.5, and above mid from mid to mix(end, mid, 1 − s) onto 0.5 to 1. For
// example, begin 0, mid 0.4 and s 0.5 start the ramp at 0.2, so x = 0.3 gives 0.25.
float gradientStep(float x, float begin, float mid, float end, float s) {
    auto linearStep = [](float a, float b, float v) {
        // Equal ends make the ramp a step, which avoids dividing by zero.
        return a == b ? (v < a ? 0.0f : 1.0f) : glm::clamp((v - a) / (b - a), 0.0f, 1.0f);
    };
    if (s == 0.0f)
        return x < mid ? 0.0f : 1.0f;
    if (x < mid)
        return linearStep(glm::mix(begin, mid, 1.0f - s), mid, x) * 0.5f;
    return 0.5f + linearStep(mid, glm::mix(end, mid, 1.0f - s), x) * 0.5f;
}

glm::vec4 colorizeReference(glm::vec4 src, bool useOklab) {
    const twins::OklabVariant variant{0.0000001f, false};
    const glm::vec4 colours[3] = {
        {0.9f, 0.1f, 0.2f, 1.0f}, {0.2f, 0.8f, 0.3f, 0.8f}, {0.1f, 0.2f, 0.9f, 1.0f}};
    const float amounts[3] = {0.9f, 0.7f, 1.0f};
    const float keepLuma = 0.5f, midPoint = 0.45f, midWidth = 0.6f, smoothness = 0.7f, dryWet = 0.85f;
    const float intensity = twins::luma(rgb(src)) * src.a;
    // In RGB, keepLuma 0.5 scales each target colour toward the pixel's intensity; in Oklab, luma
    // is restored at the end instead.
    const float k = useOklab ? 1.0f : glm::mix(1.0f, intensity, keepLuma);
    glm::vec4 p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = twins::mixPlus(src, {rgb(colours[i]) * k, colours[i].a}, amounts[i], useOklab, variant);
    // The intensity picks the pair of colours. The middle edge sits at 0.45 − 0.1666·0.6 ≈ 0.35
    // below midPoint and at ≈ 0.55 above it.
    glm::vec4 result = intensity < midPoint
                           ? twins::mixPlus(p[0], p[1],
                                            gradientStep(intensity, 0.0f, midPoint - 0.1666f * midWidth,
                                                         midPoint, smoothness),
                                            useOklab, variant)
                           : twins::mixPlus(p[1], p[2],
                                            gradientStep(intensity, midPoint, midPoint + 0.1666f * midWidth,
                                                         1.0f, smoothness),
                                            useOklab, variant);
    if (useOklab) {
        // In Oklab, 1 − keepLuma of the source's premultiplied luma is mixed back into the
        // result's luma.
        const glm::vec3 blended = twins::yuv2rgb(twins::mixBrightColor(
            twins::rgb2yuv(rgb(src)) * src.a, twins::rgb2yuv(rgb(result)), 1.0f - keepLuma, 1.0f));
        result = {glm::clamp(blended, 0.0f, 1.0f), result.a};
    }
    return twins::mixPlus(src, result, dryWet, useOklab, variant);
}

glm::vec4 hueSaturationReference(glm::vec4 c) {
    const float value = std::max({c.r, c.g, c.b});
    const float d = value - std::min({c.r, c.g, c.b});
    // 1e-10 keeps black and grey from dividing by zero. On grey d is 0, so saturation and the hue
    // offset are 0.
    float s = d / (value + 1e-10f);
    const float divisor = 6.0f * d + 1e-10f;
    float h = value == c.r   ? (c.g - c.b) / divisor
              : value == c.g ? 1.0f / 3.0f + (c.b - c.r) / divisor
                             : 2.0f / 3.0f + (c.r - c.g) / divisor;
    // The hue turns by 0.3 of a circle and the saturation is scaled by 0.6, then the colour is
    // rebuilt at the same value (the largest channel).
    h += 0.3f;
    s *= 0.6f;
    glm::vec3 out;
    const float offsets[3] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    for (int i = 0; i < 3; ++i) {
        const float p = std::abs(glm::fract(h + offsets[i]) * 6.0f - 3.0f);
        out[i] = value * glm::mix(1.0f, glm::clamp(p - 1.0f, 0.0f, 1.0f), s);
    }
    return {out, c.a};
}

glm::vec4 colourControlReference(glm::vec4 src) {
    const glm::vec3 mult(1.2f, -0.8f, 0.9f), pw(0.2f, -0.3f, 0.0f);
    const glm::vec3 colours[3] = {glm::vec3(hslToRgb(0.0f, 1.0f, 0.5f, 1.0f)),
                                  glm::vec3(hslToRgb(0.3f, 0.5f, 0.5f, 1.0f)),
                                  glm::vec3(hslToRgb(0.6f, 0.8f, 0.7f, 1.0f))};
    const float keepLuma = 0.6f, midPoint = 0.4f, separation = 0.5f, dryWet = 0.8f;
    glm::vec3 p = rgb(src);
    for (int i = 0; i < 3; ++i) {
        // A negative multiplier inverts the channel first. For example, 0.25 with −0.8 gives
        // 0.75·0.8 = 0.6.
        p[i] = mult[i] >= 0.0f ? p[i] * mult[i] : (1.0f - p[i]) * std::abs(mult[i]);
        // The exponent is 3 to the power pw: pw 0 leaves the channel unchanged, and pw 0.2 gives
        // an exponent of about 1.246.
        p[i] = std::pow(std::max(p[i], 0.0f), std::pow(3.0f, pw[i]));
    }
    const float intensity = glm::dot(p, glm::vec3(0.2125f, 0.7154f, 0.0721f));
    const float k = glm::mix(1.0f, intensity, keepLuma);
    const float h = midPoint * 0.5f;
    const bool below = intensity < midPoint;
    // With midPoint 0.4, h is 0.2. Below the midpoint the blend centres at 0.2 with a separation
    // of 0.5, giving 0.1 to 0.3. Above it, the blend centres at 0.6, giving 0.5 to 0.7.
    const float cross = below ? h : midPoint + h;
    const float v = smoothStep(cross - h * separation, cross + h * separation, intensity);
    const glm::vec3 result =
        below ? glm::mix(colours[0] * k, colours[1] * k, v) : glm::mix(colours[1] * k, colours[2] * k, v);
    return glm::mix(src, glm::vec4(result, src.a), dryWet);
}

// Red and blue differences from a weighted luma, scaled. The deprecated chroma key and the chroma
// keyer measure distance in this plane.
glm::vec2 crCb(glm::vec3 c) {
    const float y = glm::dot(c, glm::vec3(0.2989f, 0.5866f, 0.1145f));
    return {0.7132f * (c.r - y), 0.5647f * (c.b - y)};
}

// The keyer with no background and the source as fill: transparent black where keyed.
glm::vec4 keyed(glm::vec4 src, float m) {
    return twins::mixPlus(glm::vec4(0.0f), src, m);
}

glm::vec4 colourKeyReference(glm::vec4 src, const std::function<float(glm::vec3, glm::vec3)>& distance,
                             bool inverted = false) {
    const glm::vec3 key(0.1f, 0.9f, 0.2f);
    const float tolerance = 0.25f, softness = 0.6f;
    // tolerance^0.4 = 0.25^0.4 ≈ 0.574, so soft ≈ 0.345 and the key ramps from 0.25 to about
    // 0.595.
    const float soft = softness * std::pow(tolerance, 0.4f);
    // Distance is measured on the colour premultiplied by its alpha.
    const float m =
        smoothStep(tolerance, glm::clamp(tolerance + soft, 0.0f, 1.0f), distance(rgb(src) * src.a, key));
    return keyed(src, inverted ? 1.0f - m : m);
}

// Hexcone hue in turns, 0 to 1; grey gives 0 rather than dividing by zero.
float hexconeHue(glm::vec3 c) {
    const float value = std::max({c.r, c.g, c.b});
    const float d = value - std::min({c.r, c.g, c.b});
    if (d == 0.0f)
        return 0.0f;
    float h = value == c.r   ? (c.g - c.b) / (6.0f * d)
              : value == c.g ? 1.0f / 3.0f + (c.b - c.r) / (6.0f * d)
                             : 2.0f / 3.0f + (c.r - c.g) / (6.0f * d);
    return h < 0.0f ? h + 1.0f : h;
}

// The case's settings give tolerance 20 and smoothing 30 in percent; here they are 0.2 and 0.3.
// Fully keyed pixels become transparent black.
glm::vec4 deprecatedColourKeyReference(glm::vec4 src, float dist) {
    const float tolerance = 0.2f, smoothing = 0.3f;
    return glm::mix(glm::vec4(0.0f), src,
                    smoothStep(tolerance, glm::clamp(tolerance + smoothing, 0.0f, 1.0f), dist));
}

// Each colour shader on the sixteen palette colours, the other track showing the palette
// in reverse, against its reference computed on the CPU.
TEST_F(ColourEffectsOnMesa, ColourShadersMatchTheirCpuReferencesOnThePalette) {
    // Same key colour as the colourKey settings below, captured by the deprecated keyer
    // references.
    const glm::vec3 keyColour(0.1f, 0.9f, 0.2f);
    const std::vector<ParamSetting> colourKey{{"keyerType", {0}},
                                              {"colorKeyColor", {0.1f, 0.9f, 0.2f}},
                                              {"colorTolerance", {0.25f}},
                                              {"colorSoftness", {0.6f}}};
    auto plus = [](std::vector<ParamSetting> a, std::vector<ParamSetting> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<ParamSetting> deprecatedColourKey{{"keyerType", {1}},
                                                        {"colorKeyColor", {0.1f, 0.9f, 0.2f}},
                                                        {"colorTolerance", {20.0f}},
                                                        {"colorSmoothing", {30.0f}}};
    const std::vector<PaletteCase> cases{
        {"colormixer",
         3,
         {{"rgbMixRatio", {0.5f, 0.2f, 0.8f}},
          {"rgbGain", {1.2f, 0.8f, -1.0f}},
          {"rgbCurve", {0.3f, -0.5f, 0.0f}},
          {"hueShift", {0.1f}},
          {"dryWet", {0.8f}},
          {"sidechainTex", {3}}},
         [](glm::vec4 c, glm::vec4 o) { return rgbMixerReference(c, o, true); }},
        {"colormixer",
         2,
         {{"rgbMixRatio", {0.5f, 0.2f, 0.8f}},
          {"rgbGain", {1.2f, 0.8f, -1.0f}},
          {"rgbCurve", {0.3f, -0.5f, 0.0f}},
          {"hueShift", {0.1f}},
          {"dryWet", {0.8f}},
          {"sidechainTex", {3}}},
         [](glm::vec4 c, glm::vec4 o) { return rgbMixerReference(c, o, false); }},
        {"colormixer",
         2,
         {{"colorSpace", {2}},
          {"oklabMix", {0.6f}},
          {"oklabGain", {0.8f}},
          {"oklabCurve", {0.4f}},
          {"dryWet", {0.9f}},
          {"sidechainTex", {3}}},
         oklabMixerVersion2Reference},
        {"colormixer",
         2,
         {{"colorSpace", {1}},
          {"yuvMixRatio", {0.7f, 0.4f}},
          {"yuvGain", {1.3f, 0.7f}},
          {"yuvCurve", {0.4f, -0.6f}},
          {"dryWet", {0.9f}},
          {"sidechainTex", {3}}},
         yuvMixerVersion2Reference},
        {"colormixer",
         3,
         {{"colorSpace", {2}},
          {"oklabMix", {0.6f}},
          {"oklabGain", {0.8f}},
          {"oklabCurve", {0.4f}},
          {"dryWet", {0.9f}},
          {"sidechainTex", {3}}},
         oklabMixerReference},
        {"colormixer",
         3,
         {{"colorSpace", {1}},
          {"yuvMixRatio", {0.7f, 0.4f}},
          {"yuvGain", {1.3f, 0.7f}},
          {"yuvCurve", {0.4f, -0.6f}},
          {"dryWet", {0.9f}},
          {"sidechainTex", {3}}},
         yuvMixerReference},
        {"colormixer",
         1,
         {{"colorSpace", {1}}, {"yuvMixRatios", {0.6f, 0.3f}}, {"yuvMult", {0.9f, 1.2f}}, {"dryWet", {0.8f}}},
         deprecatedYuvMixerReference},
        {"colormixer",
         1,
         {{"rgbMixRatios", {0.2f, 0.5f, 0.9f}},
          {"rgbMult", {1.1f, 0.7f, 1.0f}},
          {"hueShift", {-0.2f}},
          {"dryWet", {0.75f}}},
         deprecatedRgbMixerReference},
        {"colormixer",
         1,
         {{"colorSpace", {2}}, {"oklabMix", {0.4f}}, {"oklabMult", {1.1f}}, {"dryWet", {0.9f}}},
         deprecatedOklabMixerReference},
        {"colorUtility",
         2,
         {{"useYuv", {1}},
          {"alphaConsolidate", {1}},
          {"alphaMult", {0.8f}},
          {"brightness", {0.9f}},
          {"contrast", {1.3f}},
          {"midPoint", {0.4f}},
          {"hue", {0.15f}},
          {"saturation", {1.4f}}},
         [](glm::vec4 c, glm::vec4) { return colourUtilityReference(c, false); }},
        {"colorUtility",
         1,
         {{"useYuv", {1}},
          {"alphaConsolidate", {1}},
          {"alphaMult", {0.8f}},
          {"brightness", {0.9f}},
          {"contrast", {1.3f}},
          {"midPoint", {0.4f}},
          {"hue", {0.15f}},
          {"saturation", {1.4f}}},
         [](glm::vec4 c, glm::vec4) { return colourUtilityReference(c, true); }},
        {"Colorize",
         1,
         {{"color1", {0.9f, 0.1f, 0.2f, 1.0f}},
          {"color2", {0.2f, 0.8f, 0.3f, 0.8f}},
          {"color3", {0.1f, 0.2f, 0.9f, 1.0f}},
          {"dryWet1", {0.9f}},
          {"dryWet2", {0.7f}},
          {"dryWet3", {1.0f}},
          {"dryWet", {0.85f}},
          {"useMid", {1}},
          {"keepLuma", {0.5f}},
          {"midPoint", {0.45f}},
          {"midWidth", {0.6f}},
          {"smoothness", {0.7f}}},
         [](glm::vec4 c, glm::vec4) { return colorizeReference(c, false); }},
        {"Colorize",
         1,
         {{"color1", {0.9f, 0.1f, 0.2f, 1.0f}},
          {"color2", {0.2f, 0.8f, 0.3f, 0.8f}},
          {"color3", {0.1f, 0.2f, 0.9f, 1.0f}},
          {"dryWet1", {0.9f}},
          {"dryWet2", {0.7f}},
          {"dryWet3", {1.0f}},
          {"dryWet", {0.85f}},
          {"useMid", {1}},
          {"oklab", {1}},
          {"keepLuma", {0.5f}},
          {"midPoint", {0.45f}},
          {"midWidth", {0.6f}},
          {"smoothness", {0.7f}}},
         [](glm::vec4 c, glm::vec4) { return colorizeReference(c, true); }},
        {"brightnessContrast",
         2,
         {{"brightness", {0.8f}}, {"contrast", {1.4f}}},
         [](glm::vec4 c, glm::vec4) {
             // Contrast 1.4 is taken around grey 0.62. The brightness of 0.8 then scales all four
             // channels, alpha included.
             return glm::vec4(glm::mix(glm::vec3(0.62f), rgb(c), 1.4f), c.a) * 0.8f;
         }},
        {"hueSaturation",
         2,
         {{"hue", {0.3f}}, {"saturation", {0.6f}}},
         [](glm::vec4 c, glm::vec4) { return hueSaturationReference(c); }},
        {"colorcontrol",
         1,
         {{"aH", {0.0f}},         {"aS", {1.0f}},     {"aL", {0.5f}},       {"bH", {0.3f}},
          {"bS", {0.5f}},         {"bL", {0.5f}},     {"cH", {0.6f}},       {"cS", {0.8f}},
          {"cL", {0.7f}},         {"colorizeA", {1}}, {"colorizeB", {1}},   {"colorizeC", {1}},
          {"rMult", {1.2f}},      {"gMult", {-0.8f}}, {"bMult", {0.9f}},    {"rPow", {0.2f}},
          {"gPow", {-0.3f}},      {"bPow", {0.0f}},   {"keepLuma", {0.6f}}, {"midPoint", {0.4f}},
          {"separation", {0.5f}}, {"dryWet", {0.8f}}},
         [](glm::vec4 c, glm::vec4) { return colourControlReference(c); }},
        {"keyer",
         3,
         {{"keyerType", {1}}, {"lumaThreshold", {0.4f}}, {"lumaSoftness", {0.5f}}},
         [](glm::vec4 c, glm::vec4) {
             // 0.4^0.4 ≈ 0.693, so soft ≈ 0.347. The luma key ramps from about 0.053 up to the
             // threshold of 0.4, on premultiplied luma.
             const float intensity = twins::luma(rgb(c) * c.a), soft = 0.5f * std::pow(0.4f, 0.4f);
             return keyed(c, smoothStep(0.4f - soft, 0.4f, intensity));
         }},
        {"keyer", 3, plus(colourKey, {{"colorUsing", {0}}}),
         [](glm::vec4 c, glm::vec4) {
             return colourKeyReference(
                 c, [](glm::vec3 a, glm::vec3 b) { return glm::distance(crCb(a), crCb(b)); });
         }},
        {"keyer", 3, plus(colourKey, {{"colorUsing", {1}}}),
         [](glm::vec4 c, glm::vec4) {
             return colourKeyReference(c, [](glm::vec3 a, glm::vec3 b) {
                 return glm::distance(twins::rgbToOklab(a), twins::rgbToOklab(b));
             });
         }},
        {"keyer", 3, plus(colourKey, {{"colorUsing", {2}}, {"colorInvert", {1}}}),
         [](glm::vec4 c, glm::vec4) {
             return colourKeyReference(
                 c,
                 [](glm::vec3 a, glm::vec3 b) { return glm::distance(twins::rgb2yuv(a), twins::rgb2yuv(b)); },
                 true);
         }},
        {"keyer",
         2,
         {{"keyerType", {0}}, {"lumaThreshold", {45.0f}}, {"lumaSmoothing", {20.0f}}, {"lumaInvert", {1}}},
         [](glm::vec4 c, glm::vec4) {
             // The older luma key uses the plain channel mean, with its percent settings read as
             // 0.45 and 0.45 + 0.20. The inversion is the 1 − v.
             const float v = smoothStep(0.45f, 0.65f, (c.r + c.g + c.b) / 3.0f);
             return glm::mix(glm::vec4(0.0f), c, 1.0f - v);
         }},
        {"keyer", 2, plus(deprecatedColourKey, {{"colorUsing", {0}}}),
         [=](glm::vec4 c, glm::vec4) {
             return deprecatedColourKeyReference(c, glm::distance(rgb(c), keyColour));
         }},
        {"keyer", 2, plus(deprecatedColourKey, {{"colorUsing", {1}}}),
         [=](glm::vec4 c, glm::vec4) {
             // The hue difference is taken directly, not around the circle: hues 0.95 and 0.05 are
             // 0.9 apart.
             return deprecatedColourKeyReference(c, std::abs(hexconeHue(rgb(c)) - hexconeHue(keyColour)));
         }},
        {"keyer", 2, plus(deprecatedColourKey, {{"colorUsing", {2}}}),
         [=](glm::vec4 c, glm::vec4) {
             return deprecatedColourKeyReference(c, glm::distance(crCb(rgb(c)), crCb(keyColour)));
         }},
        // Edge cases: neutral or extreme settings of the older mixer, the two-uniform
        // effects and the utility's inversion; keys whose soft edge is 0 are a step.
        {"colormixer",
         1,
         {{"dryWet", {0.0f}}, {"rgbMult", {0.5f, 2.0f, 0.0f}}},
         [](glm::vec4 c, glm::vec4) { return c; }},
        {"colormixer",
         1,
         {{"colorSpace", {2}}, {"oklabMix", {0.5f}}, {"oklabMult", {1.0f}}, {"dryWet", {1.0f}}},
         [](glm::vec4 c, glm::vec4) { return c; },
         false},
        {"colormixer",
         1,
         {{"rgbMult", {0.0f, 0.0f, 0.0f}}, {"dryWet", {1.0f}}},
         [](glm::vec4 c, glm::vec4) { return glm::vec4(0.0f, 0.0f, 0.0f, c.a); }},
        {"brightnessContrast",
         2,
         {{"brightness", {0.0f}}, {"contrast", {1.0f}}},
         [](glm::vec4, glm::vec4) { return glm::vec4(0.0f); }},
        {"brightnessContrast",
         2,
         {{"brightness", {1.0f}}, {"contrast", {0.0f}}},
         [](glm::vec4 c, glm::vec4) { return glm::vec4(0.62f, 0.62f, 0.62f, c.a); }},
        {"hueSaturation",
         2,
         {{"hue", {1.0f}}, {"saturation", {1.0f}}},
         [](glm::vec4 c, glm::vec4) { return c; }},
        {"hueSaturation",
         2,
         {{"hue", {0.4f}}, {"saturation", {0.0f}}},
         [](glm::vec4 c, glm::vec4) {
             // A saturation of 0 leaves grey at the largest channel, whatever the hue.
             return glm::vec4(glm::vec3(std::max({c.r, c.g, c.b})), c.a);
         }},
        {"colorUtility",
         2,
         {{"invertBright", {1}},
          {"brightness", {1.0f}},
          {"contrast", {1.0f}},
          {"saturation", {1.0f}},
          {"alphaMult", {1.0f}}},
         [](glm::vec4 c, glm::vec4) {
             // The brightness inverted, the colour (U and V) kept.
             const glm::vec3 yuv = twins::rgb2yuv(rgb(c));
             return glm::vec4(glm::clamp(twins::yuv2rgb({1.0f - yuv.x, yuv.y, yuv.z}), 0.0f, 1.0f), c.a);
         }},
        {"keyer",
         3,
         {{"keyerType", {1}}, {"lumaThreshold", {0.5f}}, {"lumaSoftness", {0.0f}}},
         [](glm::vec4 c, glm::vec4) { return keyed(c, twins::luma(rgb(c) * c.a) < 0.5f ? 0.0f : 1.0f); }},
        {"keyer", 2, plus(deprecatedColourKey, {{"colorUsing", {0}}, {"colorSmoothing", {0.0f}}}),
         [=](glm::vec4 c, glm::vec4) {
             // A smoothing of 0 makes the key a hard step at the 0.2 tolerance.
             return glm::mix(glm::vec4(0.0f), c, glm::distance(rgb(c), keyColour) < 0.2f ? 0.0f : 1.0f);
         }},
        // Both passes run, yet no amount of the swapped colours shows.
        {"ColorSwap",
         1,
         {{"dryWet", {0.0f}},
          {"mapEnabled", {1, 1, 1, 1}},
          {"threshold1", {0.3f}},
          {"mapToColor1", {1.0f, 0.0f, 0.0f, 1.0f}},
          {"gain1", {1.0f}},
          {"inputBlur", {0.4f}},
          {"mapBlur", {0.4f}}},
         [](glm::vec4 c, glm::vec4) { return c; }},
    };
    const auto source = paletteRow(false);
    const auto other = paletteRow(true);
    for (const auto& c : cases) {
        EffectHarness harness(c.deviceClass, c.version, c.settings);
        auto target = makeFbo({16, 1});
        // The keyers never get another track, whatever their case says. Cases with otherTrack
        // false get none either.
        const bool otherTrack = c.otherTrack && std::string(c.deviceClass) != "keyer";
        harness.renderFrame(source, target, otherTrack ? everyInput(other) : SidechainTextures{});
        const auto result = readPixels(target);
        for (std::size_t i = 0; i < 16; ++i) {
            // The reference is clamped because the target stores 8-bit channels, which cannot hold
            // values outside 0 to 1.
            const glm::vec4 expected = glm::clamp(
                c.reference(effects_testing::paletteColour(i), effects_testing::paletteColour(15 - i)), 0.0f,
                1.0f);
            const Rgba8 expected8(glm::round(expected * 255.0f));
            // The colour of a fully transparent pixel shows nowhere.
            if (expected8.a == 0) {
                EXPECT_EQ(result[i].a, 0) << c.deviceClass << " " << c.version << " colour " << i;
                continue;
            }
            // Each channel may differ by up to 2 levels, to absorb GPU precision and rounding.
            EXPECT_TRUE(quenlark::lumatrope::testing::nearColor(result[i], expected8, 2))
                << c.deviceClass << " " << c.version << " case " << (&c - cases.data()) << " colour " << i;
        }
    }
}

// The gradient's shapes: colour 1 on the left and colour 2 on the right of a vertical
// line, linked colours on both sides, a line bent either way without a jump, and
// circles squashed to a line.
TEST_F(ColourEffectsOnMesa, GradientShapesKeepTheirSides) {
    // An empty source: the gradient's colours alone decide the pixels.
    const auto source = makeFbo({64, 36});
    const Rgba8 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    auto sides = [&](std::vector<ParamSetting> extra) {
        std::vector<ParamSetting> settings{{"color1", {1.0f, 0.0f, 0.0f, 1.0f}},
                                           {"color2", {0.0f, 0.0f, 1.0f, 1.0f}},
                                           {"dryWet", {1.0f}},
                                           {"dryWet1", {1.0f}},
                                           {"dryWet2", {1.0f}},
                                           {"feather", {0.1f}}};
        settings.insert(settings.end(), extra.begin(), extra.end());
        EffectHarness gradient("Gradient", 2, settings);
        auto target = makeFbo({64, 36});
        gradient.renderFrame(source, target);
        const auto result = readPixels(target);
        // Row 18 is the middle of 36 rows. Columns 2 and 61 sit near the left and right edges of
        // 64.
        return std::pair(result[18 * 64 + 2], result[18 * 64 + 61]);
    };
    // A small curve of either sign must bend the line without moving either sampled side.
    for (float curve : {0.0f, 0.005f, 0.02f, -0.02f}) {
        const auto [left, right] = sides({{"curve", {curve}}});
        EXPECT_EQ(left, red) << curve;
        EXPECT_EQ(right, blue) << curve;
    }
    const auto [linkedLeft, linkedRight] = sides({{"link", {1}}});
    EXPECT_EQ(linkedLeft, red);
    EXPECT_EQ(linkedRight, red);
    // A type without a shape of its own is the line.
    const auto [otherLeft, otherRight] = sides({{"type", {5}}});
    EXPECT_EQ(otherLeft, red);
    EXPECT_EQ(otherRight, blue);
    for (float stretch : {1.0f, -1.0f}) {
        EffectHarness gradient("Gradient", 2,
                               {{"color1", {1.0f, 0.0f, 0.0f, 1.0f}},
                                {"dryWet", {1.0f}},
                                {"dryWet1", {1.0f}},
                                {"type", {2}},
                                {"radius", {0.3f}},
                                {"stretch", {stretch}}});
        // The target is read back as floats, so a NaN or infinity shows in the check instead of
        // being clamped.
        auto target = makeFbo({64, 36}, {0, 0, 0, 0}, true);
        gradient.renderFrame(source, target);
        for (const auto& pixel : quenlark::lumatrope::testing::readFloatPixels(target))
            ASSERT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.a)) << stretch;
    }
}

// Sine ease through 0.5 with a steepness set by p. With p 0.4, k is 0.6: x = 0.15 gives
// sin(0.25π)·0.5 ≈ 0.354, and from x = 0.3 on, the lower half holds at 0.5.
float sinCurve(float x, float p) {
    const float k = 1.0f - p;
    x = glm::clamp(x, 0.0f, 1.0f);
    if (x < 0.5f)
        return std::sin(glm::clamp(x / k, 0.0f, 0.5f) * 3.141592653f) * 0.5f;
    return 1.0f - std::sin((1.0f - glm::clamp((1.0f - x) / k, 0.0f, 0.5f)) * 3.141592653f) * 0.5f;
}

glm::vec3 matchSpace(glm::vec3 c, int colorMatch) {
    // Match space 0 pairs a curved luma with a chroma direction. The chroma is scaled by HSL
    // saturation and faded near black and white; the fade factor reaches 1 for luma between 0.1
    // and 0.9.
    if (colorMatch == 0) {
        const float y = twins::luma(c);
        const glm::vec2 difference((c.r - y) * 0.713f, (c.b - y) * 0.564f);
        glm::vec2 hue = glm::length(difference) > 0.0f ? glm::normalize(difference) : glm::vec2(0.0f);
        hue *= quenlark::lumatrope::testing::rgbToHslReference(c).y *
               std::min(1.0f, 5.0f * (1.0f - std::abs(1.0f - 2.0f * y)));
        return {sinCurve(y, 0.4f), hue};
    }
    if (colorMatch == 1)
        return twins::rgbToOklab(c);
    if (colorMatch == 2)
        return twins::rgb2yuv(c);
    // Any other value compares plain RGB.
    return c;
}

// Symmetric power ease around 0.5. For example, v = 0.25 with c = 0.4 gives 0.5·0.5^0.4 ≈ 0.379.
float smootherstep(float v, float c) {
    v = glm::clamp(v, 0.0f, 1.0f);
    if (v < 0.5f)
        return 0.5f * std::pow(2.0f * v, c);
    if (v > 0.5f)
        return 1.0f - 0.5f * std::pow(2.0f * (1.0f - v), c);
    return 0.5f;
}

// The colour swap's slot weights of one pixel.
glm::vec4 colourMapReference(glm::vec3 colour, int colorMatch, bool absolute, const glm::vec3 (&targets)[4],
                             glm::vec4 thresholds, glm::vec4 softness) {
    // The largest expected distance in each space; absolute mode scales distances by 0.8 of it.
    const float maxDistance = colorMatch == 0 ? 0.5f : colorMatch == 2 ? 0.754f : 1.0f;
    const glm::vec4 s = softness * 0.5f;
    glm::vec4 d;
    for (int i = 0; i < 4; ++i) {
        d[i] = glm::distance(matchSpace(targets[i], colorMatch), matchSpace(colour, colorMatch));
        if (absolute)
            d[i] *= 0.8f * maxDistance;
    }
    glm::vec4 weights;
    // Absolute mode: each slot's weight falls linearly from 1 to 0 across a band around its
    // threshold, of half-width threshold·5s³. For example, threshold 0.6 and softness 0.9 give s =
    // 0.45 and a band of about 0.327 to 0.873. A threshold of 0 gives weight 0 unless the distance
    // is 0.
    if (absolute) {
        for (int i = 0; i < 4; ++i) {
            const float k = s[i] * s[i] * s[i] * 5.0f;
            const float lower = thresholds[i] - thresholds[i] * k - 1e-8f,
                        upper = thresholds[i] + thresholds[i] * k;
            weights[i] = glm::clamp((upper - d[i]) / (upper - lower), 0.0f, 1.0f);
        }
        return weights;
    }
    glm::vec4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = thresholds[i] == 0.0f ? 9999.0f : d[i] / std::max(thresholds[i], 1e-8f);
    const float nearest = std::min({r.x, r.y, r.z, r.w});
    for (int i = 0; i < 4; ++i) {
        // Lower softness makes the exponent larger and the weights sharper. The slot with the
        // nearest ratio gets 1 before the weights are scaled to sum to 1.
        const float e = 0.3f / std::max(std::pow(smootherstep(s[i], 0.4f), 3.5f), 1e-8f);
        weights[i] = std::pow(std::max(nearest, 1e-8f) / std::max(r[i], 1e-8f), e);
    }
    return weights / std::max(weights.x + weights.y + weights.z + weights.w, 1e-8f);
}

// The colour swap's map of the palette in each matching space, absolute and relative,
// with one slot switched off, against the map computed on the CPU.
TEST_F(ColourEffectsOnMesa, ColourSwapMapMatchesItsCpuReference) {
    const glm::vec3 targets[4] = {
        {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.2f, 0.2f, 0.8f}, {0.5f, 0.5f, 0.5f}};
    const glm::vec4 thresholds(0.6f, 0.5f, 0.0f, 0.4f), softness(0.9f, 0.6f, 1.0f, 0.7f);
    const auto source = paletteRow(false);
    for (int colorMatch : {0, 1, 2, 3}) {
        for (bool absolute : {false, true}) {
            std::vector<ParamSetting> settings{{"colorMatch", {colorMatch}},
                                               {"absolute", {absolute ? 1 : 0}},
                                               {"mapEnabled", {1, 1, 0.5f, 1}},
                                               {"softMult", {1.0f}},
                                               {"dryWet", {1.0f}}};
            for (int i = 0; i < 4; ++i) {
                const std::string n = std::to_string(i + 1);
                settings.push_back({"mapFromColor" + n, {targets[i].r, targets[i].g, targets[i].b}});
                // Slot 3 is switched off by its "mapEnabled" of 0.5, whatever its threshold.
                settings.push_back({"threshold" + n, {i == 2 ? 0.5f : thresholds[i]}});
                settings.push_back({"soft" + n, {softness[i]}});
            }
            EffectHarness harness("ColorSwap", 1, settings);
            auto target = makeFbo({16, 1});
            harness.renderFrame(source, target);
            // The check reads the effect's map texture, not the rendered target, so it compares
            // the slot weights themselves.
            const auto map = readPixels(dynamic_cast<ColorSwap&>(harness.effect()).getMap());
            for (std::size_t i = 0; i < 16; ++i) {
                const glm::vec4 expected =
                    colourMapReference(glm::vec3(effects_testing::paletteColour(i)), colorMatch, absolute,
                                       targets, thresholds, softness);
                // Each weight is scaled to 0 to 255 and may differ by up to 2 levels per channel.
                EXPECT_TRUE(
                    quenlark::lumatrope::testing::nearColor(map[i], Rgba8(glm::round(expected * 255.0f)), 2))
                    << "space " << colorMatch << (absolute ? " absolute" : " relative") << " colour " << i;
            }
        }
    }
}

} // namespace
