#pragma once

#include "render/Renderer.h"

namespace quenlark::platform::gl {
class GlContext;
class GlSurface;
} // namespace quenlark::platform::gl

namespace quenlark::lumatrope {

// The renderer on OpenGL 3.2 core. Made by each output window once its context exists
// (the one made last is current); it makes the context current on the window's surface,
// or without a surface when none is given, and holds the context. Every object it makes is
// valid wherever the program's one context is current, and holds it too.
class OpenGLRenderer : public Renderer {
  public:
    explicit OpenGLRenderer(platform::gl::GlContext& context,
                            const platform::gl::GlSurface* surface = nullptr);

    void beginFrame() override {}
    void endFrame() override {}
    RendererType getType() const override { return RendererType::OpenGL; }

    std::unique_ptr<ShaderProcessorImpl> createShaderProcessor(std::shared_ptr<Shader> shader) override;
    std::unique_ptr<BlendProcessorImpl> createBlendProcessor(BlendProcessorMode mode) override;
    std::unique_ptr<PolygonProcessorImpl> createPolygonProcessor() override;

    std::shared_ptr<Fbo> createFbo(glm::ivec2 size, TextureFormat format) override;
    std::shared_ptr<Fbo> createFbo(glm::ivec2 size) override;
    std::shared_ptr<Texture> createTexture(const std::uint8_t* bgrPixels, glm::ivec2 size) override;
    std::shared_ptr<Texture> createTexture(const juce::Image::BitmapData& data,
                                           TextureFormat format) override;
    std::shared_ptr<Texture> createTexture(const juce::Image::BitmapData& data) override;
    std::shared_ptr<Texture> createTexture(const void* rgbaPixels, glm::ivec2 size, int,
                                           TextureFormat format) override;

    std::shared_ptr<Shader> createShaderFromSources(const std::string& vertexSource,
                                                    const std::string& fragmentSource) override;
    std::shared_ptr<Shader> createShaderFromLibrary(const std::string& vertexName,
                                                    const std::string& fragmentName) override;

  private:
    std::shared_ptr<platform::gl::GlContext> context;
};

} // namespace quenlark::lumatrope
