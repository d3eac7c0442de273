/*
 * Implements every renderer factory with objects that keep only sizes and formats. Frame buffers
 * and textures report the dimensions they were made with, while their blits, clears and draws do
 * nothing. Shaders hand out no-op uniforms, and every processor ignores its draws. Engine code
 * that asks for a size, bounds or format therefore still gets consistent answers, yet no GL work
 * happens.
 */
#include "tests/engine/support/NullRenderer.h"

#include "render/ShaderProcessorImpl.h"
#include "render/Uniform.h"

namespace engine_testing {

namespace {

using namespace quenlark::lumatrope;

// Holds only its size and format; its texture coordinates come back as a default-constructed rect.
class NullTexture : public Texture {
  public:
    NullTexture(glm::ivec2 textureSize, TextureFormat textureFormat)
        : Texture(textureFormat), size(textureSize) {}
    int getWidth() const override { return size.x; }
    int getHeight() const override { return size.y; }
    glm::ivec2 getSize() const override { return size; }
    glm::ivec4 getBounds() const override { return {0, 0, size.x, size.y}; }
    TexCoordRect getTexCoords() const override { return {}; }

  private:
    glm::ivec2 size;
};

// The colour texture is made once, with the same size and format, and every getColorTexture call
// returns that same object.
class NullFbo : public Fbo {
  public:
    NullFbo(glm::ivec2 fboSize, TextureFormat format)
        : size(fboSize), texture(std::make_shared<NullTexture>(fboSize, format)) {}
    int getWidth() const override { return size.x; }
    int getHeight() const override { return size.y; }
    glm::ivec2 getSize() const override { return size; }
    glm::ivec4 getBounds() const override { return {0, 0, size.x, size.y}; }
    void blitTo(const std::shared_ptr<Fbo>&, glm::ivec4, glm::ivec4) override {}
    void blitTo(const std::shared_ptr<Fbo>&) override {}
    std::shared_ptr<Texture> getColorTexture() const override { return texture; }
    // Answers from the format the buffer was created with.
    bool isFloat32() const override { return texture->getFormat().float32; }
    void clear() override {}

  private:
    glm::ivec2 size;
    std::shared_ptr<Texture> texture;
};

// Each lookup returns a new no-op uniform, so values set on it are not remembered.
class NullShader : public Shader {
  public:
    std::shared_ptr<Uniform> getUniform(quenlark::foundation::Symbol) override {
        return std::make_shared<NoopUniform>();
    }
};

class NullBlendProcessor : public BlendProcessorImpl {
  public:
    void draw(const std::shared_ptr<Fbo>&, const std::shared_ptr<Texture>&, float, glm::vec4) override {}
};

class NullPolygonProcessor : public PolygonProcessorImpl {
  public:
    void draw(const std::shared_ptr<Fbo>&, const std::vector<glm::vec2>&,
              const std::vector<std::uint32_t>&) override {}
    void setColor(glm::vec4) override {}
};

// The two formats differ only in their second field. createFbo without a format uses floats, and
// textures built from raw bytes or from an image without a format use bytes.
const TextureFormat bytes{false, false, WrapMode::ClampToEdge, 1};
const TextureFormat floats{false, true, WrapMode::ClampToEdge, 1};

} // namespace

// The shader is ignored; the no-op implementation comes from the shader processor support code.
std::unique_ptr<ShaderProcessorImpl> NullRenderer::createShaderProcessor(std::shared_ptr<Shader>) {
    return std::make_unique<NoopShaderProcessorImpl>();
}
std::unique_ptr<BlendProcessorImpl> NullRenderer::createBlendProcessor(BlendProcessorMode) {
    return std::make_unique<NullBlendProcessor>();
}
std::unique_ptr<PolygonProcessorImpl> NullRenderer::createPolygonProcessor() {
    return std::make_unique<NullPolygonProcessor>();
}
std::shared_ptr<Fbo> NullRenderer::createFbo(glm::ivec2 size, TextureFormat format) {
    return std::make_shared<NullFbo>(size, format);
}
std::shared_ptr<Fbo> NullRenderer::createFbo(glm::ivec2 size) {
    // Frame buffers made without a format get the floats format.
    return std::make_shared<NullFbo>(size, floats);
}
// The pixel data is ignored; only the size is kept.
std::shared_ptr<Texture> NullRenderer::createTexture(const std::uint8_t*, glm::ivec2 size) {
    return std::make_shared<NullTexture>(size, bytes);
}
// Only the image's width and height are kept; its pixels are never read.
std::shared_ptr<Texture> NullRenderer::createTexture(const juce::Image::BitmapData& data,
                                                     TextureFormat format) {
    return std::make_shared<NullTexture>(glm::ivec2(data.width, data.height), format);
}
std::shared_ptr<Texture> NullRenderer::createTexture(const juce::Image::BitmapData& data) {
    return std::make_shared<NullTexture>(glm::ivec2(data.width, data.height), bytes);
}
std::shared_ptr<Texture> NullRenderer::createTexture(const void*, glm::ivec2 size, int,
                                                     TextureFormat format) {
    return std::make_shared<NullTexture>(size, format);
}
// Sources are never compiled, so shader text with errors still yields a shader.
std::shared_ptr<Shader> NullRenderer::createShaderFromSources(const std::string&, const std::string&) {
    return std::make_shared<NullShader>();
}
std::shared_ptr<Shader> NullRenderer::createShaderFromLibrary(const std::string&, const std::string&) {
    return std::make_shared<NullShader>();
}

} // namespace engine_testing
