#pragma once

#include "render/OpenGLFbo.h"
#include "render/OpenGLShader.h"

#include <epoxy/gl.h>

#include <functional>

namespace quenlark::lumatrope::testing {

// A library program drawn over a whole frame buffer with nothing but GL calls: the
// baseline the shader pass is measured against. Same quad, same state as the pass.
class BareQuadDraw {
  public:
    explicit BareQuadDraw(const OpenGLShader& shader);
    ~BareQuadDraw();

    BareQuadDraw(const BareQuadDraw&) = delete;
    BareQuadDraw& operator=(const BareQuadDraw&) = delete;

    GLuint getProgram() const { return program; }

    // Clears the target and draws; `bindInputs` runs with the program in use, to bind
    // textures and set uniforms.
    void draw(const OpenGLFbo& target, const std::function<void()>& bindInputs) const;

  private:
    void attach(GLuint buffer, const char* attribute, const GLfloat* data, GLsizeiptr size) const;

    GLuint program;
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
};

} // namespace quenlark::lumatrope::testing
