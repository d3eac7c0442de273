/*
 * Checks OpenGLFbo under the shared GL test fixture. The tests cover what a new or cleared buffer
 * holds and float storage beyond [0, 1], plus blits at the same size, stretched and in part.
 * Further tests check how long the colour texture lives and when needsResize asks for a new
 * buffer. Others wrap a frame buffer made with bare GL, and check the status texts and how often
 * an incomplete status is reported.
 */
#include "render/OpenGLFbo.h"
#include "render/ShaderProcessor.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/TextureSampler.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope::testing {
namespace {

using OpenGLFboTest = GlTest;

// The two formats differ only in the second field, which the tests print as float32.
const TextureFormat bytes{false, false, WrapMode::ClampToEdge, 1};
const TextureFormat floats{false, true, WrapMode::ClampToEdge, 1};

TEST_F(OpenGLFboTest, NewBufferIsOpaqueBlackAndClearedBufferTransparent) {
    for (const TextureFormat& format : {bytes, floats}) {
        auto fbo = std::make_shared<OpenGLFbo>(glm::ivec2(3, 2), format);
        // Before any clear, each pixel reads opaque black.
        for (const Rgba8 pixel : readPixels(fbo))
            EXPECT_EQ(pixel, Rgba8(0, 0, 0, 255)) << "float32 " << format.float32;
        fbo->clear();
        for (const Rgba8 pixel : readPixels(fbo))
            EXPECT_EQ(pixel, Rgba8(0, 0, 0, 0)) << "float32 " << format.float32;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// `sampled` is first bound as a pass input. Clearing it and then a buffer never used must both
// leave zero.
TEST_F(OpenGLFboTest, ClearsBuffersOneAfterTheOtherAfterAPassSampledOne) {
    const auto target = makeFbo({32, 24}, {51, 51, 51, 255});
    const auto sampled = makeFbo({32, 24}, {10, 20, 30, 255});
    const auto other = makeFbo({32, 24}, {10, 20, 30, 255});
    ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(sampled->getColorTexture());
    copy.draw(target);
    sampled->clear();
    other->clear();
    EXPECT_EQ(pixelAt(sampled, 3, 3), Rgba8(0));
    EXPECT_EQ(pixelAt(other, 3, 3), Rgba8(0));
}

TEST_F(OpenGLFboTest, FloatBufferHoldsValuesAboveOne) {
    auto fbo = std::make_shared<OpenGLFbo>(glm::ivec2(2, 2), floats);
    EXPECT_TRUE(fbo->isFloat32());
    EXPECT_TRUE(fbo->getColorTexture()->getFormat().float32);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->getId());
    glClearColor(2.5f, -0.5f, 40.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A float buffer keeps 2.5, −0.5 and 40 without clamping to [0, 1].
    for (const glm::vec4 pixel : readFloatPixels(fbo))
        EXPECT_EQ(pixel, glm::vec4(2.5f, -0.5f, 40.0f, 1.0f));

    auto byteFbo = std::make_shared<OpenGLFbo>(glm::ivec2(2, 2), bytes);
    EXPECT_FALSE(byteFbo->isFloat32());
    EXPECT_FALSE(byteFbo->getColorTexture()->getFormat().float32);
}

TEST_F(OpenGLFboTest, BlitCopiesEqualSizesExactlyAndStretchesWithNearest) {
    const Rgba8 red(255, 0, 0, 255), green(0, 255, 0, 128);
    auto texture = makeTexture({2, 1}, {red, green}, {false, false, WrapMode::ClampToEdge, 0});
    auto source = std::make_shared<OpenGLFbo>(glm::ivec2(2, 1), bytes);
    // Fills the two-pixel source from the texture, using the full texture coordinate rectangle.
    TextureSampler().draw(*texture, *source, {0.0f, 0.0f, 1.0f, 1.0f});

    auto same = std::make_shared<OpenGLFbo>(glm::ivec2(2, 1), bytes);
    source->blitTo(same);
    // At equal sizes the blit copies exactly, including green's alpha of 128.
    EXPECT_EQ(readPixels(same), (std::vector<Rgba8>{red, green}));

    auto wide = std::make_shared<OpenGLFbo>(glm::ivec2(6, 1), bytes);
    source->blitTo(wide);
    // Nearest stretching from 2 to 6 repeats each source pixel three times.
    EXPECT_EQ(readPixels(wide), (std::vector<Rgba8>{red, red, red, green, green, green}));

    auto partial = std::make_shared<OpenGLFbo>(glm::ivec2(3, 1), bytes);
    partial->clear();
    // The rectangles read as x0, y0, x1, y1: source pixel 1, green, goes to target pixel 2, and
    // the rest stays cleared.
    source->blitTo(partial, {1, 0, 2, 1}, {2, 0, 3, 1});
    EXPECT_EQ(readPixels(partial), (std::vector<Rgba8>{Rgba8(0), Rgba8(0), green}));
}

TEST_F(OpenGLFboTest, ColourTextureOutlivesTheFrameBuffer) {
    auto fbo = std::make_shared<OpenGLFbo>(glm::ivec2(2, 2), bytes);
    const GLuint framebuffer = fbo->getId();
    auto texture = std::dynamic_pointer_cast<OpenGLTexture>(fbo->getColorTexture());
    ASSERT_NE(texture, nullptr);
    const GLuint name = texture->getId();
    // Releasing the frame buffer deletes its GL frame buffer, but the texture pointer held here
    // keeps the colour texture.
    fbo.reset();
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(glIsTexture(name));
    texture.reset();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(OpenGLFboTest, NeedsResizeForEmptyOrDifferentSize) {
    auto fbo = std::make_shared<OpenGLFbo>(glm::ivec2(4, 3), bytes);
    // A null buffer always needs a new one, and so does any change in width or height.
    EXPECT_TRUE(needsResize(nullptr, {4, 3}));
    EXPECT_TRUE(needsResize(fbo, {5, 3}));
    EXPECT_TRUE(needsResize(fbo, {4, 2}));
    EXPECT_FALSE(needsResize(fbo, {4, 3}));
}

TEST_F(OpenGLFboTest, WrapsAFrameBufferMadeElsewhereWithoutOwningIt) {
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, 2, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    {
        // The wrapper reads the attached texture's description: RGBA32F makes it float32 and
        // GL_REPEAT gives WrapMode::Repeat. The texture coordinates come back with the vertical
        // axis flipped, 1 to 0.
        auto wrapped = std::make_shared<OpenGLFbo>(framebuffer, glm::ivec2(3, 2), true);
        EXPECT_EQ(readPixels(wrapped)[0], Rgba8(0, 0, 0, 255));
        auto colour = std::dynamic_pointer_cast<OpenGLTexture>(wrapped->getColorTexture());
        EXPECT_EQ(colour->getTarget(), static_cast<GLenum>(GL_TEXTURE_2D));
        EXPECT_EQ(colour->getSize(), glm::ivec2(3, 2));
        EXPECT_EQ(colour->getFormat(), (TextureFormat{true, true, WrapMode::Repeat, 0}));
        EXPECT_EQ(colour->getTexCoords(), (TexCoordRect{0.0f, 1.0f, 1.0f, 0.0f}));
        EXPECT_TRUE(wrapped->isFloat32());
    }
    // The wrapper deleted neither object, so the test deletes them itself.
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// Each status maps to one line of text; a complete buffer maps to the empty string.
TEST(FramebufferStatusTest, EachStatusHasItsLine) {
    const std::pair<GLenum, const char*> cases[] = {
        {GL_FRAMEBUFFER_COMPLETE, ""},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Framebuffer incomplete: incomplete attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "Framebuffer incomplete: missing attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "Framebuffer incomplete: missing draw buffer"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "Framebuffer incomplete: missing read buffer"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "Unsupported framebuffer format"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "Framebuffer incomplete: incomplete multisample"},
        {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS,
         "Framebuffer incomplete: not all attached images are layered"},
        {GL_FRAMEBUFFER_UNDEFINED, "Framebuffer invalid: unknown reason"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(framebufferStatusText(status), text);
}

// Standard output has every line, the console the first of the run.
TEST_F(OpenGLFboTest, IncompleteFrameBufferWritesItsLineAndStaysUsable) {
    // Counts console lines by level and text.
    foundation::testing::ConsoleRecorder console;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    ::testing::internal::CaptureStdout();
    // A frame buffer with no attachment is incomplete. Both checks write to standard output, but
    // the console line appears once.
    checkFramebufferStatus();
    checkFramebufferStatus();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Framebuffer incomplete: missing attachment\nFramebuffer incomplete: missing attachment\n");
    EXPECT_EQ(console.count(2, "Framebuffer incomplete: missing attachment: what is drawn into it is lost (is "
                               "the render size larger than the graphics allow?)"),
              1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);

    ::testing::internal::CaptureStdout();
    // A new complete buffer writes nothing to standard output.
    auto fbo = std::make_shared<OpenGLFbo>(glm::ivec2(1, 1), bytes);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
} // namespace quenlark::lumatrope::testing
