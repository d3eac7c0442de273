// The blend passes drawn on Mesa: every mode against the CPU reference of its formula, and
// the blend step's own rules (scratch, copy, weights, depth).
#include "engine/blend/BlendPasses.h"
#include "foundation/diagnostics/Console.h"
#include "tests/engine/blend/BlendReference.h"
#include "tests/engine/blend/ColourPairs.h"
#include "tests/render/RenderTestSupport.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenlark::lumatrope {
namespace {

using foundation::Symbol;
using testing::Rgba8;

using testing::nearest;

// Maps 8-bit channels to 0..1, e.g. 255 gives 1 and 128 about 0.502.
glm::vec4 toFloats(Rgba8 colour) {
    return glm::vec4(colour) / 255.0f;
}

using BlendModesOnMesa = testing::GlTest;

// Passes for just the modes a test uses: building all 58 programs takes a while.
void addPassesFor(BlendPasses& passes, std::initializer_list<BlendMode> modes) {
    for (const BlendMode mode : modes) {
        // Values outside the modes, like BlendMode(60), are skipped, so blend finds no pass for
        // them. The ASSERT inside this void helper returns only from the helper, so the calling
        // test keeps running after a failed build.
        if (isBlendMode(mode)) {
            ASSERT_TRUE(passes.addPass(
                mode, std::make_unique<ShaderProcessor>("pass.vert", blendModeShaderName(mode))));
        }
    }
}

// --- every mode against its formula ----------------------------------------------------

using testing::colourPairs;
constexpr int pairCount = int(colourPairs.size());
// Weight 0 also checks expectWeightZeroRule, 0.25 a partial mix and 1 the full mode.
const float weights[] = {0.0f, 0.25f, 1.0f};
constexpr int weightCount = int(std::size(weights));

// At weight 0 a mode keeps the destination's alpha, and its colour where that alpha is
// above 0; the three compositing modes give a transparent destination the middle colour.
void expectWeightZeroRule(BlendMode mode, glm::vec4 base, glm::vec4 blend, glm::vec4 result,
                          float tolerance) {
    // At weight 0 every mode's alpha equals the destination's, the compositing modes included.
    EXPECT_NEAR(result.a, base.a, tolerance) << "alpha";
    // The low bit cleared: 5 gives 4, so a twin is checked with its plain mode's rule.
    const int plain = int(mode) & ~1;
    glm::vec3 expected(base);
    // Plain 0, 2 and 4 lie at or below Crossfade. With no alpha on either side at weight 0 their
    // ratio falls back to 0.5, so the straight result is the average; e.g. black and white give
    // 0.5 grey.
    if (base.a == 0.0f && plain <= int(BlendMode::Crossfade)) {
        if (int(mode) % 2 == 1)
            return; // the middle in Oklab space: only the reference knows it
        expected = (glm::vec3(base) + glm::vec3(blend)) / 2.0f;
    } else if (base.a == 0.0f) {
        return;
    }
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(result[channel], expected[channel], tolerance) << "channel " << channel;
}

// One pixel per colour pair, one row per (mode, weight), read back once as floats.
TEST_F(BlendModesOnMesa, EveryModeFollowsItsFormulaWithoutNaN) {
    BlendPasses passes;
    // Builds every mode's pass; the loop below asserts that each one is found.
    passes.createBlendShaders();
    std::vector<Rgba8> basePixels, blendPixels;
    for (const auto& pair : colourPairs) {
        basePixels.push_back(pair.base);
        blendPixels.push_back(pair.blend);
    }
    // One pixel per pair, with nearest sampling so neighbouring pairs do not bleed into each
    // other.
    auto baseTexture = testing::makeTexture({pairCount, 1}, basePixels, nearest);
    auto blendTexture = testing::makeTexture({pairCount, 1}, blendPixels, nearest);
    // The true argument, as with float32Destination below, asks for a 32-bit buffer.
    auto row = testing::makeFbo({pairCount, 1}, {0, 0, 0, 0}, true);
    // One row per mode and weight: 58 modes times 3 weights give 174 rows.
    auto rows = testing::makeFbo({pairCount, blendModeCount * weightCount}, {0, 0, 0, 0}, true);
    for (int value = 0; value < blendModeCount; ++value) {
        ShaderProcessor* pass = passes.findPass(BlendMode(value));
        ASSERT_NE(pass, nullptr) << blendModeText(BlendMode(value));
        pass->setTexture(Symbol("baseTex"), baseTexture);
        pass->setTexture(Symbol("blendTex"), blendTexture);
        for (int w = 0; w < weightCount; ++w) {
            // The same pass is reused for each weight; only amount changes.
            pass->setUniform(Symbol("amount"), weights[w]);
            pass->draw(row);
            const int y = value * weightCount + w;
            // The row for value 5 at weight index 2 lands at y = 17.
            row->blitTo(rows, row->getBounds(), {0, y, pairCount, y + 1});
        }
    }
    // One readback of the whole grid instead of one per row.
    const auto pixels = testing::readFloatPixels(rows);
    for (int value = 0; value < blendModeCount; ++value) {
        const auto mode = BlendMode(value);
        // Odd (Oklab) modes are allowed 2/255, the others 1/255.
        const float tolerance = (value % 2 == 1 ? 2.0f : 1.0f) / 255.0f;
        for (int w = 0; w < weightCount; ++w) {
            for (int p = 0; p < pairCount; ++p) {
                SCOPED_TRACE(blendModeText(mode) + " at weight " + std::to_string(weights[w]) + ", " +
                             colourPairs[p].description);
                const glm::vec4 base = toFloats(colourPairs[p].base), blend = toFloats(colourPairs[p].blend);
                // Same layout as the blits: row value * weightCount + w, column p.
                const glm::vec4 result = pixels[std::size_t((value * weightCount + w) * pairCount + p)];
                const glm::vec4 expected = testing::blendReference(mode, base, blend, weights[w]);
                for (int channel = 0; channel < 4; ++channel) {
                    // A NaN ends the test at once rather than being reported again for every later
                    // pixel.
                    ASSERT_FALSE(std::isnan(result[channel])) << "channel " << channel;
                    EXPECT_NEAR(result[channel], expected[channel], tolerance) << "channel " << channel;
                }
                // Only the exact weight 0 entry takes the extra rule.
                if (weights[w] == 0.0f)
                    expectWeightZeroRule(mode, base, blend, result, tolerance);
            }
        }
    }
}

// --- the blend step ----------------------------------------------------------------------

struct BlendCase {
    const char* description;
    BlendMode mode;
    Rgba8 base;
    Rgba8 blend;
    float weight;
    Rgba8 expected;
    // Makes the destination a 32-bit buffer; the source is always made with the default.
    bool float32Destination = false;
};

std::ostream& operator<<(std::ostream& stream, const BlendCase& c) {
    return stream << c.description;
}

class BlendStep : public BlendModesOnMesa, public ::testing::WithParamInterface<BlendCase> {};

// Both frame buffers hold a single colour, so every pixel of the 4x4 destination must match
// expected.
TEST_P(BlendStep, ReplacesTheDestination) {
    const BlendCase& c = GetParam();
    auto destination = testing::makeFbo({4, 4}, c.base, c.float32Destination);
    auto source = testing::makeFbo({4, 4}, c.blend);
    BlendPasses passes;
    addPassesFor(passes, {c.mode});
    // blend writes its result into destination itself.
    passes.blend(source, destination, c.weight, c.mode);
    for (const glm::vec4 pixel : testing::readFloatPixels(destination)) {
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_NEAR(pixel[channel] * 255.0f, float(c.expected[channel]), 1.0f) << "channel " << channel;
    }
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, BlendStep,
                         ::testing::Values(BlendCase{"Additive of opaque over opaque adds, clamped to 8 bits",
                                                     BlendMode::Additive,
                                                     {100, 150, 200, 255},
                                                     {100, 150, 200, 255},
                                                     1.0f,
                                                     {200, 255, 255, 255}},
                                           BlendCase{"a 32-bit destination is clamped to 1 too",
                                                     BlendMode::Additive,
                                                     {100, 150, 200, 255},
                                                     {100, 150, 200, 255},
                                                     1.0f,
                                                     {200, 255, 255, 255},
                                                     true},
                                           BlendCase{"Alpha at 1 of an opaque source gives the source",
                                                     BlendMode::Alpha,
                                                     {10, 20, 30, 255},
                                                     {200, 100, 50, 255},
                                                     1.0f,
                                                     {200, 100, 50, 255}},
                                           BlendCase{"Alpha at 0.5 over opaque gives the colour halfway",
                                                     BlendMode::Alpha,
                                                     {0, 0, 0, 255},
                                                     {200, 100, 50, 255},
                                                     0.5f,
                                                     {100, 50, 25, 255}},
                                           BlendCase{"Crossfade at 0.25 of two opaque pictures",
                                                     BlendMode::Crossfade,
                                                     {200, 0, 100, 255},
                                                     {0, 200, 100, 255},
                                                     0.25f,
                                                     {150, 50, 100, 255}},
                                           BlendCase{"Mask ignores the source's alpha",
                                                     BlendMode::Mask,
                                                     {200, 100, 50, 255},
                                                     {0, 0, 0, 0},
                                                     1.0f,
                                                     {0, 0, 0, 255}},
                                           BlendCase{"Mask Alpha weighs the mask by the source's alpha",
                                                     BlendMode::MaskAlpha,
                                                     {200, 100, 50, 255},
                                                     {0, 0, 0, 128},
                                                     1.0f,
                                                     {100, 50, 25, 255}},
                                           BlendCase{"Divide of 0 by 0 gives 0, of more than 0 by 0 gives 1",
                                                     BlendMode::Divide,
                                                     {0, 128, 255, 255},
                                                     {0, 0, 0, 255},
                                                     1.0f,
                                                     {0, 255, 255, 255}},
                                           BlendCase{"plain Color Burn keeps the destination's alpha",
                                                     BlendMode::ColorBurn,
                                                     {200, 100, 50, 255},
                                                     {100, 100, 100, 128},
                                                     0.0f,
                                                     {200, 100, 50, 255}},
                                           BlendCase{"a mode without a pass copies the source",
                                                     BlendMode(60),
                                                     {200, 100, 50, 255},
                                                     {1, 2, 3, 4},
                                                     0.5f,
                                                     {1, 2, 3, 4}},
                                           BlendCase{"a weight above 1 counts as 1",
                                                     BlendMode::Alpha,
                                                     {0, 0, 0, 255},
                                                     {200, 100, 50, 255},
                                                     3.0f,
                                                     {200, 100, 50, 255}},
                                           BlendCase{"a weight that is no number counts as 0",
                                                     BlendMode::Alpha,
                                                     {0, 0, 0, 255},
                                                     {200, 100, 50, 255},
                                                     notANumber,
                                                     {0, 0, 0, 255}}));

// Pictures with a different colour per pixel, so a shifted or flipped copy shows.
std::vector<Rgba8> gradient(glm::ivec2 size, int seed) {
    // Red follows x and green follows y, shifted by seed, so two seeds give pictures that differ
    // pixel by pixel.
    std::vector<Rgba8> pixels;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x)
            pixels.push_back(Rgba8(x * 30 + seed, y * 60 + seed, (x + y) * 20, 255));
    }
    return pixels;
}

