// The utility passes of the shader library drawn on Mesa and compared, pixel by pixel,
// with C++ versions of their formulas.
#include "render/OpenGLFbo.h"
#include "render/Renderer.h"
#include "render/ShaderLibrary.h"
#include "render/ShaderProcessor.h"
#include "render/ShaderStagePairs.h"
#include "tests/render/HslReference.h"
#include "tests/render/RenderTestSupport.h"

#include <glm/common.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace quenlark::lumatrope {
namespace {

using foundation::Symbol;
using testing::nearColor;
using testing::Rgba8;

using testing::nearest;

using UtilityShaders = testing::GlTest;

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5, which rounds to 128.
Rgba8 toBytes(glm::vec4 colour) {
    return Rgba8(glm::round(glm::clamp(colour, 0.0f, 1.0f) * 255.0f));
}
glm::vec4 toFloats(Rgba8 colour) {
    return glm::vec4(colour) / 255.0f;
}

// The normalised coordinate of a pixel centre.
glm::vec2 texCoordOf(int x, int y, glm::ivec2 size) {
    // Pixel 0 of a 4-pixel row gives 0.125 and pixel 3 gives 0.875.
    return (glm::vec2(x, y) + 0.5f) / glm::vec2(size);
}

void drawPass(ShaderStagePair stages, const std::shared_ptr<Fbo>& target,
              const std::function<void(ShaderProcessor&)>& setUp) {
    ShaderProcessor pass(stages.vertex, stages.fragment);
    // ASSERT_TRUE returns from this void function on failure, so setUp and draw are skipped for a
    // pass that cannot draw.
    ASSERT_TRUE(pass.canDraw());
    setUp(pass);
    pass.draw(target);
}

// Compares every pixel of the target with the reference.
void expectPixels(const std::shared_ptr<Fbo>& target, const std::function<Rgba8(int, int)>& reference) {
    // Pixels come row-major, with pixel (x, y) at y * width + x. The tests treat row 0 as the
    // bottom row.
    auto pixels = testing::readPixels(target);
    for (int y = 0; y < target->getHeight(); ++y) {
        for (int x = 0; x < target->getWidth(); ++x)
            EXPECT_TRUE(nearColor(pixels[std::size_t(y * target->getWidth() + x)], reference(x, y)))
                << "at (" << x << ", " << y << ")";
    }
}

// --- nv12 -------------------------------------------------------------------------------

// BT.601 in video range: luma 16 to 235, chroma 16 to 240 and zero at 128.
constexpr float lumaScale = 255.0f / 219.0f;
// Chroma spans 224 steps (16 to 240), so each BT.601 coefficient is scaled by 255 / 224, just as
// luma is by 255 / 219.
constexpr float redFromCr = 1.402f * 255.0f / 224.0f;
constexpr float greenFromCb = -0.344136286f * 255.0f / 224.0f;
constexpr float greenFromCr = -0.714136286f * 255.0f / 224.0f;
constexpr float blueFromCb = 1.772f * 255.0f / 224.0f;

glm::vec4 nv12Reference(std::uint8_t luma, std::uint8_t cb, std::uint8_t cr) {
    // Luma 235 gives (255 / 219) * 219 / 255 = 1 and luma 16 gives 0.
    const float y = lumaScale * float(luma - 16) / 255.0f;
    const float u = float(cb - 128) / 255.0f;
    const float v = float(cr - 128) / 255.0f;
    // For the red block, luma 81 and Cr 240 give y = 65 / 219 ≈ 0.297 and v = 112 / 255 ≈ 0.439,
    // so red ≈ 0.297 + 1.596 * 0.439 ≈ 0.998, or byte 254.
    return {y + redFromCr * v, y + greenFromCb * u + greenFromCr * v, y + blueFromCb * u, 1.0f};
}

// The pass's colour uniforms for video-range BT.601: toRgb * (samples - zero), columns first.
void setVideoRangeBt601(ShaderProcessor& pass) {
    // glm builds the matrix from columns, so the first column multiplies luma, the second Cb and
    // the third Cr. Red therefore comes out as lumaScale * y + redFromCr * v, which is what
    // nv12Reference computes.
    const glm::mat3 toRgb(glm::vec3(lumaScale), glm::vec3(0.0f, greenFromCb, blueFromCb),
                          glm::vec3(redFromCr, greenFromCr, 0.0f));
    pass.setUniform(Symbol("toRgb"), toRgb);
    // The offsets are given in 0..1 texture units, like the samples they are taken from.
    pass.setUniform(Symbol("zero"), glm::vec3(16.0f, 128.0f, 128.0f) / 255.0f);
}

TEST_F(UtilityShaders, Nv12ConvertsVideoRangeBt601) {
    struct Block {
        std::uint8_t y, u, v;
        // The colour the block is meant to show, compared only loosely further down.
        Rgba8 approximately;
    };
    // One 2x2 block each, bottom-left, bottom-right, top-left, top-right.
    const Block blocks[] = {{235, 128, 128, {255, 255, 255, 255}},
                            {16, 128, 128, {0, 0, 0, 255}},
                            {81, 90, 240, {255, 0, 0, 255}},
                            {145, 54, 34, {0, 255, 0, 255}}};
    // A 4x4 NV12 frame in one buffer: the luma plane, then the interleaved chroma plane.
    std::vector<std::uint8_t> frame(16 + 8);
    // Luma pixel (x, y) belongs to block (y / 2) * 2 + x / 2; pixel (3, 1), for example, falls in
    // block 1, the bottom-right one.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            frame[std::size_t(y * 4 + x)] = blocks[(y / 2) * 2 + x / 2].y;
    }
    // The chroma plane holds one Cb, Cr pair per block, in the same order, so block b sits at
    // chroma texel (b % 2, b / 2).
    for (int block = 0; block < 4; ++block) {
        frame[std::size_t(16 + block * 2)] = blocks[block].u;
        frame[std::size_t(16 + block * 2 + 1)] = blocks[block].v;
    }
    auto lumaPlane =
        std::make_shared<OpenGLTexture>(frame.data(), GL_RED, GL_R8, glm::ivec2(4, 4), 0, nearest);
    // The chroma plane begins right after the 16 luma bytes, as a 2x2 two-channel texture.
    auto chromaPlane =
        std::make_shared<OpenGLTexture>(frame.data() + 16, GL_RG, GL_RG8, glm::ivec2(2, 2), 0, nearest);
    auto target = testing::makeFbo({4, 4});
    drawPass(shaderStagePairs::nv12, target, [&](ShaderProcessor& pass) {
        pass.setTexture(Symbol("tex0"), lumaPlane);
        pass.setTexture(Symbol("tex1"), chromaPlane);
        // The chroma plane is half the picture's size: each sample sits over its 2x2 block.
        pass.setUniform(Symbol("chromaScale"), glm::vec2(1.0f));
        setVideoRangeBt601(pass);
    });
    expectPixels(target, [&](int x, int y) {
        const Block& block = blocks[(y / 2) * 2 + x / 2];
        // Every pixel of a block expects the same colour, computed from that block's samples.
        return toBytes(nv12Reference(block.y, block.u, block.v));
    });
    for (int block = 0; block < 4; ++block) {
        // Block b's lower-left pixel: block 3 gives (2, 2).
        int x = (block % 2) * 2, y = (block / 2) * 2;
        // The table holds ideal colours, while the exact conversion lands a few steps away, such
        // as 254 for red; hence the extra argument 3 passed to nearColor here.
        EXPECT_TRUE(nearColor(testing::pixelAt(target, x, y), blocks[block].approximately, 3))
            << "block " << block;
    }
}

