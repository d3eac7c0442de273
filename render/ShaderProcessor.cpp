/*
 * Builds a ShaderProcessor's implementation through the current renderer and forwards every call
 * to it. The library constructor swaps a failed build for a no-op implementation, so impl is never
 * null afterwards; the shader constructor lets failures propagate.
 */
#include "render/ShaderProcessor.h"

#include "render/PassCreation.h"
#include "render/Renderer.h"

#include <exception>

namespace quenlark::lumatrope {

namespace {

std::unique_ptr<ShaderProcessorImpl> makeFromLibrary(const std::string& vertexName,
                                                     const std::string& fragmentName) {
    Renderer& renderer = rendererForPasses();
    // A missing renderer and a shader that cannot be built both throw from here, so the
    // constructor's one catch covers both.
    return renderer.createShaderProcessor(renderer.createShaderFromLibrary(vertexName, fragmentName));
}

} // namespace

ShaderProcessor::ShaderProcessor(const std::string& vertexName, const std::string& fragmentName) {
    try {
        impl = makeFromLibrary(vertexName, fragmentName);
    } catch (const std::exception& error) {
        writePassCreationError("shader " + vertexName + "/" + fragmentName, error);
        // A no-op implementation rather than null lets draw and the setters run unguarded.
        impl = std::make_unique<NoopShaderProcessorImpl>();
        // Read by canDraw, so callers can tell a no-op pass from a working one.
        built = false;
    }
}

// No catch here: an exception from the renderer leaves the object unconstructed.
ShaderProcessor::ShaderProcessor(std::shared_ptr<Shader> shader)
    : impl(rendererForPasses().createShaderProcessor(std::move(shader))) {}

ShaderProcessor::~ShaderProcessor() = default;

void ShaderProcessor::draw(const std::shared_ptr<Fbo>& target) {
    impl->draw(target);
}

void ShaderProcessor::setInputTexture(const std::shared_ptr<Texture>& texture) {
    // Made on the first call and reused by every later one.
    static const foundation::Symbol tex0("tex0");
    impl->setTexture(tex0, texture);
}

void ShaderProcessor::setTexture(foundation::Symbol samplerName, const std::shared_ptr<Texture>& texture) {
    impl->setTexture(samplerName, texture);
}

std::shared_ptr<Uniform> ShaderProcessor::getUniform(foundation::Symbol name) {
    return impl->getUniform(name);
}

std::vector<foundation::Symbol> ShaderProcessor::getUniformNames() {
    return impl->getUniformNames();
}

} // namespace quenlark::lumatrope
