/*
 * Renders every registered effect on a real OpenGL context and, for each run, checks three things:
 * no GL error, no "Can't find uniform" log message, and only finite values in the float target.
 * pattern() builds one source frame, which all runs share. drawingSettings holds, per device
 * class, setting lists under which the class draws beyond its defaults. Each registration runs
 * once with defaults and once per listed setting, rendering two frames each time. The lists are
 * keyed by class alone, so every version of a class receives the same lists.
 */
#include "engine/registry/PluginRegistrations.h"
#include "render/ShaderProcessor.h"
#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using effects_testing::EffectHarness;
using effects_testing::ParamSetting;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::LogCapture;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::makeTexture;
using quenlark::lumatrope::testing::readFloatPixels;
using quenlark::lumatrope::testing::Rgba8;

using EffectsOnMesa = GlTest;

using effects_testing::frameSize;

// Vertical bars of six colours over a brightness ramp from bottom to top, opaque but for
// a half-transparent band at the bottom: a float frame buffer as the engine hands over.
std::shared_ptr<Fbo> pattern() {
    // These are the six bar colours, from left to right.
    const Rgba8 bars[] = {{255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},
                          {0, 255, 0, 255},     {255, 0, 255, 255}, {255, 0, 0, 255}};
    std::vector<Rgba8> pixels;
    for (int y = 0; y < frameSize.y; ++y) {
        for (int x = 0; x < frameSize.x; ++x) {
            // Integer division spreads columns 0 to width − 1 over indices 0 to 5, so no column
            // reads past the array.
            const glm::vec4 bar(bars[x * 6 / frameSize.x]);
            // Brightness rises linearly from 0.25 in row 0 to 1.0 in the last row. The frame needs
            // at least two rows, or the divisor is zero.
            const float level = 0.25f + 0.75f * static_cast<float>(y) / static_cast<float>(frameSize.y - 1);
            // Rows 0 to 3 get alpha 128 and the rest 255, which forms the half-transparent band.
            pixels.emplace_back(Rgba8(glm::vec4(glm::vec3(bar) * level, y < 4 ? 128.0f : 255.0f)));
        }
    }
    // The buffer starts as transparent black, and the pattern is drawn into it so that the source
    // is a frame buffer and not the raw texture.
    auto fbo = makeFbo(frameSize, {0, 0, 0, 0}, true);
    // A pass-through shader copies the 8-bit texture into the float buffer.
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(makeTexture(frameSize, pixels, {false, false, 0, 0}));
    copy.draw(fbo);
    return fbo;
}