// --- pass2.vert ---------------------------------------------------------------------------

// What "pass2.vert" hands its fragment stage for a target of that size, at a pixel centre:
// {vuUv, absTexCoord0}, {texRatio, texScaler, texDim0.x}, {xAbsoluteRange, yAbsoluteRange}.
std::array<glm::vec4, 3> pass2Reference(glm::ivec2 targetSize, int x, int y) {
    // Worked example for a 3x6 target: ratio is (2, 1), texScaler 3, surplus (1.5, 0), so the
    // frame runs from -1.5 to 4.5 across and 0 to 6 up.
    const glm::vec2 size(targetSize);
    const glm::vec2 absolute = texCoordOf(x, y, targetSize) * size;
    // The longer side over the shorter one, placed on the longer axis; an 8x4 target gets (1, 2).
    const glm::vec2 ratio =
        size.x > size.y ? glm::vec2(1.0f, size.x / size.y) : glm::vec2(size.y / size.x, 1.0f);
    // Half of what each axis lacks compared with a square of the longer side; the short axis is
    // extended equally on both sides.
    const glm::vec2 surplus = (glm::vec2(std::max(size.x, size.y)) - size) / 2.0f;
    const glm::vec2 low = -surplus, high = size + surplus;
    // Maps the square frame from low to high onto -1 to 1.
    const glm::vec2 uv = (absolute - low) / (high - low) * 2.0f - 1.0f;
    return {glm::vec4(uv, absolute), glm::vec4(ratio, std::min(size.x, size.y), size.x),
            glm::vec4(low.x, high.x, low.y, high.y)};
}

TEST_F(UtilityShaders, Pass2DerivesPixelAndAspectValues) {
    const std::string fragment =
        "#version 150\n"
        "in vec2 texCoord0;\nflat in ivec2 texDim0;\nin vec2 absTexCoord0;\n"
        "in vec2 texRatio;\nin float texScaler;\nin vec2 xAbsoluteRange;\n"
        "in vec2 yAbsoluteRange;\nin vec2 vuUv;\nuniform int uPart;\nout vec4 outColor;\n"
        "void main() {\n"
        "    if (uPart == 0) outColor = vec4(vuUv, absTexCoord0);\n"
        "    else if (uPart == 1) outColor = vec4(texRatio, texScaler, float(texDim0.x));\n"
        "    else outColor = vec4(xAbsoluteRange, yAbsoluteRange);\n"
        "}\n";
    // The library's vertex stage paired with a fragment stage that outputs its varyings directly.
    // uPart picks which group of four values one draw writes.
    ShaderProcessor pass(
        Renderer::getInstance()->createShaderFromSources(ShaderLibrary::getSource("pass2.vert"), fragment));
    for (const glm::ivec2 size : {glm::ivec2(8, 4), glm::ivec2(3, 6)}) {
        // Values such as 7.5 and -2 lie outside 0..1, so the target is read back with
        // readFloatPixels.
        auto target = testing::makeFbo(size, {0, 0, 0, 0}, true);
        // pass2.vert takes the target size from this uniform. It is changed per size, while the
        // program is reused.
        pass.setUniform(Symbol("vuTexDim0"), size);
        for (int part = 0; part < 3; ++part) {
            pass.setUniform(Symbol("uPart"), part);
            pass.draw(target);
            const auto pixels = testing::readFloatPixels(target);
            for (int y = 0; y < size.y; ++y) {
                for (int x = 0; x < size.x; ++x) {
                    // The reference is computed again per pixel, and part picks the same group the
                    // shader wrote.
                    const glm::vec4 expected = pass2Reference(size, x, y)[std::size_t(part)];
                    const glm::vec4 pixel = pixels[std::size_t(y * size.x + x)];
                    for (int channel = 0; channel < 4; ++channel)
                        EXPECT_NEAR(pixel[channel], expected[channel], 1e-4)
                            << size.x << "x" << size.y << " part " << part << " at (" << x << ", " << y
                            << ")";
                }
            }
        }
    }
    // Worked by hand: the top-right pixel centre of an 8x4 target, in a square -1..1 frame
    // spanning 8 pixels across and 2 pixels beyond the target above and below.
    EXPECT_EQ(pass2Reference({8, 4}, 7, 3)[0], glm::vec4(0.875f, 0.375f, 7.5f, 3.5f));
}

