#pragma once

#include "render/OpenGLShader.h"
#include "render/QuadVertexArray.h"
#include "render/ShaderProcessorImpl.h"

#include <unordered_map>

namespace quenlark::lumatrope {

// A full-screen pass on OpenGL: every draw sets the target's viewport and frame buffer,
// turns blending off, clears to transparent black, binds the textures to units 0, 1, ...
// (an empty texture binds none, so its sampler reads black), sends the changed uniforms
// and draws the quad. Bindings are left as set. An empty target draws nothing. Needs a
// current context.
class OpenGLShaderProcessorImpl : public ShaderProcessorImpl {
  public:
    explicit OpenGLShaderProcessorImpl(std::shared_ptr<OpenGLShader> shader);

    void draw(const std::shared_ptr<Fbo>& target) override;
    void setTexture(foundation::Symbol samplerName, const std::shared_ptr<Texture>& texture) override;
    std::shared_ptr<Uniform> getUniform(foundation::Symbol name) override;
    // Every active uniform with a location, samplers and "ciModelViewProjection" included.
    std::vector<foundation::Symbol> getUniformNames() override;

  private:
    void bindTextures();

    std::shared_ptr<OpenGLShader> shader;
    QuadVertexArray quad;
    std::unordered_map<foundation::Symbol, int> uniformLocations;
    std::unordered_map<foundation::Symbol, std::shared_ptr<Texture>> textures;
};

} // namespace quenlark::lumatrope
