/*
 * Compiles each shared GLSL colour function into a one-pixel fragment shader and checks what it
 * draws against a C++ twin of the same function. Each ColourCase gives the preprocessor defines, a
 * vec4 expression in the uniforms a, b and t, and a lambda that computes the same value on the
 * CPU. fragmentSource wraps the defines and expression around the common includes. The test then
 * draws every case with every input set into one shared 1 x 1 target, reads the pixel back as
 * floats and compares all four channels within one 8-bit step.
 */
#include "render/Renderer.h"
#include "render/ShaderProcessor.h"
#include "tests/plugins/effects/support/ColourFunctionTwins.h"
#include "tests/plugins/effects/support/ColourPalette.h"
#include "tests/render/HslReference.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace twins = colour_twins;
using effects_testing::paletteColour;
using quenlark::foundation::Symbol;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::readFloatPixels;

using ColourFunctionShaders = GlTest;

// Values for one draw, uploaded to the uniforms of the same names; the twin lambda receives the
// same struct, so both sides see identical inputs.
struct Inputs {
    glm::vec4 a;
    glm::vec4 b;
    float t;
};

// One function of the shared colour includes, called in a tiny shader with the uniforms
// a, b (vec4) and t (float), against its CPU twin.
struct ColourCase {
    // Placed ahead of the includes in the generated source, so any #define here is already set
    // when the included colour functions are compiled.
    std::string defines;
    std::string expression;
    // Must mirror the defines as well as the expression: a case that adds OKLAB_SRGB, for example,
    // passes a variant with its sRGB flag set.
    std::function<glm::vec4(const Inputs&)> twin;
};

// Only places the geometry; the colour comes from the fragment shader alone.
const char* const vertexSource = R"(#version 150
uniform mat4 ciModelViewProjection;
in vec4 ciPosition;
void main() { gl_Position = ciModelViewProjection * ciPosition; }
)";

// Order matters: version line, then the include extension, then the defines, then the four
// includes, uniforms and a main that writes the case's expression to outColor.
std::string fragmentSource(const ColourCase& c) {
    return "#version 150\n#extension GL_GOOGLE_include_directive : enable\n" + c.defines +
           "\n#include \"colorSpaces.glsl\"\n#include \"colorMix.glsl\"\n#include \"colorShape.glsl\"\n"
           "#include \"hsl.glsl\"\nuniform vec4 a;\nuniform vec4 b;\nuniform float t;\nout vec4 outColor;\n"
           "void main() { outColor = " +
           c.expression + "; }\n";
}

// Pairs of palette colours at a few mix values: every function sees opaque, half and fully
// transparent inputs, greys and saturated colours.
std::vector<Inputs> inputSets() {
    std::vector<Inputs> sets;
    // Pair i takes palette colour i and colour (i * 7 + 3) % 16, e.g. 0 with 3, 1 with 10, 2 with
    // 1; since 7 and 16 share no factor, every colour appears once on each side, and t cycles 0,
    // 0.3, 1.
    const float mixes[] = {0.0f, 0.3f, 1.0f};
    for (std::size_t i = 0; i < 16; ++i)
        sets.push_back({paletteColour(i), paletteColour((i * 7 + 3) % 16), mixes[i % 3]});
    // One extra set with a fully transparent partner at an even mix.
    sets.push_back({paletteColour(15), glm::vec4(0.2f, 0.9f, 0.1f, 0.0f), 0.5f});
    return sets;
}

// Pads a vec3 result with alpha 1, matching the GLSL cases that wrap their vec3 result in
// vec4(..., 1.0).
glm::vec4 rgb(glm::vec3 c) {
    return {c, 1.0f};
}