// --- hsl.glsl ---------------------------------------------------------------------------

// Each texel read once as RGB into RGBToHSL and once as HSL into HSLToRGB. The last two
// lie outside [0, 1], as float buffers allow, and make the saturation's divisor 0.
TEST_F(UtilityShaders, HslFunctionsFollowTheirFormulas) {
    const std::vector<glm::vec4> texels{{1.0f, 0.0f, 0.0f, 1.0f},    {0.2f, 0.4f, 0.6f, 1.0f},
                                        {0.5f, 0.5f, 0.5f, 1.0f},    {0.9f, 0.1f, 0.8f, 1.0f},
                                        {0.0f, 1.0f, 0.5f, 1.0f},    {0.3f, 0.3f, 0.9f, 1.0f},
                                        {0.08f, 0.78f, 0.24f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
                                        {1.5f, 0.5f, 1.0f, 1.0f},    {0.5f, -0.5f, 0.0f, 1.0f}};
    const glm::ivec2 size(int(texels.size()), 1);
    // GL_GOOGLE_include_directive lets the source pull in hsl.glsl. uToRgb decides which of its
    // two functions sees each texel.
    const std::string fragment = "#version 150\n#extension GL_GOOGLE_include_directive : enable\n"
                                 "#include \"hsl.glsl\"\nuniform sampler2D tex0;\nuniform bool uToRgb;\n"
                                 "in vec2 texCoord0;\nout vec4 outColor;\nvoid main() {\n"
                                 "    vec3 c = texture(tex0, texCoord0).rgb;\n"
                                 "    outColor = vec4(uToRgb ? HSLToRGB(c) : RGBToHSL(c), 1.0);\n}\n";
    ShaderProcessor pass(
        Renderer::getInstance()->createShaderFromSources(ShaderLibrary::getSource("pass.vert"), fragment));
    // A 32-bit float texture keeps the out-of-range texels exactly as given, which an 8-bit
    // texture would clamp.
    pass.setInputTexture(std::make_shared<OpenGLTexture>(texels.data(), GL_RGBA, GL_RGBA32F, size, 0,
                                                         TextureFormat{false, true, WrapMode::ClampToEdge, 0},
                                                         1, GL_FLOAT));
    auto target = testing::makeFbo(size, {0, 0, 0, 0}, true);
    // Each draw overwrites the whole target before it is read back, so one target serves both
    // directions.
    for (const bool toRgb : {false, true}) {
        pass.setUniform(Symbol("uToRgb"), toRgb);
        pass.draw(target);
        const auto pixels = testing::readFloatPixels(target);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            const glm::vec3 input(texels[i]);
            const glm::vec3 expected =
                toRgb ? testing::hslToRgbReference(input) : testing::rgbToHslReference(input);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixels[i][channel], expected[channel], 1e-4)
                    << (toRgb ? "HSLToRGB" : "RGBToHSL") << " of texel " << i << ", channel " << channel;
        }
    }
    // Worked by hand: pure red is hue 0, full saturation, half lightness, and back.
    EXPECT_EQ(testing::rgbToHslReference({1.0f, 0.0f, 0.0f}), glm::vec3(0.0f, 1.0f, 0.5f));
    // The reference gives saturation exactly 0 here rather than a NaN or an infinity, and the loop
    // above holds the shader to the same value.
    EXPECT_EQ(testing::rgbToHslReference({1.5f, 0.5f, 1.0f}).y, 0.0f);
    const glm::vec3 red = testing::hslToRgbReference({0.0f, 1.0f, 0.5f});
    EXPECT_NEAR(red.r, 1.0f, 1e-6);
    EXPECT_NEAR(red.g, 0.0f, 1e-6);
    EXPECT_NEAR(red.b, 0.0f, 1e-6);
}

// --- image shown at a drawing size ------------------------------------------------------

// The image coordinate of a target pixel when an image of drawSize is centred in it.
glm::vec2 centredImageCoord(int x, int y, glm::ivec2 targetSize, glm::vec2 drawSize) {
    // A 16-pixel target with drawSize 8: pixel 0 gives (0.03125 - 0.5) * 2 + 0.5 = -0.4375,
    // outside the image; pixel 4 gives 0.0625, inside. Columns 4 to 11 therefore show the image.
    return (texCoordOf(x, y, targetSize) - 0.5f) * glm::vec2(targetSize) / drawSize + 0.5f;
}

