#pragma once

#include "render/BlendProcessorImpl.h"
#include "render/Fbo.h"
#include "render/PolygonProcessorImpl.h"
#include "render/RendererType.h"
#include "render/Shader.h"
#include "render/ShaderProcessorImpl.h"
#include "render/Texture.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quenlark::lumatrope {

// The graphics device: every frame buffer, texture, shader and drawing pass of the program
// is made through the current renderer. Message thread only, with the GL context current.
class Renderer {
  public:
    // The renderer made last; null before the first output window exists.
    static Renderer* getInstance();

    // Becomes the current renderer.
    Renderer();
    // Clears the current renderer only when it is this one.
    virtual ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called at the start of every render pass of a window.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    virtual RendererType getType() const = 0;

    virtual std::unique_ptr<ShaderProcessorImpl> createShaderProcessor(std::shared_ptr<Shader> shader) = 0;
    virtual std::unique_ptr<BlendProcessorImpl> createBlendProcessor(BlendProcessorMode mode) = 0;
    virtual std::unique_ptr<PolygonProcessorImpl> createPolygonProcessor() = 0;

    virtual std::shared_ptr<Fbo> createFbo(glm::ivec2 size, TextureFormat format) = 0;
    // The engine's working buffer: 32-bit float RGBA, clamped, linear.
    virtual std::shared_ptr<Fbo> createFbo(glm::ivec2 size) = 0;
    // Tightly packed 8-bit B, G, R triples, bottom row first; stored as 8-bit RGBA.
    virtual std::shared_ptr<Texture> createTexture(const std::uint8_t* bgrPixels, glm::ivec2 size) = 0;
    // A toolkit image's pixels, stored as 32-bit float RGBA when the format says so.
    virtual std::shared_ptr<Texture> createTexture(const juce::Image::BitmapData& data,
                                                   TextureFormat format) = 0;
    // A toolkit image as a flipped (top row first), 8-bit, clamped, linear texture.
    virtual std::shared_ptr<Texture> createTexture(const juce::Image::BitmapData& data) = 0;
    // 8-bit R, G, B, A pixels, bottom row first. The int is not read.
    virtual std::shared_ptr<Texture> createTexture(const void* rgbaPixels, glm::ivec2 size, int,
                                                   TextureFormat format) = 0;

    // Both throw std::runtime_error when the shader cannot be built.
    virtual std::shared_ptr<Shader> createShaderFromSources(const std::string& vertexSource,
                                                            const std::string& fragmentSource) = 0;
    virtual std::shared_ptr<Shader> createShaderFromLibrary(const std::string& vertexName,
                                                            const std::string& fragmentName) = 0;
};

} // namespace quenlark::lumatrope
