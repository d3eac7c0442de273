#pragma once

#include "render/BlendProcessorImpl.h"
#include "render/OpenGLShader.h"
#include "render/QuadVertexArray.h"
#include "render/Texture.h"

#include <glm/mat4x4.hpp>

#include <optional>

namespace quenlark::lumatrope {

// The matrix that maps the quad from -1..1 onto rect {x0, y0, x1, y1} of a target of
// that size (in pixels); the whole target gives the identity.
glm::mat4 blendRectMatrix(glm::vec4 rect, glm::ivec2 targetSize);

// A blend pass on OpenGL: draws a texture, times the opacity, into a rectangle of the
// target with GL blending (source factor one; destination factor one, or one minus
// source alpha for Over); Replace clears the target first. The matrix and the texture
// coordinates are sent only when they change. Blending is left on. An empty texture or
// target draws nothing. Needs a current context.
class OpenGLBlendProcessorImpl : public BlendProcessorImpl {
  public:
    explicit OpenGLBlendProcessorImpl(BlendProcessorMode mode);

    void draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture, float opacity,
              glm::vec4 rect) override;

  private:
    GLint locationOf(const char* name) const;
    void sendMatrix(const glm::mat4& matrix);
    void sendTexCoords(const TexCoordRect& texCoords);

    std::shared_ptr<OpenGLShader> shader;
    QuadVertexArray quad;
    BlendProcessorMode mode;
    GLint modelViewProjectionLocation;
    GLint tex0Location;
    GLint texCoordOffsetLocation;
    GLint texCoordScaleLocation;
    GLint opacityLocation;
    std::optional<glm::mat4> lastMatrix;
    std::optional<TexCoordRect> lastTexCoords;
};

} // namespace quenlark::lumatrope