bool insideImage(glm::vec2 c) {
    // Both edges count as inside.
    return c.x >= 0.0f && c.y >= 0.0f && c.x <= 1.0f && c.y <= 1.0f;
}

glm::vec4 alphaPlus(glm::vec4 base, glm::vec4 blend) {
    // The combined alpha of blend over base; ratio is the blend's share of it. When both alphas
    // are 0, ratio 0.5 averages the colours.
    float total = blend.a + (1.0f - blend.a) * base.a;
    float ratio = total == 0.0f ? 0.5f : blend.a / total;
    // Colours are mixed straight, not premultiplied. Half red (a = 0.502) over opaque blue gives
    // about (0.502, 0, 0.498) with alpha 1.
    return {glm::mix(glm::vec3(base), glm::vec3(blend), ratio), glm::clamp(total, 0.0f, 1.0f)};
}

glm::vec4 addPlus(glm::vec4 base, glm::vec4 blend, float amount) {
    // Alphas add, with the blend's weighted by amount. For a total above 1, the mix multiplied by
    // the total equals base.rgb * base.a + blend.rgb * blend.a * amount.
    float total = base.a + blend.a * amount;
    float ratio = total == 0.0f ? 0.5f : blend.a * amount / total;
    // Opaque red on opaque blue at amount 1 gives total 2, mix (0.5, 0, 0.5) and colour (1, 0, 1);
    // alpha alone is capped at 1.
    return {glm::mix(glm::vec3(base), glm::vec3(blend), ratio) * std::max(total, 1.0f),
            std::min(total, 1.0f)};
}

// Size at which the image is drawn inside the 16x16 target, in target pixels, plus the opacity it
// is drawn with.
struct DrawSizeCase {
    glm::vec2 drawSize;
    float opacity;
};

class ImageAtDrawSize : public UtilityShaders, public ::testing::WithParamInterface<DrawSizeCase> {};

TEST_P(ImageAtDrawSize, AlphaToOnePremultipliesAndBlacksOutTheRest) {
    const Rgba8 colour{200, 100, 50, 128};
    // Cleared to 9s, so a pixel the pass leaves alone fails both the inside and the outside
    // expectation.
    auto target = testing::makeFbo({16, 16}, {9, 9, 9, 9});
    drawPass(shaderStagePairs::alphaToOne, target, [&](ShaderProcessor& pass) {
        pass.setInputTexture(testing::makeTexture({3, 3}, colour, nearest));
        // The target size; the image itself is 3x3, but only drawSize decides how much of the
        // target it covers.
        pass.setUniform(Symbol("vuTexDim0"), glm::ivec2(16, 16));
        pass.setUniform(Symbol("uDrawSize"), GetParam().drawSize);
        pass.setUniform(Symbol("uOpacity"), GetParam().opacity);
    });
    expectPixels(target, [&](int x, int y) {
        if (!insideImage(centredImageCoord(x, y, {16, 16}, GetParam().drawSize)))
            return Rgba8(0, 0, 0, 255);
        glm::vec4 s = toFloats(colour);
        // Colour 200 at alpha 128 / 255 and opacity 1 gives 200 / 255 * 0.502 ≈ 0.394, or byte
        // 100.
        return toBytes(glm::vec4(glm::vec3(s) * s.a * GetParam().opacity, 1.0f));
    });
}

TEST_P(ImageAtDrawSize, CheckerboardShowsThroughTransparency) {
    const Rgba8 colour{255, 0, 0, 100};
    auto target = testing::makeFbo({16, 16});
    drawPass(shaderStagePairs::checkerboard, target, [&](ShaderProcessor& pass) {
        pass.setInputTexture(testing::makeTexture({3, 3}, colour, nearest));
        pass.setUniform(Symbol("vuTexDim0"), glm::ivec2(16, 16));
        pass.setUniform(Symbol("uDrawSize"), GetParam().drawSize);
        pass.setUniform(Symbol("uOpacity"), GetParam().opacity);
    });
    expectPixels(target, [&](int x, int y) {
        glm::vec2 c = centredImageCoord(x, y, {16, 16}, GetParam().drawSize);
        if (!insideImage(c))
            return Rgba8(0, 0, 0, 255);
        // Squares four drawn-size pixels wide repeat every 8. Squares with the same parity on both
        // axes are white, the others 0.75 grey.
        glm::vec2 square = glm::mod(c * GetParam().drawSize, 8.0f);
        float brightness = (square.x >= 4.0f) == (square.y >= 4.0f) ? 1.0f : 0.75f;
        glm::vec4 s = toFloats(colour);
        // Opacity scales only the image's alpha before it is composited over the opaque
        // checkerboard.
        s.a *= GetParam().opacity;
        return toBytes(alphaPlus(glm::vec4(glm::vec3(brightness), 1.0f), s));
    });
}

// Full size, half size at half opacity, and a 16x8 strip that leaves 4 black rows above and below.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageAtDrawSize,
                         ::testing::Values(DrawSizeCase{{16, 16}, 1.0f}, DrawSizeCase{{8, 8}, 0.5f},
                                           DrawSizeCase{{16, 8}, 1.0f}));