// Settings under which each class draws, beside its defaults.
const std::map<std::string, std::vector<std::vector<ParamSetting>>> drawingSettings{
    {"blur",
     {{{"mode", {1}},
       {"size", {0.2f, 0.1f}},
       {"dryWet", {1.0f}},
       {"blurGain", {1.0f}},
       {"passes", {2}},
       {"lumThresh", {0.2f}}},
      {{"mode", {2}}, {"size", {0.05f}}, {"dryWet", {1.0f}}, {"blurGain", {0.5f}}, {"round", {1}}},
      {{"mode", {2}}, {"size", {0.05f}}, {"dryWet", {1.0f}}, {"blurGain", {0.5f}}, {"wrapMode", {2}}},
      {{"mode", {3}}, {"size", {0.1f}}, {"dryWet", {0.5f}}, {"blurGain", {1.0f}}, {"passes", {3}}},
      {{"passes", {3}}, {"horiwidth", {10.0f}}, {"luminanceThreshold", {20.0f}}, {"originalgain", {0.5f}}}}},
    {"displacement",
     {{{"displacementPolar", {0.1f, 30.0f}}, {"component", {1}}, {"contour", {1.0f}}, {"wrapMode", {1}}},
      {{"displacementPolar", {0.1f, 30.0f}}, {"component", {4}}, {"shift", {0.5f}}},
      {{"amountx", {10.0f}}, {"amounty", {5.0f}}, {"channelx", {4}}, {"wrapmode", {1}}},
      {{"amount", {0.1f}}, {"angle", {30.0f}}, {"wrapmode", {1.5f}}}}},
    {"bend",
     {{{"amount", {1.0f}},
       {"turn", {2.0f}},
       {"zoom", {0.5f}},
       {"pinch", {0.3f}},
       {"size", {0.3f}},
       {"centerPos", {0.5f, 0.5f, 0.0f}}}}},
    {"feedback",
     {{{"ratio", {0.5f}},
       {"fbGain", {1.0f}},
       {"blendMode", {1}},
       {"scale", {0.9f, 0.9f}},
       {"rotation", {10.0f}}},
      {{"ratio", {0.5f}},
       {"fbGain", {1.0f}},
       {"blendMode", {2}},
       {"transformData", {0.1f, 45, 0, 0, 0.9f, 0.9f, 1, 5}}},
      {{"amount", {50.0f}}, {"gain", {100.0f}}, {"offsetx", {10.0f}}}}},
    {"crop",
     {{{"upperLeftX", {10.0f}}, {"upperRightY", {20.0f}}, {"lowerRightX", {70.0f}}},
      {{"upperLeftX", {10.0f}}, {"upperRightY", {20.0f}}, {"fill", {1}}}}},
    {"CropMap",
     {{{"topLeft", {-0.6f, 0.7f}}, {"bottomRight", {0.7f, -0.8f}}, {"feather", {-0.3f}}, {"wrap", {1}}},
      {{"topLeft", {-0.6f, 0.7f}}, {"bottomRight", {0.7f, -0.8f}}, {"feather", {0.4f}}, {"invert", {1}}},
      {{"topLeft", {-0.6f, 0.7f}}, {"topRight", {0.5f, 0.9f}}, {"type", {1}}, {"invert", {1}}},
      {{"topLeft", {-0.6f, 0.7f}},
       {"topRight", {0.5f, 0.9f}},
       {"bottomLeft", {-0.8f, -0.6f}},
       {"bottomRight", {0.7f, -0.8f}},
       {"type", {2}},
       {"feather", {0.5f}},
       {"wrap", {2}}},
      {{"setCoords", {0.0f, 0.0f, -0.6f, 0.7f, 0.5f, 0.9f, 0.7f, -0.8f, -0.8f, -0.6f}},
       {"topLeft", {-0.6f, 0.7f}},
       {"topRight", {0.5f, 0.9f}},
       {"bottomLeft", {-0.8f, -0.6f}},
       {"bottomRight", {0.7f, -0.8f}},
       {"type", {2}},
       {"invert", {1}}}}},
    {"mask", {{{"sidechaingain", {0.5f}}, {"invert", {1}}}}},
    {"Lava",
     {{{"scaleAngleOffsetAnchor", {5.0f, 5.0f, 10.0f, 0.1f, 0.0f, 0.2f, 0.0f}},
       {"dryWet", {1.0f}},
       {"density", {0.7f}},
       {"densityTransition", {0.3f}},
       {"densityMaxVal", {1.0f}},
       {"inputEnabled", {1}},
       {"brightness_input", {0.5f}},
       {"contour", {0.5f}},
       {"complex", {1}}}}},
    {"Voronoi",
     {{{"scaleRotationOffsetAnchor", {10.0f, 10.0f, 10.0f, 0.1f, 0.0f, 0.2f, 0.0f, 0.3f}},
       {"scaleAngleOffsetAnchor", {10.0f, 10.0f, 10.0f, 0.1f, 0.0f, 0.2f, 0.0f, 0.3f}},
       {"dryWet", {1.0f}},
       {"density", {0.8f}},
       {"densityMaxVal", {1.0f}},
       {"bleedEnabled", {1}},
       {"bleed", {0.3f}}},
      {{"scaleRotationOffsetAnchor", {10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
       {"scaleAngleOffsetAnchor", {10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
       {"mode", {1}},
       {"dryWet", {0.5f}},
       {"inputEnabled", {1}},
       {"color_input", {0.5f}},
       {"spread_input", {2.0f}}}}},
    {"wavvy",
     {{{"amount", {0.3f}}, {"motion", {1.0f}}, {"movement", {0.5f}}, {"scale", {0.5f}}, {"complex", {1}}},
      {{"amount", {0.2f}},
       {"wrapA", {1}},
       {"wrapB", {3}},
       {"wrapInterpolation", {0.5f}},
       {"wrap", {2}},
       {"wrapGain", {0.5f}},
       {"edge", {1.0f}},
       {"shape", {1.0f}}}}},
    {"transform",
     {{{"dryWet", {0.8f}},
       {"rotation", {30.0f}},
       {"scale", {0.5f, 0.7f}},
       {"offset", {0.1f, 0.0f}},
       {"anchor", {0.2f, 0.1f}},
       {"wrap", {2}},
       {"wrapGain", {0.5f}}},
      {{"dryWet", {1.0f}}, {"transformData", {0.1f, 0.0f, 0.2f, 0.1f, 0.0f}}, {"wrap", {1}}},
      {{"scalex", {50.0f}},
       {"linkScale", {1}},
       {"rotation", {20.0f}},
       {"wrapA", {1}},
       {"wrapB", {3}},
       {"wrapInterpolation", {0.5f}},
       {"anchorpointx", {0.3f}},
       {"positiony", {0.1f}}}}},
    {"mirror",
     {{{"mirrorX", {1}}, {"flipY", {1}}, {"center", {0.2f, -0.1f}}},
      {{"mirrorhorizontal", {1}}, {"mirrorvertical", {1}}, {"flipX", {1}}, {"centerx", {0.3f}}}}},
    {"pixelate",
     {{{"xamount", {90.0f}}, {"yamount", {50.0f}}},
      {{"xamount", {100.0f}}, {"link", {1}}, {"interpolate", {1.0f}}}}},
    {"colormixer",
     {{{"rgbGain", {1.2f, 0.8f, 1.0f}}, {"hueShift", {0.2f}}, {"dryWet", {1.0f}}, {"sidechainTex", {0}}},
      {{"colorSpace", {1}}, {"yuvGain", {1.2f, 0.5f}}, {"yuvCurve", {0.3f, 0.2f}}, {"dryWet", {0.8f}}},
      {{"colorSpace", {2}},
       {"oklabGain", {0.7f}},
       {"oklabMix", {0.5f}},
       {"dryWet", {1.0f}},
       {"alphaMix", {1}}}}},
    {"ColorSwap",
     {{{"mapEnabled", {1, 1, 0, 0}},
       {"threshold1", {0.4f}},
       {"mapToColor1", {0.0f, 0.0f, 1.0f, 1.0f}},
       {"inputBlur", {0.5f}},
       {"mapBlur", {0.5f}},
       {"dryWet", {1.0f}},
       {"oklab", {1}}}}},
    {"colorcontrol", {{{"colorizeA", {1}}, {"colorizeB", {1}}, {"separation", {0.5f}}, {"gMult", {-1.0f}}}}},
    {"Colorize",
     {{{"dryWet", {1.0f}}, {"dryWet1", {1.0f}}, {"useMid", {1}}, {"oklab", {1}}, {"smoothness", {0.5f}}}}},
    {"colorUtility", {{{"invertBright", {1}}, {"useYuv", {1}}, {"hue", {0.3f}}, {"saturation", {1.5f}}}}},
    {"brightnessContrast", {{{"brightness", {1.2f}}, {"contrast", {0.7f}}}}},
    {"hueSaturation", {{{"hue", {0.4f}}, {"saturation", {0.5f}}}}},
    {"Gradient",
     {{{"dryWet", {1.0f}}, {"dryWet1", {1.0f}}, {"color1", {1.0f, 0.0f, 0.0f, 1.0f}}, {"feather", {0.2f}}},
      {{"dryWet", {1.0f}}, {"dryWet2", {0.5f}}, {"type", {1}}, {"twist", {0.4f}}, {"repeat", {1.0f}}},
      {{"dryWet", {1.0f}}, {"dryWet2", {0.5f}}, {"type", {2}}, {"radius", {0.3f}}, {"invert", {1}}}}},
    {"keyer",
     {{{"keyerType", {0}}, {"colorTolerance", {0.3f}}, {"colorSoftness", {0.4f}}, {"contour", {0.4f}}},
      {{"keyerType", {1}}, {"colorUsing", {1}}, {"lumaThreshold", {0.4f}}, {"lumaSoftness", {0.4f}}},
      {{"keyerType", {1}}, {"colorUsing", {2}}, {"colorTolerance", {30.0f}}}}},
    {"ray",
     {{{"lightPos", {0.3f, 0.6f, 0.0f}},
       {"hiPass", {1}},
       {"lumThresh", {0.3f}},
       {"fadeIn", {0.5f}},
       {"xyBend", {-0.5f}},
       {"wet", {0.7f}}}}},
};

TEST_F(EffectsOnMesa, EveryRegisteredEffectRendersWithoutErrorsOrUnusedUniforms) {
    // One source serves every registration and setting list.
    const auto source = pattern();
    // Counts registrations per class and version so that repeats get distinct rows.
    std::map<std::pair<std::string, int>, int> rowsSeen;
    for (const auto& registration : pluginRegistrations) {
        // Registrations without a maker, and any kind other than effects, are skipped.
        if (!registration.maker || registration.kind != PluginKind::Effect)
            continue;
        const std::string deviceClass(registration.deviceClass);
        // row is 0 for the first registration of a class and version, 1 for the next, and so on.
        // The harness receives it so that each duplicate registration is built in turn.
        const int row = rowsSeen[{deviceClass, registration.version}]++;
        // Every class renders with its defaults, and with its drawing settings where it has some.
        std::vector<std::vector<ParamSetting>> settingsList{{}};
        // Classes missing from drawingSettings run with their defaults only.
        if (const auto drawing = drawingSettings.find(deviceClass); drawing != drawingSettings.end())
            settingsList.insert(settingsList.end(), drawing->second.begin(), drawing->second.end());
        for (const auto& settings : settingsList) {
            // The trace names the class, version and setting count, so a failure shows which list
            // broke.
            SCOPED_TRACE(deviceClass + " " + std::to_string(registration.version) + " with " +
                         std::to_string(settings.size()) + " settings");
            // A fresh capture is made before the harness, so it also collects messages from
            // building the effect.
            LogCapture log;
            EffectHarness harness(deviceClass, registration.version, settings, row);
            // ASSERT ends the whole test at the first registration that cannot be built; later
            // registrations are not tried.
            ASSERT_TRUE(harness.exists());
            // A new target each run keeps an earlier run's pixels out of the readback.
            auto target = makeFbo(frameSize, {0, 0, 0, 0}, true);
            // Two frames are rendered, so work done only once a frame already exists also runs.
            for (int frame = 0; frame < 2; ++frame)
                harness.renderFrame(source, target);
            // glGetError reports a flag set by any error since the last call, so errors anywhere
            // in the two frames show up here.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // A uniform missing from a shader appears as this log line, so the captured text is
            // searched for it.
            EXPECT_EQ(log.text().find("Can't find uniform"), std::string::npos) << log.text();
            // NaN or infinity in any channel of any pixel fails the run.
            for (const auto& pixel : readFloatPixels(target)) {
                ASSERT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.g) && std::isfinite(pixel.b) &&
                            std::isfinite(pixel.a));
            }
        }
    }
}

} // namespace
