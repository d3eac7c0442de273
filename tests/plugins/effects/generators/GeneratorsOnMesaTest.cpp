/*
 * Renders each generator device (Lava, Voronoi and wavvy in several versions) through an
 * EffectHarness over a fixed gradient source and checks the pictures, read back as floats.
 * renderAt builds a fresh harness for every call and renders clock 0 before the asked time, so a
 * picture depends only on the settings and that time. The tests check that pictures are finite,
 * within 0 to 1, repeatable and moving. They also check that after `period` seconds at most
 * `strayPixels` pixels differ, that neutral settings give back the source, and that a non-finite
 * parameter value sent for one frame is forgotten once the good value returns.
 */
#include "render/Renderer.h"
#include "render/ShaderProcessor.h"
#include "tests/foundation/live/support/StoppedTransport.h"
#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>
#include <string>
#include <vector>

namespace {

using effects_testing::EffectHarness;
using effects_testing::ParamSetting;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::testing::stoppedAt;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::makeTexture;
using quenlark::lumatrope::testing::readFloatPixels;
using quenlark::lumatrope::testing::Rgba8;
using GeneratorsOnMesa = quenlark::lumatrope::testing::GlTest;

using effects_testing::frameSize;

// A colourful gradient with half-transparent corners, in a float frame buffer sampled
// linearly, as the engine's buffers are.
std::shared_ptr<Fbo> gradientSource() {
    // Pixels are pushed row by row with x running fastest, the order makeTexture is given them.
    std::vector<Rgba8> pixels;
    for (int y = 0; y < frameSize.y; ++y)
        for (int x = 0; x < frameSize.x; ++x) {
            // The 8 columns at each side meet the 6 rows at top and bottom in four 8 by 6 blocks,
            // and only those blocks get alpha 128.
            const bool corner = (x < 8 || x >= frameSize.x - 8) && (y < 6 || y >= frameSize.y - 6);
            pixels.emplace_back(x * 4, y * 7, 255 - x * 3, corner ? 128 : 255);
        }
    auto source = quenlark::lumatrope::Renderer::getInstance()->createFbo(frameSize);
    // The gradient is drawn through a pass shader into the Fbo from createFbo rather than used as
    // the texture itself, so the source has the format of the engine's buffers.
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(makeTexture(frameSize, pixels, {false, false, 0, 0}));
    copy.draw(source);
    return source;
}

// One generator device with its settings. The speeds are chosen so that every running
// value moves by whole wrap periods in `period` seconds of clock time. `strayPixels` may
// differ more across a wrap: bleeding discs search a fixed neighbourhood of cells, and
// where a rounding flip moves that neighbourhood the far seeds that bleed in change.
struct Generator {
    std::string name;
    const char* deviceClass;
    int version;
    std::vector<ParamSetting> settings;
    // Seconds of clock after which the picture should repeat; the wrap test compares t with t plus
    // this.
    double period;
    // How many pixels may differ by more than 2/255 across one period; with 0 the wrap test also
    // demands that every channel stays within 2/255.
    int strayPixels = 0;
};

std::vector<ParamSetting> lavaSettings() {
    return {{"scaleAngleOffsetAnchor", {5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
            {"motionSpeed", {20.0f}},
            {"colorRate", {10.0f}},
            {"densityRate", {2.5f}},
            {"moveSpeed", {8.0f}},
            {"moveAngle", {-90.0f}},
            {"flowSpeed", {4.0f}},
            {"flowAngle", {90.0f}},
            {"density", {0.7f}},
            {"densityTransition", {0.3f}},
            {"densityMaxVal", {1.0f}},
            {"colorRange", {0.6f}},
            {"brightness", {1.0f}},
            {"saturation", {1.0f}},
            {"detail", {0.6f}},
            {"structure", {1.0f}},
            {"twist", {0.4f}},
            {"complex", {1.0f}},
            {"contour", {0.5f}},
            {"dryWet", {1.0f}}};
}

std::vector<ParamSetting> voronoiSettings(int mode, bool bleed) {
    return {{"scaleRotationOffsetAnchor", {10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
            {"mode", {mode}},
            {"fill", {0.6f}},
            {"feather", {0.2f}},
            {"roundness", {0.3f}},
            {"motionSpeed", {10.0f}},
            {"colorRate", {10.0f}},
            {"densityRate", {2.5f}},
            {"moveSpeed", {4.0f}},
            {"moveAngle", {-240.0f}},
            {"dryWet", {1.0f}},
            {"colorRange", {0.6f}},
            {"density", {0.8f}},
            {"densityTransition", {0.3f}},
            {"densityMaxVal", {1.0f}},
            {"brightness", {1.0f}},
            {"saturation", {1.0f}},
            {"displace", {0.5f}},
            {"bleedEnabled", {bleed ? 1.0f : 0.0f}},
            {"bleed", {0.3f}},
            {"bleedTintArea", {0.3f}},
            {"bleedTint", {1.0f, 1.0f, 1.0f, 0.5f}}};
}

std::vector<ParamSetting> deprecatedVoronoiSettings() {
    // Starts from the bleeding polygon settings, mode 0 with bleed on.
    auto settings = voronoiSettings(0, true);
    // Element 0 is scaleRotationOffsetAnchor; it is replaced by the older parameter name with the
    // same eight values.
    settings[0] = {"scaleAngleOffsetAnchor", {10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    // motionSpeed and moveSpeed are now listed twice; the later value is the one the device keeps,
    // so it runs with motionSpeed 1 and moveSpeed 0.
    settings.push_back({"motionSpeed", {1.0f}});
    settings.push_back({"moveSpeed", {0.0f}});
    return settings;
}

// Drifting along x, the angle 0 of the older versions and -90 of version 4.
std::vector<ParamSetting> wavvySettings(float motion, float movement, float scale, float angle) {
    return {{"motion", {motion}}, {"movement", {movement}}, {"scale", {scale}}, {"amount", {0.3f}},
            {"angle", {angle}},   {"wrapA", {2}},           {"wrapB", {3}},     {"wrapInterpolation", {0.3f}},
            {"wrap", {2}},        {"wrapGain", {1.0f}},     {"edge", {0.0f}},   {"shape", {0.0f}},
            {"complex", {1}}};
}

std::vector<Generator> generators() {
    const float version4Motion = static_cast<float>(std::pow(0.2, 1.0 / 1.31415) / 0.06);
    // Fields in order: name, device class, version, settings, period in seconds, and stray pixels.
    // Only "Voronoi discs bleeding" allows strays (2); the wavvy devices need longer periods, 2000
    // and 1200 seconds, than the 256 of the others.
    return {
        {"Lava 1", "Lava", 1, lavaSettings(), 256.0},
        {"Lava 2", "Lava", 2, lavaSettings(), 256.0},
        {"Voronoi polygons", "Voronoi", 3, voronoiSettings(0, false), 256.0},
        {"Voronoi polygons bleeding", "Voronoi", 2, voronoiSettings(0, true), 256.0},
        {"Voronoi discs", "Voronoi", 3, voronoiSettings(1, false), 256.0},
        {"Voronoi discs bleeding", "Voronoi", 3, voronoiSettings(-1, true), 256.0, 2},
        {"DeprecatedVoronoi", "Voronoi", 1, deprecatedVoronoiSettings(), 256.0},
        {"Wavvy", "wavvy", 1, wavvySettings(1.0f, 5.0f / 7.0f, 0.2f, 0.0f), 2000.0},
        {"Wavvy_2 v2", "wavvy", 2, wavvySettings(1.0f, 1.0f / 7.0f, 0.2f, 0.0f), 1200.0},
        {"Wavvy_2 v3", "wavvy", 3, wavvySettings(1.0f, 1.0f / 7.0f, 0.2f, 0.0f), 1200.0},
        {"Wavvy_2 v4", "wavvy", 4, wavvySettings(version4Motion, 10.0f, 2.0f, -90.0f), 1200.0},
    };
}

// The picture of a fresh effect rendered at clock 0 and then at `seconds`.
std::vector<glm::vec4> renderAt(const Generator& generator, double seconds,
                                const std::vector<ParamSetting>& extra = {}) {
    // Extra settings go after the generator's own, so a later value such as dryWet 0 overrides the
    // dryWet 1 already listed.
    auto settings = generator.settings;
    settings.insert(settings.end(), extra.begin(), extra.end());
    EffectHarness harness(generator.deviceClass, generator.version, settings);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void, and this one returns the picture.
    EXPECT_TRUE(harness.exists()) << generator.name;
    const auto source = gradientSource();
    const auto target = makeFbo(frameSize, {0, 0, 0, 0}, true);
    // Rendering clock 0 first gives every call the same starting frame; only the frame at
    // `seconds` is read back.
    harness.renderFrame(source, target, {}, stoppedAt(0.0));
    harness.renderFrame(source, target, {}, stoppedAt(seconds));
    return readFloatPixels(target);
}

// Counts pixels, not channels: the break after the first channel out of tolerance makes a pixel
// count once. `b` must be at least as long as `a`.
int pixelsApart(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b, float tolerance) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[i][c] - b[i][c]) > tolerance) {
                ++count;
                break;
            }
    return count;
}

// The largest absolute difference over every channel of every pixel; 0 for empty pictures.
float largestDifference(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            largest = std::max(largest, std::abs(a[i][c] - b[i][c]));
    return largest;
}

TEST_F(GeneratorsOnMesa, DrawFinitePicturesInRangeThatMoveWithTheClockAndRepeatForTheSameClock) {
    // Read back once, to show below that each generator changes the picture.
    const auto source = readFloatPixels(gradientSource());
    for (const auto& generator : generators()) {
        SCOPED_TRACE(generator.name);
        // Collects whatever the render logs during this iteration; the check below expects none.
        quenlark::lumatrope::testing::LogCapture log;
        const auto picture = renderAt(generator, 40.0);
        // Every uniform the effect writes is one its shader reads.
        EXPECT_EQ(log.text(), "");
        for (const auto& pixel : picture)
            for (int c = 0; c < 4; ++c) {
                ASSERT_TRUE(std::isfinite(pixel[c]));
                ASSERT_GE(pixel[c], 0.0f);
                ASSERT_LE(pixel[c], 1.0f);
            }
        // Exact equality: a second fresh render at the same clock must match bit for bit.
        EXPECT_EQ(renderAt(generator, 40.0), picture);
        // Somewhere a channel must differ from the source by more than 0.1, so the generator
        // really draws.
        EXPECT_GT(largestDifference(picture, source), 0.1f);
        // 1.5 seconds later some channel must have moved by more than 0.02.
        EXPECT_GT(largestDifference(picture, renderAt(generator, 41.5)), 0.02f);
    }
}

TEST_F(GeneratorsOnMesa, TheWrapOfTheRunningValuesDoesNotShow) {
    for (const auto& generator : generators()) {
        SCOPED_TRACE(generator.name);
        // One time near the start and one later; for Lava, 3 is compared with 259 and 97.5 with
        // 353.5.
        for (const double t : {3.0, 97.5}) {
            const auto a = renderAt(generator, t);
            const auto b = renderAt(generator, t + generator.period);
            // The tolerance is two 8-bit steps.
            EXPECT_LE(pixelsApart(a, b, 2.0f / 255.0f), generator.strayPixels) << t;
            if (generator.strayPixels == 0) {
                EXPECT_LE(largestDifference(a, b), 2.0f / 255.0f) << t;
            }
        }
    }
}

TEST_F(GeneratorsOnMesa, NeutralSettingsGiveTheSourceBack) {
    const auto source = readFloatPixels(gradientSource());
    const auto all = generators();
    // Returns a copy of the generator with the given name from the list above.
    auto named = [&all](const std::string& name) {
        return *std::find_if(all.begin(), all.end(), [&name](const Generator& g) { return g.name == name; });
    };
    // The first wavvy draws even without displacement, sampling the source at its texel
    // centres; the others copy it.
    struct Case {
        std::string generator;
        ParamSetting neutral;
        float tolerance;
    };
    // dryWet 0 for Lava and Voronoi, amount 0 for wavvy; only the first wavvy needs a tolerance,
    // 1e-5, for the reason given above.
    for (const auto& c :
         {Case{"Lava 2", {"dryWet", {0.0f}}, 0.0f}, Case{"Voronoi polygons", {"dryWet", {0.0f}}, 0.0f},
          Case{"Voronoi discs", {"dryWet", {0.0f}}, 0.0f}, Case{"Wavvy", {"amount", {0.0f}}, 1e-5f},
          Case{"Wavvy_2 v2", {"amount", {0.0f}}, 0.0f}, Case{"Wavvy_2 v3", {"amount", {0.0f}}, 0.0f},
          Case{"Wavvy_2 v4", {"amount", {0.0f}}, 0.0f}}) {
        EXPECT_LE(largestDifference(renderAt(named(c.generator), 40.0, {c.neutral}), source), c.tolerance)
            << c.generator;
    }

    // The first cell version always draws: its picture is opaque.
    auto opaque = source;
    // Alpha is forced to 1 everywhere, so the half-transparent corners are compared as opaque
    // while colour must still match within 1e-6.
    for (auto& pixel : opaque)
        pixel.a = 1.0f;
    EXPECT_LE(largestDifference(renderAt(named("DeprecatedVoronoi"), 40.0, {{"dryWet", {0.0f}}}), opaque),
              1e-6f);
}

// Sends the generator each of its parameters as NaN and as either infinity for a frame, then
// its good value again; after each, its picture must be that of a twin that only ever had
// the good values, and must have moved on since the last.
void expectRecoveryFromEveryNonFiniteValue(const Generator& generator) {
    const float infinity = std::numeric_limits<float>::infinity();
    const auto source = gradientSource();
    // Both harnesses share one source and one target. renderBoth renders the twin first and reads
    // the target before the hostile render overwrites it.
    const auto target = makeFbo(frameSize, {0, 0, 0, 0}, true);
    EffectHarness hostile(generator.deviceClass, generator.version, generator.settings);
    EffectHarness twin(generator.deviceClass, generator.version, generator.settings);
    auto renderBoth = [&](double seconds) {
        twin.renderFrame(source, target, {}, stoppedAt(seconds));
        const auto expected = readFloatPixels(target);
        hostile.renderFrame(source, target, {}, stoppedAt(seconds));
        return std::make_pair(readFloatPixels(target), expected);
    };
    double seconds = 0.0;
    // The starting picture at clock 0, against which the first recovered picture must have moved.
    std::vector<glm::vec4> lastPicture = renderBoth(seconds).first;
    // Takes the name from each ParamSetting; a name listed twice is visited twice.
    for (const auto& name : generator.settings | std::views::keys)
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity}) {
            SCOPED_TRACE(name + " " + std::to_string(bad));
            // The value the twin holds: a setting listed twice ends with the later one.
            const auto good = twin.param(name)->getValues();
            // The bad value is repeated as many times as the good one has values, so every
            // component of a vector parameter is non-finite.
            hostile.set(name, std::vector<DeviceParamValue>(good.size(), bad));
            // The frame that holds the bad value; its picture is not checked. The clock advances
            // 0.75 per render, so good frames fall 1.5 seconds apart.
            renderBoth(seconds += 0.75);
            hostile.set(name, good);
            const auto [picture, expected] = renderBoth(seconds += 0.75);
            // After the good value returns, the picture must match the twin's within 2/255.
            ASSERT_LE(largestDifference(picture, expected), 2.0f / 255.0f);
            // It must also differ from the good picture taken 1.5 seconds earlier.
            ASSERT_NE(picture, lastPicture) << "the picture moves on";
            lastPicture = picture;
        }
}

TEST_F(GeneratorsOnMesa, ANonFiniteValueIsIgnoredAndTheNextGoodOneMovesThePictureOnAsBefore) {
    for (const auto& generator : generators()) {
        SCOPED_TRACE(generator.name);
        expectRecoveryFromEveryNonFiniteValue(generator);
    }
}

} // namespace