std::shared_ptr<Fbo> pictureOf(glm::ivec2 size, const std::vector<Rgba8>& pixels) {
    // Draws the pixels through the plain pass shader into a new frame buffer, since blend takes
    // frame buffers.
    auto fbo = testing::makeFbo(size);
    ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(testing::makeTexture(size, pixels, nearest));
    copy.draw(fbo);
    return fbo;
}

TEST_F(BlendModesOnMesa, ScratchFollowsTheDestinationSize) {
    BlendPasses passes;
    addPassesFor(passes, {BlendMode::Crossfade});
    // Sizes change from step to step, with 8x2 twice in a row and the odd 3x5, so any result left
    // at an older size would show as wrong pixels.
    for (const glm::ivec2 size : {glm::ivec2(4, 4), glm::ivec2(8, 2), glm::ivec2(8, 2), glm::ivec2(3, 5)}) {
        const auto basePixels = gradient(size, 5), blendPixels = gradient(size, 40);
        auto destination = pictureOf(size, basePixels);
        passes.blend(pictureOf(size, blendPixels), destination, 0.25f, BlendMode::Crossfade);
        const auto result = testing::readPixels(destination);
        for (std::size_t i = 0; i < result.size(); ++i) {
            // The reference rounded to 8 bits, to compare with the 8-bit pixels of readPixels.
            const glm::vec4 expected =
                glm::round(testing::blendReference(BlendMode::Crossfade, toFloats(basePixels[i]),
                                                   toFloats(blendPixels[i]), 0.25f) *
                           255.0f);
            EXPECT_TRUE(testing::nearColor(result[i], Rgba8(expected)))
                << size.x << "x" << size.y << " pixel " << i;
        }
    }
}

