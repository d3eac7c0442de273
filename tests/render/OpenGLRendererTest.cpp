/*
 * Tests the OpenGL renderer: which renderer is current, the format of its frame buffers, and how
 * it uploads images and raw pixel buffers into textures. Each upload is checked by reading the
 * texture back through a temporary read frame buffer. The result is compared pixel by pixel with
 * what the source holds, which exposes row padding, channel order, flipping and normalisation
 * errors. The fixture tests reach the renderer through Renderer::getInstance(), while the first
 * test builds and destroys renderers of its own.
 */
#include "render/OpenGLRenderer.h"
#include "render/OpenGLFbo.h"
#include "tests/platform/gl/GlTestContext.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/TextureSampler.h"

#include <array>
#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <gtest/gtest.h>

namespace quenlark::lumatrope::testing {
namespace {

using OpenGLRendererTest = GlTest;

// A texture's pixels, first stored row first, as 8-bit RGBA or as floats.
template <typename Pixel>
std::vector<Pixel> readTexture(const std::shared_ptr<Texture>& texture, GLenum type) {
    // The reference cast throws std::bad_cast if the texture is not an OpenGL one, since only an
    // OpenGL texture has a GL name to attach.
    const auto& glTexture = dynamic_cast<const OpenGLTexture&>(*texture);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // A frame buffer bound only for reading lets glReadPixels fetch level 0 of the texture without
    // disturbing the draw frame buffer binding.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, glTexture.getId(), 0);
    // One element per texel, so Pixel must hold exactly four components of `type`: Rgba8 for
    // GL_UNSIGNED_BYTE, glm::vec4 for GL_FLOAT.
    std::vector<Pixel> pixels(static_cast<std::size_t>(texture->getWidth() * texture->getHeight()));
    // Rows are packed with no padding, so the read fills exactly width × height elements of the
    // vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, texture->getWidth(), texture->getHeight(), GL_RGBA, type, pixels.data());
    // The read binding is reset to 0 before the frame buffer is deleted; the pack alignment is
    // left at 1.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

std::vector<Rgba8> readTextureBytes(const std::shared_ptr<Texture>& texture) {
    return readTexture<Rgba8>(texture, GL_UNSIGNED_BYTE);
}

// Distinct opaque colours, one per pixel, top row first as the toolkit stores them.
juce::Image makeImage(juce::Image::PixelFormat format, int width, int height) {
    juce::Image image(format, width, height, false);
    // Channels wrap at 256 through the uint8 cast: at x = 9 red is 40·9 + 1 = 361, stored as 105,
    // and pixel (2, 1) is (81, 52, 24).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y,
                             juce::Colour::fromRGB(static_cast<juce::uint8>(40 * x + 1),
                                                   static_cast<juce::uint8>(50 * y + 2),
                                                   static_cast<juce::uint8>(7 * (x + y) + 3)));
    return image;
}

// Gives one toolkit pixel as an 8-bit RGBA value, the same type the texture read-back yields, so
// the two compare directly.
Rgba8 colourAt(const juce::Image& image, int x, int y) {
    const juce::Colour colour = image.getPixelAt(x, y);
    return {colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()};
}

// Pixels of `image` in the area, in the order GL stores an upload of it: top row first.
std::vector<Rgba8> imagePixels(const juce::Image& image, juce::Rectangle<int> area) {
    std::vector<Rgba8> pixels;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            pixels.push_back(colourAt(image, x, y));
    return pixels;
}

// Renderer::getInstance() follows the most recently constructed renderer; destroying an older one
// leaves it in place, and destroying the current one clears it to null.
TEST(RendererInstanceTest, CurrentIsTheLastMadeAndIsClearedOnlyWithIt) {
    auto& testContext = platform::gl::GlTestContext::get();
    // The test context must be current before any renderer is built on it.
    ASSERT_TRUE(testContext.makeCurrent());

    auto first = std::make_unique<OpenGLRenderer>(testContext.getContext());
    EXPECT_EQ(Renderer::getInstance(), first.get());
    auto second = std::make_unique<OpenGLRenderer>(testContext.getContext());
    EXPECT_EQ(Renderer::getInstance(), second.get());
    EXPECT_EQ(second->getType(), RendererType::OpenGL);

    first.reset();
    EXPECT_EQ(Renderer::getInstance(), second.get());
    second.reset();
    EXPECT_EQ(Renderer::getInstance(), nullptr);
    dropHeadlessRenderer(); // a fixture's program-long renderer, if any, is no longer current
}

// A frame buffer made with only a size defaults to float storage, clamped edges and linear
// filtering, with bounds as (x, y, width, height) and opaque black contents.
TEST_F(OpenGLRendererTest, DefaultFrameBufferIsFloatClampedAndLinear) {
    auto fbo = Renderer::getInstance()->createFbo({3, 2});
    EXPECT_TRUE(fbo->isFloat32());
    EXPECT_EQ(fbo->getColorTexture()->getFormat(), (TextureFormat{false, true, WrapMode::ClampToEdge, 1}));
    EXPECT_EQ(fbo->getBounds(), glm::ivec4(0, 0, 3, 2));
    EXPECT_EQ(pixelAt(fbo, 2, 1), Rgba8(0, 0, 0, 255));

    // An explicit byte format turns the float storage off.
    auto byteFbo = Renderer::getInstance()->createFbo({3, 2}, {false, false, WrapMode::Repeat, 0});
    EXPECT_FALSE(byteFbo->isFloat32());
}

// Odd widths make rows that do not fill a multiple of four bytes.
TEST_F(OpenGLRendererTest, ImagesUploadExactlyWhateverTheirRowLayout) {
    // RGB images have 3 bytes per pixel, so a width of 5 gives 15-byte rows, which GL's default
    // unpack alignment of 4 would misread.
    juce::Image rgb = makeImage(juce::Image::RGB, 5, 3);
    juce::Image argb = makeImage(juce::Image::ARGB, 3, 2);
    juce::Image wideRgb = makeImage(juce::Image::RGB, 10, 4);
    struct {
        const char* name;
        juce::Image image;
        juce::Rectangle<int> area;
    } cases[] = {
        {"RGB 5x3", rgb, rgb.getBounds()},
        {"ARGB 3x2", argb, argb.getBounds()},
        {"RGB section", wideRgb, {3, 1, 5, 2}},
        {"ARGB section", argb, {1, 0, 2, 2}},
    };
    // For a section the BitmapData keeps the whole image's line stride, longer than the section's
    // own row, so the upload must skip the rest of each source row.
    for (auto& testCase : cases) {
        const juce::Image::BitmapData data(testCase.image, testCase.area.getX(), testCase.area.getY(),
                                           testCase.area.getWidth(), testCase.area.getHeight(),
                                           juce::Image::BitmapData::readOnly);
        auto texture = Renderer::getInstance()->createTexture(data);
        EXPECT_EQ(texture->getSize(), glm::ivec2(testCase.area.getWidth(), testCase.area.getHeight()));
        EXPECT_EQ(readTextureBytes(texture), imagePixels(testCase.image, testCase.area)) << testCase.name;
    }
    // After all uploads the unpack state must be back at GL's defaults, alignment 4 and row length
    // 0, so later uploads are not skewed; rowLength starts at -1 so that a query that writes
    // nothing cannot pass.
    GLint alignment = 0, rowLength = -1;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(rowLength, 0);
}

// A toolkit image is stored top row first, so its texture is marked flipped and its t coordinate
// runs from 1 down to 0; drawing with those coordinates puts the top row back on top.
TEST_F(OpenGLRendererTest, ImageTextureIsFlippedAndDrawsUpright) {
    juce::Image image(juce::Image::RGB, 1, 2, false);
    image.setPixelAt(0, 0, juce::Colours::red);  // top row
    image.setPixelAt(0, 1, juce::Colours::blue); // bottom row
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    auto texture = Renderer::getInstance()->createTexture(data);
    EXPECT_EQ(texture->getFormat(), (TextureFormat{true, false, WrapMode::ClampToEdge, 1}));
    const TexCoordRect coords = texture->getTexCoords();
    EXPECT_EQ(coords, (TexCoordRect{0.0f, 1.0f, 1.0f, 0.0f}));

    // GL frame buffers count rows from the bottom, so row 1 of this 1×2 target is its top.
    auto target = std::make_shared<OpenGLFbo>(glm::ivec2(1, 2), TextureFormat{});
    TextureSampler().draw(dynamic_cast<const OpenGLTexture&>(*texture), *target,
                          {coords.s0, coords.t0, coords.s1, coords.t1});
    EXPECT_EQ(pixelAt(target, 0, 1), Rgba8(255, 0, 0, 255)); // top of the frame buffer
    EXPECT_EQ(pixelAt(target, 0, 0), Rgba8(0, 0, 255, 255));
}

// Single-channel images are alpha masks: each value v becomes (v, v, v, v).
TEST_F(OpenGLRendererTest, SingleChannelImageIsConvertedBeforeUpload) {
    // Values follow 10 + 40x + 100y, e.g. (2, 1) holds 190.
    juce::Image mask(juce::Image::SingleChannel, 3, 2, true);
    {
        // The write view sits in its own scope, so it is gone before the read-only view below is
        // made.
        juce::Image::BitmapData pixels(mask, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                *pixels.getPixelPointer(x, y) = static_cast<juce::uint8>(10 + 40 * x + 100 * y);
    }
    const juce::Image::BitmapData data(mask, juce::Image::BitmapData::readOnly);
    auto texture = Renderer::getInstance()->createTexture(data, {});
    std::vector<Rgba8> expected;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            expected.emplace_back(static_cast<std::uint8_t>(10 + 40 * x + 100 * y));
    EXPECT_EQ(readTextureBytes(texture), expected);
}

// Byte pixels stay bytes when the storage is float: values arrive as v / 255.
TEST_F(OpenGLRendererTest, FloatFormatStoresByteSourcesNormalised) {
    // Float storage with nearest filtering; both the image path and the raw byte path are checked
    // with it.
    const TextureFormat floatFormat{false, true, WrapMode::ClampToEdge, 0};
    juce::Image rgb = makeImage(juce::Image::RGB, 3, 1);
    const juce::Image::BitmapData data(rgb, juce::Image::BitmapData::readOnly);
    // Two raw RGBA pixels; as floats they read 1, 128/255, 0, 1 and 51/255 = 0.2, 0, 204/255 =
    // 0.8, 102/255 = 0.4.
    const std::array<std::uint8_t, 8> rgba{255, 128, 0, 255, 51, 0, 204, 102};

    const std::shared_ptr<Texture> textures[] = {
        Renderer::getInstance()->createTexture(data, floatFormat),
        Renderer::getInstance()->createTexture(rgba.data(), glm::ivec2(2, 1), 0, floatFormat),
    };
    for (const auto& texture : textures)
        EXPECT_TRUE(texture->getFormat().float32);

    // The tolerance of 1e-6 per channel is far finer than one byte step of 1/255, so any value
    // that is not exactly v / 255 fails.
    const auto near = [](glm::vec4 actual, glm::vec4 expected) {
        return glm::all(glm::lessThan(glm::abs(actual - expected), glm::vec4(1e-6f)));
    };
    const auto fromImage = readTexture<glm::vec4>(textures[0], GL_FLOAT);
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(near(fromImage[static_cast<std::size_t>(x)], glm::vec4(colourAt(rgb, x, 0)) / 255.0f));
    const auto fromBytes = readTexture<glm::vec4>(textures[1], GL_FLOAT);
    EXPECT_TRUE(near(fromBytes[0], glm::vec4(1.0f, 128.0f / 255.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(near(fromBytes[1], glm::vec4(0.2f, 0.0f, 0.8f, 0.4f)));
}

TEST_F(OpenGLRendererTest, TightBgrPixelsOfOddWidthUploadExactly) {
    std::vector<std::uint8_t> bgr;
    std::vector<Rgba8> expected;
    // Source bytes are blue, green, red per pixel with no padding: pixel i holds B = 16i + 2, G =
    // 16i + 1, R = 16i, e.g. i = 14 gives R 224, G 225, B 226, and it must read back as opaque
    // RGBA in that order.
    for (int i = 0; i < 5 * 3; ++i) {
        const auto value = static_cast<std::uint8_t>(i * 16);
        bgr.insert(bgr.end(),
                   {static_cast<std::uint8_t>(value + 2), static_cast<std::uint8_t>(value + 1), value});
        expected.emplace_back(value, value + 1, value + 2, 255);
    }
    // Given only a size, the five-pixel rows are taken as tightly packed 15-byte rows.
    auto texture = Renderer::getInstance()->createTexture(bgr.data(), glm::ivec2(5, 3));
    EXPECT_EQ(texture->getFormat(), (TextureFormat{false, false, WrapMode::ClampToEdge, 1}));
    EXPECT_EQ(readTextureBytes(texture), expected);
}

} // namespace
} // namespace quenlark::lumatrope::testing
