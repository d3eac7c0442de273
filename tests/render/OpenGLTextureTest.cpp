/*
 * Tests how OpenGLTexture turns a TextureFormat into GL texture state and how that state samples.
 * Parameters are read back from GL directly. Sampling is checked by drawing small red–green strips
 * through TextureSampler into frame buffers and reading their pixels. The last test wraps a
 * texture made directly through GL, checking that its format is read back and that ownership
 * decides whether destruction deletes the GL name.
 */
#include "render/OpenGLTexture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/TextureSampler.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope::testing {
namespace {

using OpenGLTextureTest = GlTest;

const Rgba8 red(255, 0, 0, 255);
const Rgba8 green(0, 255, 0, 255);

// Binds the texture to GL_TEXTURE_2D only for the query and leaves that binding at 0 afterwards.
GLint parameterOf(const OpenGLTexture& texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

TEST_F(OpenGLTextureTest, FormatSetsAllThreeWrapAxesAndBothFilters) {
    // Wrap modes outside the three known values, here 7 and -1, fall back to clamp-to-edge.
    const std::pair<int, GLint> wraps[] = {{WrapMode::ClampToEdge, GL_CLAMP_TO_EDGE},
                                           {WrapMode::Repeat, GL_REPEAT},
                                           {WrapMode::MirroredRepeat, GL_MIRRORED_REPEAT},
                                           {7, GL_CLAMP_TO_EDGE},
                                           {-1, GL_CLAMP_TO_EDGE}};
    for (const auto& [wrapMode, expected] : wraps) {
        for (const int linearFilter : {0, 1}) {
            const OpenGLTexture texture({2, 2}, {false, false, wrapMode, linearFilter});
            for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
                EXPECT_EQ(parameterOf(texture, axis), expected) << "wrap mode " << wrapMode;
            // Any nonzero filter value means linear, for both minification and magnification.
            const GLint filter = linearFilter != 0 ? GL_LINEAR : GL_NEAREST;
            EXPECT_EQ(parameterOf(texture, GL_TEXTURE_MIN_FILTER), filter);
            EXPECT_EQ(parameterOf(texture, GL_TEXTURE_MAG_FILTER), filter);
        }
    }
}

// A 2-texel strip (red, green) drawn over 6 pixels from s = -1 to s = 2.
TEST_F(OpenGLTextureTest, WrapModesRepeatMirrorOrClampOutsideTheImage) {
    // Each pixel covers half a unit of s, one texel, so centres sit at s = -0.75, -0.25, 0.25,
    // 0.75, 1.25, 1.75; repeat keeps the fractional part (0.25 red, 0.75 green), mirror reflects
    // -0.75 to 0.75 and 1.25 to 0.75, and clamp holds s to the edge texels.
    const std::pair<int, std::vector<Rgba8>> cases[] = {
        {WrapMode::ClampToEdge, {red, red, red, green, green, green}},
        {WrapMode::Repeat, {red, green, red, green, red, green}},
        {WrapMode::MirroredRepeat, {green, red, red, green, green, red}},
    };
    TextureSampler sampler;
    for (const auto& [wrapMode, expected] : cases) {
        auto texture = makeTexture({2, 1}, {red, green}, {false, false, wrapMode, 0});
        auto target = std::make_shared<OpenGLFbo>(glm::ivec2(6, 1), TextureFormat{});
        sampler.draw(*texture, *target, {-1.0f, 0.5f, 2.0f, 0.5f});
        EXPECT_EQ(readPixels(target), expected) << "wrap mode " << wrapMode;
    }
}

// The same strip over 4 pixels: nearest picks texels, linear blends between their centres.
TEST_F(OpenGLTextureTest, FilterPicksNearestTexelOrBlends) {
    TextureSampler sampler;
    // Pixel centres fall at s = 0.125, 0.375, 0.625, 0.875, and texel centres at 0.25 and 0.75.
    auto target = std::make_shared<OpenGLFbo>(glm::ivec2(4, 1), TextureFormat{});

    sampler.draw(*makeTexture({2, 1}, {red, green}, {false, false, WrapMode::ClampToEdge, 0}), *target,
                 {0.0f, 0.5f, 1.0f, 0.5f});
    EXPECT_EQ(readPixels(target), (std::vector<Rgba8>{red, red, green, green}));

    sampler.draw(*makeTexture({2, 1}, {red, green}, {false, false, WrapMode::ClampToEdge, 1}), *target,
                 {0.0f, 0.5f, 1.0f, 0.5f});
    const auto pixels = readPixels(target);
    EXPECT_EQ(pixels[0], red);
    // s = 0.375 lies a quarter of the way from the red centre to the green one, so red is 0.75 ×
    // 255 ≈ 191 and green 64, within 2; s = 0.125 lies before the red centre and clamps to pure
    // red.
    EXPECT_TRUE(nearColor(pixels[1], Rgba8(191, 64, 0, 255), 2));
    EXPECT_TRUE(nearColor(pixels[2], Rgba8(64, 191, 0, 255), 2));
    EXPECT_EQ(pixels[3], green);
}

TEST_F(OpenGLTextureTest, TexCoordsSwapVerticallyWhenFlipped) {
    const OpenGLTexture upright({4, 2}, {false, false, WrapMode::ClampToEdge, 1});
    const OpenGLTexture flipped({4, 2}, {true, false, WrapMode::ClampToEdge, 1});
    EXPECT_EQ(upright.getTexCoords(), (TexCoordRect{0.0f, 0.0f, 1.0f, 1.0f}));
    // Flipping swaps only t0 and t1; the s range, the bounds and the target stay as for an upright
    // texture.
    EXPECT_EQ(flipped.getTexCoords(), (TexCoordRect{0.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(flipped.getBounds(), glm::ivec4(0, 0, 4, 2));
    EXPECT_EQ(flipped.getTarget(), static_cast<GLenum>(GL_TEXTURE_2D));
}

TEST_F(OpenGLTextureTest, WrappedTextureReadsItsFormatBackAndIsNotDeletedWhenNotOwned) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only the S wrap and the min filter are set on the raw texture; T and the mag filter keep
    // GL's defaults until it is wrapped.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 5, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        // With its last argument true the wrapper leaves the GL name alive when destroyed; the
        // format is read back from S and the min filter, and the T and mag checks show it is then
        // applied to every axis and both filters.
        const OpenGLTexture wrapped(GL_TEXTURE_2D, name, false, true);
        EXPECT_EQ(wrapped.getSize(), glm::ivec2(5, 3));
        EXPECT_EQ(wrapped.getFormat(), (TextureFormat{false, false, WrapMode::MirroredRepeat, 0}));
        EXPECT_EQ(parameterOf(wrapped, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
        EXPECT_EQ(parameterOf(wrapped, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    }
    EXPECT_TRUE(glIsTexture(name));
    { const OpenGLTexture owner(GL_TEXTURE_2D, name, false, false); }
    // With its last argument false the wrapper owns the name and deletes it on destruction.
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace
} // namespace quenlark::lumatrope::testing
