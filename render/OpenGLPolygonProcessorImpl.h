#pragma once

#include "render/OpenGLShader.h"
#include "render/PolygonProcessorImpl.h"

namespace quenlark::lumatrope {

// A polygon pass on OpenGL: indexed triangles in one colour, added onto the target
// (blend factors one and one, no clearing). Geometry is uploaded at every draw; the
// pass unbinds what it bound and turns blending off afterwards. Indices past the vertices
// draw nothing and are logged once. Needs a current context.
class OpenGLPolygonProcessorImpl : public PolygonProcessorImpl {
  public:
    OpenGLPolygonProcessorImpl();
    ~OpenGLPolygonProcessorImpl() override;

    OpenGLPolygonProcessorImpl(const OpenGLPolygonProcessorImpl&) = delete;
    OpenGLPolygonProcessorImpl& operator=(const OpenGLPolygonProcessorImpl&) = delete;

    void draw(const std::shared_ptr<Fbo>& target, const std::vector<glm::vec2>& vertices,
              const std::vector<std::uint32_t>& indices) override;
    void setColor(glm::vec4 newColor) override { color = newColor; }

  private:
    void uploadGeometry(const std::vector<glm::vec2>& vertices, const std::vector<std::uint32_t>& indices);

    // First, so that it ends last: the names are freed in the context that made them.
    platform::gl::GlContextHold contextHold;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<OpenGLShader> shader;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint colorLocation = -1;
    GLint positionLocation = -1;
    bool outOfRangeReported = false;
};

} // namespace quenlark::lumatrope