TEST_F(UtilityShaders, ConsolidatePremultipliesAndMakesOpaque) {
    const std::vector<Rgba8> pixels{
        {255, 255, 255, 0}, {200, 100, 50, 128}, {10, 20, 30, 255}, {255, 0, 0, 64}};
    auto target = testing::makeFbo({2, 2});
    drawPass(shaderStagePairs::consolidate, target, [&](ShaderProcessor& pass) {
        pass.setInputTexture(testing::makeTexture({2, 2}, pixels, nearest));
    });
    expectPixels(target, [&](int x, int y) {
        glm::vec4 s = toFloats(pixels[std::size_t(y * 2 + x)]);
        // Transparent white, the first pixel, comes out opaque black.
        return toBytes(glm::vec4(glm::vec3(s) * s.a, 1.0f));
    });
}

// --- alpha-plus and add-plus ------------------------------------------------------------

struct CompositeCase {
    const char* description;
    bool addPlus;
    Rgba8 base;
    Rgba8 blend;
    // Multiplies the base's alpha in both formulas.
    float baseAmount;
    // Folded into the blend's alpha for alpha-plus, but passed to addPlus as a separate weight.
    float blendAmount;
};

// Lets gtest print the description when a case fails.
std::ostream& operator<<(std::ostream& stream, const CompositeCase& c) {
    return stream << c.description;
}

class ResizeComposite : public UtilityShaders, public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(ResizeComposite, MatchesTheFormula) {
    const CompositeCase& c = GetParam();
    // Add-plus can go above 1, as in the amount-3 case, so the result is read back as floats.
    auto target = testing::makeFbo({4, 4}, {0, 0, 0, 0}, true);
    drawPass(c.addPlus ? shaderStagePairs::addPlusResize : shaderStagePairs::alphaResize, target,
             [&](ShaderProcessor& pass) {
                 pass.setTexture(Symbol("baseTex"), testing::makeTexture({4, 4}, c.base, nearest));
                 pass.setTexture(Symbol("blendTex"), testing::makeTexture({4, 4}, c.blend, nearest));
                 pass.setUniform(Symbol("vuTexDim0"), glm::ivec2(4, 4));
                 // A draw size equal to the target's, so both textures cover every pixel.
                 pass.setUniform(Symbol("uDrawSize"), glm::vec2(4, 4));
                 pass.setUniform(Symbol("uFlip"), false);
                 pass.setUniform(Symbol("baseAmount"), c.baseAmount);
                 pass.setUniform(Symbol("blendAmount"), c.blendAmount);
             });
    glm::vec4 base = toFloats(c.base);
    glm::vec4 blend = toFloats(c.blend);
    base.a *= c.baseAmount;
    glm::vec4 expected = c.addPlus ? addPlus(base, blend, c.blendAmount)
                                   : alphaPlus(base, glm::vec4(glm::vec3(blend), blend.a * c.blendAmount));
    // The inputs are uniform, so every pixel expects the same value; ASSERT stops at the first
    // mismatch.
    for (glm::vec4 pixel : testing::readFloatPixels(target)) {
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_NEAR(pixel[channel], expected[channel], 1e-4) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResizeComposite,
    ::testing::Values(
        CompositeCase{
            "alpha: half red over opaque blue", false, {0, 0, 255, 255}, {255, 0, 0, 128}, 1.0f, 1.0f},
        CompositeCase{"alpha: both alphas 0 average", false, {255, 0, 0, 0}, {0, 0, 255, 0}, 1.0f, 1.0f},
        CompositeCase{
            "alpha: base amount 0 leaves the blend", false, {0, 255, 0, 255}, {255, 0, 0, 128}, 0.0f, 1.0f},
        CompositeCase{
            "alpha: blend amount scales the blend", false, {0, 0, 255, 255}, {255, 0, 0, 255}, 1.0f, 0.25f},
        CompositeCase{
            "add-plus: opaque on opaque doubles", true, {0, 0, 255, 255}, {255, 0, 0, 255}, 1.0f, 1.0f},
        CompositeCase{"add-plus: both alphas 0 average", true, {255, 0, 0, 0}, {0, 0, 255, 0}, 1.0f, 1.0f},
        CompositeCase{"add-plus: amounts below one", true, {0, 0, 255, 128}, {255, 0, 0, 255}, 0.5f, 0.5f},
        CompositeCase{"add-plus: amount above one", true, {0, 0, 255, 255}, {255, 255, 0, 128}, 1.0f, 3.0f}));

// --- rotateResize ------------------------------------------------------------------------

// The picture the rotate pass promises, worked out in target pixels: the image turned
// counter-clockwise (y up) by its quarter turns, then scaled about the target's centre:
// fitted (the largest scale that keeps the turned image inside), filled (the smallest that
// covers the target), stretched onto it axis by axis, or one target pixel per image pixel.
// Flipping mirrors the picture top to bottom.

int turnsIn0To3(int quarterTurns) {
    // Folds any count into 0..3: -1 gives (-1 + 4) % 4 = 3 and 5 gives 1.
    return ((quarterTurns % 4) + 4) % 4;
}

glm::vec2 turnedSize(glm::vec2 size, int turns) {
    // An odd number of quarter turns swaps width and height.
    return turns % 2 == 1 ? glm::vec2(size.y, size.x) : size;
}

// Target pixels per image pixel along each axis of the turned image.
glm::vec2 displayScale(glm::vec2 image, glm::vec2 target, int stretchMode, int turns) {
    // A 4x2 image turned once into 8x12 is 2x4 turned, so perAxis is (4, 3). Fitting gives 3
    // (6x12), filling 4, stretching (4, 3) and native 1.
    const glm::vec2 perAxis = target / turnedSize(image, turns);
    switch (stretchMode) {
    case 0:
        return glm::vec2(std::min(perAxis.x, perAxis.y));
    case 1:
        return glm::vec2(std::max(perAxis.x, perAxis.y));
    case 2:
        return perAxis;
    default:
        return glm::vec2(1.0f);
    }
}

// Undoes a counter-clockwise turn of the picture.
glm::vec2 turnClockwise(glm::vec2 v, int turns) {
    // Each step maps (x, y) to (y, -x); for example, (1, 0) becomes (0, -1).
    for (int turn = 0; turn < turns; ++turn)
        v = {v.y, -v.x};
    return v;
}

struct RotateSetting {
    glm::ivec2 image;
    glm::ivec2 target;
    int stretchMode;
    int quarterTurns;
    // Defaults to unflipped, so the blend and coverage tables can leave it out.
    bool flip = false;
};

std::string nameOf(glm::ivec2 size) {
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

std::ostream& operator<<(std::ostream& stream, const RotateSetting& s) {
    return stream << nameOf(s.image) << " into " << nameOf(s.target) << ", mode " << s.stretchMode
                  << ", turns " << s.quarterTurns << (s.flip ? ", flipped" : "");
}

// The image coordinate (0 to 1 across the image) shown at the centre of target pixel (x, y).
glm::vec2 imageCoordShownAt(const RotateSetting& setting, int x, int y) {
    const int turns = turnsIn0To3(setting.quarterTurns);
    // The pixel centre's offset from the target's centre, in target pixels.
    glm::vec2 offset = glm::vec2(x, y) + 0.5f - glm::vec2(setting.target) / 2.0f;
    if (setting.flip)
        offset.y = -offset.y;
    const glm::vec2 inTurnedImage = offset / displayScale(glm::vec2(setting.image), glm::vec2(setting.target),
                                                          setting.stretchMode, turns);
    // 4x2 fitted once into 8x12, pixel (6, 0): offset (2.5, -5.5) / 3, turned to (-1.833, -0.833),
    // divided by (4, 2) and +0.5 gives (0.042, 0.083). That is texel (0, 0), so the first texel
    // lands at the lower right.
    return turnClockwise(inTurnedImage, turns) / glm::vec2(setting.image) + 0.5f;
}

// A distinct colour per texel.
Rgba8 texelColour(int x, int y) {
    // Red and green grow by 50 per step, which keeps them within a byte and distinct for indices
    // up to 4.
    return {std::uint8_t(30 + 50 * x), std::uint8_t(30 + 50 * y), 200, 255};
}

std::vector<Rgba8> distinctTexels(glm::ivec2 size) {
    std::vector<Rgba8> texels;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x)
            texels.push_back(texelColour(x, y));
    }
    return texels;
}

