/*
 * Draws a shader's program over a whole frame buffer, using a quad whose attributes are looked up
 * in that program. The constructor records which uniforms have locations and sets
 * ciModelViewProjection to identity when the program has it. draw then binds the target, puts the
 * program in use, assigns textures to units and uploads the staged uniforms, in that order, before
 * drawing.
 */
#include "render/OpenGLShaderProcessorImpl.h"

#include "render/OpenGLFbo.h"
#include "render/OpenGLTexture.h"

#include <glm/mat4x4.hpp>

namespace quenlark::lumatrope {

OpenGLShaderProcessorImpl::OpenGLShaderProcessorImpl(std::shared_ptr<OpenGLShader> shaderToDraw)
    : shader(std::move(shaderToDraw)), quad(shader->getProgram(), "ciPosition", "ciTexCoord0") {
    for (const auto& [name, uniform] : shader->getUniforms()) {
        if (uniform->getLocation() != -1)
            uniformLocations[name] = uniform->getLocation();
    }
    auto modelViewProjection = shader->getUniforms().find(foundation::Symbol("ciModelViewProjection"));
    if (modelViewProjection != shader->getUniforms().end())
        modelViewProjection->second->set(glm::mat4(1.0f));
}

void OpenGLShaderProcessorImpl::draw(const std::shared_ptr<Fbo>& target) {
    const auto* frameBuffer = dynamic_cast<const OpenGLFbo*>(target.get());
    if (frameBuffer == nullptr)
        return;
    glViewport(0, 0, frameBuffer->getWidth(), frameBuffer->getHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getId());
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The program must be in use before bindTextures and uploadUniforms, since glUniform calls go
    // to the program in use.
    glUseProgram(shader->getProgram());
    bindTextures();
    shader->uploadUniforms();
    quad.draw();
}

void OpenGLShaderProcessorImpl::bindTextures() {
    GLint unit = 0;
    // Units follow the map's iteration order, which can change as textures are added. Each draw
    // assigns the unit and the sampler value together, so the two always match. A sampler name the
    // program lacks still uses up a unit, and findUniform logs it once.
    for (const auto& [samplerName, texture] : textures) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        auto* glTexture = dynamic_cast<OpenGLTexture*>(texture.get());
        glBindTexture(GL_TEXTURE_2D, glTexture != nullptr ? glTexture->getId() : 0);
        if (auto sampler = shader->findUniform(samplerName))
            glUniform1i(sampler->getLocation(), unit);
        ++unit;
    }
}

void OpenGLShaderProcessorImpl::setTexture(foundation::Symbol samplerName,
                                           const std::shared_ptr<Texture>& texture) {
    textures[samplerName] = texture;
}

std::shared_ptr<Uniform> OpenGLShaderProcessorImpl::getUniform(foundation::Symbol name) {
    return shader->getUniform(name);
}

std::vector<foundation::Symbol> OpenGLShaderProcessorImpl::getUniformNames() {
    std::vector<foundation::Symbol> names;
    names.reserve(uniformLocations.size());
    for (const auto& [name, location] : uniformLocations)
        names.push_back(name);
    return names;
}

} // namespace quenlark::lumatrope