TEST_F(BlendModesOnMesa, CopiesWhenTheModeHasNoPass) {
    const glm::ivec2 size(4, 3);
    const auto blendPixels = gradient(size, 40);
    // No passes are added, so every mode lacks one.
    BlendPasses fresh;
    auto destination = testing::makeFbo(size, {9, 9, 9, 9});
    // Alpha at 0.5 would mix; an exact copy of the source over the 9s shows that the missing pass
    // made blend copy.
    fresh.blend(pictureOf(size, blendPixels), destination, 0.5f, BlendMode::Alpha);
    EXPECT_EQ(testing::readPixels(destination), blendPixels) << "before the passes are made";

    foundation::Console::forgetRecentMessages();
    EXPECT_FALSE(
        fresh.addPass(BlendMode::Alpha, std::make_unique<ShaderProcessor>("pass.vert", "missing.frag")));
    EXPECT_EQ(fresh.findPass(BlendMode::Alpha), nullptr) << "a pass that cannot draw is not taken";
    // A fresh destination, so the second check cannot pass on the first copy.
    destination = testing::makeFbo(size, {9, 9, 9, 9});
    fresh.blend(pictureOf(size, blendPixels), destination, 0.5f, BlendMode::Alpha);
    EXPECT_EQ(testing::readPixels(destination), blendPixels) << "after a pass failed to build";
}