TEST_F(ColourFunctionShaders, EachFunctionMatchesItsCpuTwin) {
    // The four variants match the defines of the cases that use them: the default with no defines,
    // {0.0f, false} with OKLAB_LINEAR_FLOOR 0.0, floorTiny with a floor of 0.0000001, and {0.0f,
    // true} with the 0.0 floor plus OKLAB_SRGB.
    const twins::OklabVariant noClamp;
    const twins::OklabVariant floor0{0.0f, false};
    const twins::OklabVariant floorTiny{0.0000001f, false};
    const twins::OklabVariant srgbFloor0{0.0f, true};
    const std::vector<ColourCase> cases{
        {"", "mixPlus(a, b, t)", [](const Inputs& in) { return twins::mixPlus(in.a, in.b, in.t); }},
        {"#define MIX_PLUS_CLAMPED_RATIO", "mixPlus(a, b, t * 1.5 - 0.2)",
         [](const Inputs& in) { return twins::mixPlus(in.a, in.b, in.t * 1.5f - 0.2f, true); }},
        {"", "mixPlus(a, b, t, true)",
         [=](const Inputs& in) { return twins::mixPlus(in.a, in.b, in.t, true, noClamp); }},
        {"#define OKLAB_LINEAR_FLOOR 0.0000001", "mixPlus(a, b, t, true)",
         [=](const Inputs& in) { return twins::mixPlus(in.a, in.b, in.t, true, floorTiny); }},
        {"#define OKLAB_LINEAR_FLOOR 0.0\n#define OKLAB_SRGB", "alphaAddMixPlus(a, b, t > 0.5)",
         [=](const Inputs& in) { return twins::alphaAddMixPlus(in.a, in.b, in.t > 0.5f, srgbFloor0); }},
        {"", "addPlus(a, b, t)", [](const Inputs& in) { return twins::addPlus(in.a, in.b, in.t); }},
        {"", "oklabMix(a, b, t)",
         [=](const Inputs& in) { return twins::oklabMix(in.a, in.b, in.t, noClamp); }},
        {"#define OKLAB_LINEAR_FLOOR 0.0", "oklabMix(a, b, t)",
         [=](const Inputs& in) { return twins::oklabMix(in.a, in.b, in.t, floor0); }},
        {"#define OKLAB_LINEAR_FLOOR 0.0\n#define OKLAB_SRGB", "oklabMix(a, b, t)",
         [=](const Inputs& in) { return twins::oklabMix(in.a, in.b, in.t, srgbFloor0); }},
        {"#define OKLAB_LINEAR_FLOOR 0.0", "oklabAddPlus(a, b, t)",
         [=](const Inputs& in) { return twins::oklabAddPlus(in.a, in.b, in.t, floor0); }},
        {"", "oklabMixPlus(a, b, t)",
         [=](const Inputs& in) { return twins::oklabMixPlus(in.a, in.b, in.t, false, noClamp); }},
        {"#define OKLAB_MIX_PLUS_AS_MIX_PLUS", "oklabMixPlus(a, b, t)",
         [=](const Inputs& in) { return twins::oklabMixPlus(in.a, in.b, in.t, true, noClamp); }},
        {"", "consolidate(a)", [](const Inputs& in) { return twins::consolidate(in.a); }},
        {"", "vec4(applyGainAndCurve(a.rgb * 1.4 - 0.2, b.rgb * 2.0 - 1.0, vec3(t * 2.0 - 1.0)), 1.0)",
         [](const Inputs& in) {
             // a * 1.4 - 0.2 spreads a channel in 0..1 over -0.2..1.2, so values outside the clamp
             // range are exercised; b and t are mapped from 0..1 to -1..1 for the gain and curve.
             return rgb(twins::applyGainAndCurve(glm::vec3(in.a) * 1.4f - 0.2f, glm::vec3(in.b) * 2.0f - 1.0f,
                                                 glm::vec3(in.t * 2.0f - 1.0f)));
         }},
        {"#define GAIN_CURVE_LOWER_BOUND_ONLY",
         "vec4(applyGainAndCurve(a.rgb * 1.4 - 0.2, 0.7, t - 0.5), 1.0)",
         [](const Inputs& in) {
             // The GAIN_CURVE_LOWER_BOUND_ONLY define pairs with the twin's final true; the scalar
             // gain 0.7 and curve t - 0.5 are broadcast to vec3 on the C++ side.
             return rgb(twins::applyGainAndCurve(glm::vec3(in.a) * 1.4f - 0.2f, glm::vec3(0.7f),
                                                 glm::vec3(in.t - 0.5f), true));
         }},
        {"", "vec4(rgb2yuv(a.rgb) + vec3(0.0, 0.5, 0.5), 1.0)",
         [](const Inputs& in) { return rgb(twins::rgb2yuv(glm::vec3(in.a)) + glm::vec3(0.0f, 0.5f, 0.5f)); }},
        {"", "vec4(yuv2rgb(vec3(a.r, a.g - 0.5, a.b - 0.5)), 1.0)",
         [](const Inputs& in) { return rgb(twins::yuv2rgb(glm::vec3(in.a) - glm::vec3(0.0f, 0.5f, 0.5f))); }},
        {"", "vec4(yuv2rgb(mixBrightColor(rgb2yuv(a.rgb), rgb2yuv(b.rgb), t, 1.0 - t, 0.8)), 1.0)",
         [](const Inputs& in) {
             // Both colours go through rgb2yuv, are mixed with weights t and 1 - t and the last
             // argument 0.8, then come back through yuv2rgb on both sides.
             return rgb(twins::yuv2rgb(twins::mixBrightColor(
                 twins::rgb2yuv(glm::vec3(in.a)), twins::rgb2yuv(glm::vec3(in.b)), in.t, 1.0f - in.t, 0.8f)));
         }},
        {"", "vec4(brightSat(a.rgb, 1.2 * b.a, t * 2.0), 1.0)",
         [](const Inputs& in) { return rgb(twins::brightSat(glm::vec3(in.a), 1.2f * in.b.a, in.t * 2.0f)); }},
        {"", "a * createHueShiftMatrix(t * 0.8 - 0.3)",
         [](const Inputs& in) { return twins::hueShift(in.a, in.t * 0.8f - 0.3f); }},
        {"", "vec4(linearToSrgb(a.rgb), 1.0)",
         [](const Inputs& in) { return rgb(twins::linearToSrgb(glm::vec3(in.a))); }},
        {"", "vec4(srgbToLinear(a.rgb), 1.0)",
         [](const Inputs& in) { return rgb(twins::srgbToLinear(glm::vec3(in.a))); }},
        {"", "vec4(rgbToOklab(a.rgb) + vec3(0.0, 0.5, 0.5), 1.0)",
         [](const Inputs& in) {
             // The same 0.5 offset on the second and third channels is added in GLSL and in C++,
             // so it does not change the comparison.
             return rgb(twins::rgbToOklab(glm::vec3(in.a)) + glm::vec3(0.0f, 0.5f, 0.5f));
         }},
        {"", "vec4(RGBToHSL(a.rgb), 1.0)",
         [](const Inputs& in) {
             // The HSL functions are compared with the reference from HslReference rather than a
             // twin.
             return rgb(quenlark::lumatrope::testing::rgbToHslReference(glm::vec3(in.a)));
         }},
        {"", "vec4(HSLToRGB(a.rgb), 1.0)",
         [](const Inputs& in) {
             // Here a.rgb is read as hue, saturation and lightness.
             return rgb(quenlark::lumatrope::testing::hslToRgbReference(glm::vec3(in.a)));
         }},
    };
    // A single 1 x 1 target serves every case and input set; each draw overwrites its only pixel.
    auto& renderer = *quenlark::lumatrope::Renderer::getInstance();
    auto target = renderer.createFbo({1, 1});
    for (const auto& c : cases) {
        // One program per case, since the defines change what is compiled.
        quenlark::lumatrope::ShaderProcessor pass(
            renderer.createShaderFromSources(vertexSource, fragmentSource(c)));
        for (const auto& in : inputSets()) {
            pass.setUniform(Symbol("a"), in.a);
            pass.setUniform(Symbol("b"), in.b);
            pass.setUniform(Symbol("t"), in.t);
            // All three uniforms are set before this draw, so no value carries over from the
            // previous input set.
            pass.draw(target);
            const glm::vec4 shader = readFloatPixels(target)[0];
            const glm::vec4 expected = c.twin(in);
            // 1/255 allows one step of an 8-bit channel; the message lists defines, expression,
            // channel and all inputs to pinpoint a failing case.
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(shader[channel], expected[channel], 1.0f / 255.0f)
                    << c.defines << " " << c.expression << " channel " << channel << " a (" << in.a.r << " "
                    << in.a.g << " " << in.a.b << " " << in.a.a << ") b (" << in.b.r << " " << in.b.g << " "
                    << in.b.b << " " << in.b.a << ") t " << in.t;
        }
    }
}

} // namespace
