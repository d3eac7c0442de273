#include "render/ShaderProcessor.h"

#include "foundation/diagnostics/Console.h"
#include "render/Renderer.h"

#include <exception>
#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

std::unique_ptr<ShaderProcessorImpl> makeFromLibrary(const std::string& vertexName,
                                                     const std::string& fragmentName) {
    Renderer* renderer = Renderer::getInstance();
    if (renderer == nullptr)
        throw std::runtime_error("no renderer exists yet");
    return renderer->createShaderProcessor(renderer->createShaderFromLibrary(vertexName, fragmentName));
}

} // namespace

ShaderProcessor::ShaderProcessor(const std::string& vertexName, const std::string& fragmentName) {
    try {
        impl = makeFromLibrary(vertexName, fragmentName);
    } catch (const std::exception& error) {
        foundation::Console::write(foundation::ConsoleMessage(
            2, "Error creating shader " + vertexName + "/" + fragmentName + ":\n" + error.what() +
                   ". Please report this issue to " + shaderErrorSupportAddress + "."));
        impl = std::make_unique<NoopShaderProcessorImpl>();
        built = false;
    }
}

ShaderProcessor::ShaderProcessor(std::shared_ptr<Shader> shader)
    : impl(Renderer::getInstance()->createShaderProcessor(std::move(shader))) {}

ShaderProcessor::~ShaderProcessor() = default;

void ShaderProcessor::draw(const std::shared_ptr<Fbo>& target) {
    impl->draw(target);
}

void ShaderProcessor::setInputTexture(const std::shared_ptr<Texture>& texture) {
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