// A Screen shader registered under Multiply before createBlendShaders must survive it: 100
// screened with 100 gives 1 - (155/255)^2, about 0.63 or 161, where multiplying would give about
// 39.
TEST_F(BlendModesOnMesa, FirstPassOfAModeStays) {
    BlendPasses passes;
    EXPECT_TRUE(passes.addPass(BlendMode::Multiply,
                               std::make_unique<ShaderProcessor>("pass.vert", "blendModeScreen.frag")));
    passes.createBlendShaders();
    auto destination = testing::makeFbo({2, 2}, {100, 100, 100, 255});
    passes.blend(testing::makeFbo({2, 2}, {100, 100, 100, 255}), destination, 1.0f, BlendMode::Multiply);
    EXPECT_TRUE(testing::nearColor(testing::pixelAt(destination, 0, 0), {161, 161, 161, 255})) << "screened";

    // Every pass pointer, taken before a second createBlendShaders.
    std::vector<ShaderProcessor*> before;
    for (int value = 0; value < blendModeCount; ++value)
        before.push_back(passes.findPass(BlendMode(value)));
    // A second build must keep each existing pass rather than replace it.
    passes.createBlendShaders();
    for (int value = 0; value < blendModeCount; ++value)
        EXPECT_EQ(passes.findPass(BlendMode(value)), before[std::size_t(value)]) << "mode " << value;
}

} // namespace
} // namespace quenlark::lumatrope
