#pragma once

#include "render/OpenGLFbo.h"
#include "render/OpenGLTexture.h"

#include <epoxy/gl.h>
#include <glm/vec4.hpp>

namespace quenlark::lumatrope::testing {

// Draws a texture over a whole frame buffer with plain GL, so that texture tests see
// what sampling gives: the frame buffer's lower-left corner gets texture coordinate
// (range.x, range.y), its upper-right corner (range.z, range.w).
class TextureSampler {
  public:
    TextureSampler();
    ~TextureSampler();

    TextureSampler(const TextureSampler&) = delete;
    TextureSampler& operator=(const TextureSampler&) = delete;

    void draw(const OpenGLTexture& texture, OpenGLFbo& target, glm::vec4 range);

  private:
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};

} // namespace quenlark::lumatrope::testing