// What nearest sampling may give at c: near a texel or image edge either side will do.
std::vector<Rgba8> acceptableSamples(glm::vec2 c, glm::ivec2 original) {
    std::vector<Rgba8> samples;
    // A thousandth of a texel each way on both axes, so nine candidate positions in all.
    const float slack = 1e-3f;
    for (float dx : {-slack, 0.0f, slack}) {
        for (float dy : {-slack, 0.0f, slack}) {
            glm::vec2 at = c + glm::vec2(dx, dy) / glm::vec2(original);
            if (!insideImage(at)) {
                // A position outside the image expects transparent black.
                samples.push_back({0, 0, 0, 0});
                continue;
            }
            // Clamped to the last texel, because c exactly 1 would otherwise index one past the
            // end.
            glm::ivec2 texel = glm::min(glm::ivec2(glm::floor(at * glm::vec2(original))), original - 1);
            samples.push_back(texelColour(texel.x, texel.y));
        }
    }
    return samples;
}

void setRotateUniforms(ShaderProcessor& pass, const RotateSetting& setting) {
    pass.setUniform(Symbol("vuTexDim0"), setting.target);
    pass.setUniform(Symbol("uOriginalDim"), setting.image);
    pass.setUniform(Symbol("uStretchMode"), setting.stretchMode);
    pass.setUniform(Symbol("uQuarterTurns"), setting.quarterTurns);
    pass.setUniform(Symbol("uFlip"), setting.flip);
}

std::shared_ptr<Fbo> drawRotated(const RotateSetting& setting, const std::vector<Rgba8>& texels) {
    // Cleared to 7s, so a pixel the pass never writes matches none of the acceptable samples.
    auto target = testing::makeFbo(setting.target, {7, 7, 7, 7});
    drawPass(shaderStagePairs::rotateResize, target, [&](ShaderProcessor& pass) {
        pass.setTexture(Symbol("blendTex"), testing::makeTexture(setting.image, texels, nearest));
        setRotateUniforms(pass, setting);
    });
    return target;
}

struct ImageAndMode {
    glm::ivec2 image;
    int stretchMode;
};

std::ostream& operator<<(std::ostream& stream, const ImageAndMode& c) {
    return stream << nameOf(c.image) << ", mode " << c.stretchMode;
}

class RotateResize : public UtilityShaders, public ::testing::WithParamInterface<ImageAndMode> {};

