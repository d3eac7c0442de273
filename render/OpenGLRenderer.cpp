/*
 * Creates the OpenGL forms of every pass, frame buffer, texture and shader that the rest of the
 * program asks a renderer for. The constructor makes the given context current and keeps a shared
 * owner of it, so the context lives at least as long as the renderer. After that, each factory
 * only forwards its arguments to the matching OpenGL class, which works on whatever context is
 * current. Textures made from images go through ImageUpload, which supplies the pixel format, row
 * length and alignment for the upload.
 */
#include "render/OpenGLRenderer.h"

#include "platform/gl/GlContext.h"
#include "render/ImageUpload.h"
#include "render/OpenGLBlendProcessorImpl.h"
#include "render/OpenGLFbo.h"
#include "render/OpenGLPolygonProcessorImpl.h"
#include "render/OpenGLShader.h"
#include "render/OpenGLShaderProcessorImpl.h"
#include "render/OpenGLTexture.h"

#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

GLenum internalFormatFor(TextureFormat format) {
    // Only the float32 flag picks the storage: GL_RGBA32F, or else GL_RGBA with one byte per
    // channel. The other fields of the format do not affect it.
    return format.float32 ? GL_RGBA32F : GL_RGBA;
}

} // namespace

OpenGLRenderer::OpenGLRenderer(platform::gl::GlContext& glContext, const platform::gl::GlSurface* surface)
    : context(glContext.shared_from_this()) {
    // Either way a context is current once this returns, so the factories below can create GL
    // objects even without a window surface.
    if (surface != nullptr)
        context->makeCurrent(*surface);
    else
        context->makeCurrentWithoutSurface();
}

// An empty shader (or one of another renderer) is a caller's error, thrown, not a crash.
std::unique_ptr<ShaderProcessorImpl> OpenGLRenderer::createShaderProcessor(std::shared_ptr<Shader> shader) {
    // The cast yields null both for a null pointer and for a shader of another class, and both
    // cases end in the throw.
    auto openGLShader = std::dynamic_pointer_cast<OpenGLShader>(std::move(shader));
    if (!openGLShader)
        throw std::invalid_argument("A shader pass needs a built OpenGL shader");
    return std::make_unique<OpenGLShaderProcessorImpl>(std::move(openGLShader));
}

std::unique_ptr<BlendProcessorImpl> OpenGLRenderer::createBlendProcessor(BlendProcessorMode mode) {
    return std::make_unique<OpenGLBlendProcessorImpl>(mode);
}

std::unique_ptr<PolygonProcessorImpl> OpenGLRenderer::createPolygonProcessor() {
    return std::make_unique<OpenGLPolygonProcessorImpl>();
}

std::shared_ptr<Fbo> OpenGLRenderer::createFbo(glm::ivec2 size, TextureFormat format) {
    return std::make_shared<OpenGLFbo>(size, format);
}

std::shared_ptr<Fbo> OpenGLRenderer::createFbo(glm::ivec2 size) {
    return createFbo(size, {false, true, WrapMode::ClampToEdge, 1});
}

// Byte sources always upload as unsigned bytes, tightly packed rows included.
std::shared_ptr<Texture> OpenGLRenderer::createTexture(const std::uint8_t* bgrPixels, glm::ivec2 size) {
    return std::make_shared<OpenGLTexture>(bgrPixels, GL_BGR, GL_RGBA, size, 0,
                                           TextureFormat{false, false, WrapMode::ClampToEdge, 1});
}

std::shared_ptr<Texture> OpenGLRenderer::createTexture(const juce::Image::BitmapData& data,
                                                       TextureFormat format) {
    // ImageUpload turns the bitmap's memory layout into the source description, while the storage
    // still follows `format` through internalFormatFor.
    const ImageUpload upload(data);
    return std::make_shared<OpenGLTexture>(upload.getPixels(), upload.getPixelFormat(),
                                           internalFormatFor(format), glm::ivec2(data.width, data.height),
                                           upload.getRowLength(), format, upload.getAlignment());
}

std::shared_ptr<Texture> OpenGLRenderer::createTexture(const juce::Image::BitmapData& data) {
    return createTexture(data, {true, false, WrapMode::ClampToEdge, 1});
}

std::shared_ptr<Texture> OpenGLRenderer::createTexture(const void* rgbaPixels, glm::ivec2 size, int,
                                                       TextureFormat format) {
    // The int argument is ignored. A row length of 0 reads rows of size.x pixels, and the source
    // is read as unsigned bytes even when float32 asks for GL_RGBA32F storage.
    return std::make_shared<OpenGLTexture>(rgbaPixels, GL_RGBA, internalFormatFor(format), size, 0, format);
}

std::shared_ptr<Shader> OpenGLRenderer::createShaderFromSources(const std::string& vertexSource,
                                                                const std::string& fragmentSource) {
    return std::make_shared<OpenGLShader>(ShaderSources{vertexSource, fragmentSource});
}

std::shared_ptr<Shader> OpenGLRenderer::createShaderFromLibrary(const std::string& vertexName,
                                                                const std::string& fragmentName) {
    // lookUp runs in the delegated constructor before build, so a missing name throws before any
    // GL object exists.
    return std::make_shared<OpenGLShader>(ShaderLibraryNames{vertexName, fragmentName});
}

} // namespace quenlark::lumatrope
