#pragma once

#include "render/Fbo.h"
#include "render/OpenGLTexture.h"

#include <glm/gtc/type_precision.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

namespace quenlark::lumatrope::testing {

using Rgba8 = glm::u8vec4;

// Nearest sampling, clamped at the edges, no mipmaps: each texel shows as it is.
inline constexpr TextureFormat nearest{false, false, WrapMode::ClampToEdge, 0};

// Makes the headless test context current with a current renderer, made the first time and
// kept as long as the program runs, as an output window's is. False without a GL context.
bool makeHeadlessRendererCurrent();
// Ends the headless renderer (no renderer is current after it); the next call above makes
// a new one.
void dropHeadlessRenderer();

// A fixture that makes the headless test context current before each test, with a
// current renderer.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
};

// A frame buffer filled with one colour (nearest filtering).
std::shared_ptr<Fbo> makeFbo(glm::ivec2 size, Rgba8 fill = {0, 0, 0, 0}, bool float32 = false);

// An 8-bit RGBA texture from pixels given bottom row first.
std::shared_ptr<OpenGLTexture> makeTexture(glm::ivec2 size, const std::vector<Rgba8>& pixels,
                                           TextureFormat format = {});
// A texture of one colour.
std::shared_ptr<OpenGLTexture> makeTexture(glm::ivec2 size, Rgba8 color, TextureFormat format = {});

// The frame buffer's pixels, bottom row first, as 8-bit RGBA (float buffers are
// converted by GL) or as floats.
std::vector<Rgba8> readPixels(const std::shared_ptr<Fbo>& fbo);
std::vector<glm::vec4> readFloatPixels(const std::shared_ptr<Fbo>& fbo);
Rgba8 pixelAt(const std::shared_ptr<Fbo>& fbo, int x, int y);

// Collects what is logged through spdlog's default logger while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();

    std::string text() const { return stream.str(); }
    int count(const std::string& line) const;

  private:
    std::ostringstream stream;
    std::shared_ptr<spdlog::logger> previous;
};

// Within one step of an 8-bit channel.
::testing::AssertionResult nearColor(Rgba8 actual, Rgba8 expected, int tolerance = 1);

} // namespace quenlark::lumatrope::testing