// Every texel has its own colour, so a texel in the wrong place shows. Each image and mode
// is drawn with every turn into every target, flipped and not.
TEST_P(RotateResize, ShowsEachTexelWhereTheTurnedImageLies) {
    const auto [image, stretchMode] = GetParam();
    // -1 and 5 check that counts outside 0..3 wrap to 3 and 1.
    for (int turns : {0, 1, 2, 3, -1, 5}) {
        // A portrait, a square and a landscape target.
        for (glm::ivec2 target : {glm::ivec2(8, 12), glm::ivec2(8, 8), glm::ivec2(12, 4)}) {
            for (bool flip : {false, true}) {
                const RotateSetting setting{image, target, stretchMode, turns, flip};
                SCOPED_TRACE(::testing::Message() << setting);
                const auto pixels = testing::readPixels(drawRotated(setting, distinctTexels(image)));
                for (int y = 0; y < target.y; ++y) {
                    for (int x = 0; x < target.x; ++x) {
                        Rgba8 pixel = pixels[std::size_t(y * target.x + x)];
                        auto acceptable = acceptableSamples(imageCoordShownAt(setting, x, y), image);
                        EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), pixel), acceptable.end())
                            << "at (" << x << ", " << y << ") got " << int(pixel.r) << ", " << int(pixel.g)
                            << ", " << int(pixel.b) << ", " << int(pixel.a);
                    }
                }
            }
        }
    }
}

