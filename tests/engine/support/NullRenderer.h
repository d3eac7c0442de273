/*
 * Declares a Renderer that overrides every creation hook and the frame begin and end calls with
 * versions doing no GL work. The engine can then run its frame logic on top of it while the
 * processor cost is measured.
 */
#pragma once

#include "render/Renderer.h"

namespace engine_testing {

// A renderer whose frame buffers, textures and passes do nothing, for measuring what the
// engine costs the processor without any GL work. Becomes the current renderer while it
// lives.
class NullRenderer : public quenlark::lumatrope::Renderer {
  public:
    using Fbo = quenlark::lumatrope::Fbo;
    using Shader = quenlark::lumatrope::Shader;
    using Texture = quenlark::lumatrope::Texture;
    using TextureFormat = quenlark::lumatrope::TextureFormat;

    // There is no per-frame state to set up or flush.
    void beginFrame() override {}
    void endFrame() override {}
    // Returns the enumeration's zero value rather than a named type.
    quenlark::lumatrope::RendererType getType() const override {
        return quenlark::lumatrope::RendererType(0);
    }

    // Each creation hook below returns an object that keeps only the requested size and format and
    // ignores all drawing.
    std::unique_ptr<quenlark::lumatrope::ShaderProcessorImpl>
        createShaderProcessor(std::shared_ptr<Shader>) override;
    std::unique_ptr<quenlark::lumatrope::BlendProcessorImpl>
        createBlendProcessor(quenlark::lumatrope::BlendProcessorMode) override;
    std::unique_ptr<quenlark::lumatrope::PolygonProcessorImpl> createPolygonProcessor() override;

    std::shared_ptr<Fbo> createFbo(glm::ivec2 size, TextureFormat format) override;
    std::shared_ptr<Fbo> createFbo(glm::ivec2 size) override;
    std::shared_ptr<Texture> createTexture(const std::uint8_t*, glm::ivec2 size) override;
    std::shared_ptr<Texture> createTexture(const juce::Image::BitmapData& data,
                                           TextureFormat format) override;
    std::shared_ptr<Texture> createTexture(const juce::Image::BitmapData& data) override;
    std::shared_ptr<Texture> createTexture(const void*, glm::ivec2 size, int, TextureFormat format) override;

    std::shared_ptr<Shader> createShaderFromSources(const std::string&, const std::string&) override;
    std::shared_ptr<Shader> createShaderFromLibrary(const std::string&, const std::string&) override;
};

} // namespace engine_testing
