#pragma once

#include "platform/gl/GlContextHold.h"

#include <epoxy/gl.h>

namespace quenlark::lumatrope {

// The full-screen quad of the shader and blend passes: a vertex array whose four
// vertices, drawn as a triangle strip, cover clip space from -1 to 1, with texture
// coordinates from 0 to 1. Each attribute gets its buffer only when the program has it.
class QuadVertexArray {
  public:
    QuadVertexArray(GLuint program, const char* positionAttribute, const char* texCoordAttribute);
    ~QuadVertexArray();

    QuadVertexArray(const QuadVertexArray&) = delete;
    QuadVertexArray& operator=(const QuadVertexArray&) = delete;

    // Binds the vertex array and draws the strip; the binding stays.
    void draw() const;

  private:
    // First, so that it ends last: the names are freed in the context that made them.
    platform::gl::GlContextHold contextHold;
    GLuint vertexArray = 0;
    GLuint positionBuffer = 0;
    GLuint texCoordBuffer = 0;
};

} // namespace quenlark::lumatrope