// Three images times four modes: 12 cases.
std::vector<ImageAndMode> everyImageAndMode() {
    std::vector<ImageAndMode> cases;
    for (glm::ivec2 image : {glm::ivec2(4, 2), glm::ivec2(2, 4), glm::ivec2(3, 3)}) {
        for (int mode : {0, 1, 2, 3})
            cases.push_back({image, mode});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LandscapePortraitAndSquare, RotateResize, ::testing::ValuesIn(everyImageAndMode()),
                         [](const ::testing::TestParamInfo<ImageAndMode>& param) {
                             return "image" + nameOf(param.param.image) + "_mode" +
                                    std::to_string(param.param.stretchMode);
                         });

// --- rotateResize over a base ----------------------------------------------------------

struct RotateBlendCase {
    const char* description;
    bool addPlus;
    Rgba8 base;
    Rgba8 image;
    float amount;
};

std::ostream& operator<<(std::ostream& stream, const RotateBlendCase& c) {
    return stream << c.description;
}

class RotateResizeBlend : public UtilityShaders, public ::testing::WithParamInterface<RotateBlendCase> {};

// One-colour landscape, portrait and square images fitted a quarter turn into an 8x12
// target, composited over the base everywhere.
TEST_P(RotateResizeBlend, CompositesTheMappedImageOverTheBase) {
    const RotateBlendCase& c = GetParam();
    const glm::vec4 base = toFloats(c.base);
    const auto expectedFor = [&](glm::vec4 blend) {
        // Alpha-plus folds the amount into the blend's alpha; addPlus receives it as its own
        // weight.
        return c.addPlus ? addPlus(base, blend, c.amount)
                         : alphaPlus(base, glm::vec4(glm::vec3(blend), blend.a * c.amount));
    };
    for (glm::ivec2 image : {glm::ivec2(4, 2), glm::ivec2(2, 4), glm::ivec2(3, 3)}) {
        // Mode 0 fits the image after one quarter turn, unflipped.
        const RotateSetting setting{image, {8, 12}, 0, 1};
        auto target = testing::makeFbo(setting.target, {0, 0, 0, 0}, true);
        drawPass(
            c.addPlus ? shaderStagePairs::rotateResizeAddPlusBlend : shaderStagePairs::rotateResizeAlphaBlend,
            target, [&](ShaderProcessor& pass) {
                pass.setTexture(Symbol("baseTex"), testing::makeTexture(setting.target, c.base, nearest));
                pass.setTexture(Symbol("blendTex"), testing::makeTexture(image, c.image, nearest));
                setRotateUniforms(pass, setting);
                pass.setUniform(Symbol("uAmount"), c.amount);
            });
        const auto pixels = testing::readFloatPixels(target);
        for (int y = 0; y < setting.target.y; ++y) {
            for (int x = 0; x < setting.target.x; ++x) {
                const bool inside = insideImage(imageCoordShownAt(setting, x, y));
                // Outside the image the blend counts as transparent black, so only the base
                // decides. A transparent red base gives mix((1, 0, 0), 0, 0.5) = (0.5, 0, 0) with
                // alpha 0.
                const glm::vec4 expected = expectedFor(inside ? toFloats(c.image) : glm::vec4(0.0f));
                const glm::vec4 pixel = pixels[std::size_t(y * setting.target.x + x)];
                for (int channel = 0; channel < 4; ++channel)
                    EXPECT_NEAR(pixel[channel], expected[channel], 1e-4)
                        << nameOf(image) << " at (" << x << ", " << y << "), channel " << channel;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotateResizeBlend,
    ::testing::Values(
        RotateBlendCase{
            "alpha: a translucent image at half amount", false, {0, 0, 255, 255}, {255, 0, 0, 200}, 0.5f},
        RotateBlendCase{
            "alpha: a transparent base averages outside", false, {255, 0, 0, 0}, {0, 255, 0, 255}, 1.0f},
        RotateBlendCase{
            "add-plus: opaque on opaque beyond one", true, {0, 0, 255, 255}, {255, 255, 0, 255}, 2.0f},
        RotateBlendCase{"add-plus: over a transparent base", true, {0, 0, 0, 0}, {255, 0, 0, 128}, 0.5f}));

// Pixel centres of a 9-pixel row lie at (x + 0.5) / 9: columns 0-2 below 0.33, 3-5 below 0.66.
TEST_F(UtilityShaders, ThreeInputsSideBySideAndTheIsfFallbackBlack) {
    // The three colours have different alphas, and the expected values keep them unchanged.
    const Rgba8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 64}};
    auto target = testing::makeFbo({9, 2});
    drawPass(shaderStagePairs::threeInputs, target, [&](ShaderProcessor& pass) {
        for (int i = 0; i < 3; ++i)
            pass.setTexture(Symbol("tex" + std::to_string(i)), testing::makeTexture({1, 1}, colours[i]));
    });
    // Column x shows input x / 3; column 8, for example, shows input 2.
    expectPixels(target, [&](int x, int) { return colours[x / 3]; });

    // Reuses the same target, so every pixel must be overwritten with opaque black.
    drawPass(shaderStagePairs::isfFallback, target, [](ShaderProcessor&) {});
    expectPixels(target, [](int, int) { return Rgba8(0, 0, 0, 255); });
}

// Worked out by hand: the pixels each setting covers, {x0, y0, x1, y1} with x1 and y1 past
// the end, and the corner of that rectangle where the image's first texel (its lower left)
// lands, turning counter-clockwise; filling crops it away.
TEST_F(UtilityShaders, RotateResizeKeepsTheAspectOfEveryImage) {
    // The first four are in the same order as the corners array below. CroppedAway matches none of
    // them, so every corner must be white.
    enum Corner { LowerLeft, LowerRight, UpperRight, UpperLeft, CroppedAway };
    struct Coverage {
        RotateSetting setting;
        glm::ivec4 covered;
        Corner firstTexel;
    };
    const Coverage expectations[] = {
        {{{4, 2}, {8, 12}, 0, 0}, {0, 4, 8, 8}, LowerLeft},   // fit: 8x4 across the middle
        {{{4, 2}, {8, 12}, 0, 1}, {1, 0, 7, 12}, LowerRight}, // turned: 6x12, a column free each side
        {{{2, 4}, {8, 8}, 0, 0}, {2, 0, 6, 8}, LowerLeft},    // portrait: 4x8, upright
        {{{2, 4}, {8, 8}, 0, 1}, {0, 2, 8, 6}, LowerRight},   // portrait turned: 8x4
        {{{9, 16}, {16, 9}, 0, 0}, {5, 0, 11, 9}, LowerLeft}, // 9x16 into 16x9: 5.06 wide
        {{{9, 16}, {16, 9}, 0, 2}, {5, 0, 11, 9}, UpperRight},
        {{{4, 8}, {16, 8}, 0, 1}, {0, 0, 16, 8}, LowerRight}, // turned, a portrait fits exactly
        {{{4, 4}, {12, 4}, 0, 1}, {4, 0, 8, 4}, LowerRight},  // square: 4x4 in the middle
        {{{4, 4}, {12, 4}, 0, 2}, {4, 0, 8, 4}, UpperRight},
        {{{4, 2}, {8, 12}, 3, 0}, {2, 5, 6, 7}, LowerLeft}, // native: its own pixels, centred
        {{{2, 4}, {8, 12}, 3, 1}, {2, 5, 6, 7}, LowerRight},
        {{{2, 4}, {8, 12}, 1, 1}, {0, 0, 8, 12}, CroppedAway}, // fill and stretch cover
        {{{4, 4}, {12, 4}, 1, 3}, {0, 0, 12, 4}, CroppedAway},
        {{{4, 2}, {8, 12}, 2, 3}, {0, 0, 8, 12}, UpperLeft},
    };
    const Rgba8 marker{255, 0, 0, 255}, white{255, 255, 255, 255};
    for (const auto& [setting, covered, firstTexel] : expectations) {
        // All white except the marker at texel 0, the image's lower-left corner.
        std::vector<Rgba8> texels(std::size_t(setting.image.x * setting.image.y), white);
        texels[0] = marker;
        const auto pixels = testing::readPixels(drawRotated(setting, texels));
        const auto at = [&](int x, int y) { return pixels[std::size_t(y * setting.target.x + x)]; };
        for (int y = 0; y < setting.target.y; ++y) {
            for (int x = 0; x < setting.target.x; ++x) {
                const bool inside = x >= covered.x && y >= covered.y && x < covered.z && y < covered.w;
                // Covered pixels are opaque and all others transparent, which separates coverage
                // from colour.
                EXPECT_EQ(at(x, y).a, inside ? 255 : 0) << setting << " at (" << x << ", " << y << ")";
            }
        }
        const std::array<glm::ivec2, 4> corners{
            glm::ivec2(covered.x, covered.y), glm::ivec2(covered.z - 1, covered.y),
            glm::ivec2(covered.z - 1, covered.w - 1), glm::ivec2(covered.x, covered.w - 1)};
        for (int corner = 0; corner < 4; ++corner) {
            const glm::ivec2 pixel = corners[std::size_t(corner)];
            EXPECT_EQ(at(pixel.x, pixel.y), corner == firstTexel ? marker : white)
                << setting << ", corner " << corner;
        }
    }
}

} // namespace
} // namespace quenlark::lumatrope
