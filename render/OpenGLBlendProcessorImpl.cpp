/*
 * Runs the blend pass on OpenGL. A shader samples a sub-rectangle of the texture through an offset
 * and a scale and multiplies the colour by the opacity, a matrix built from the pixel rectangle
 * places the quad, and the mode chooses the GL blend factors. Uniform locations are looked up once
 * at construction. draw binds the target and the texture, sets the blend state, and sends the
 * matrix and texture coordinates through caches that skip repeated uploads.
 */
#include "render/OpenGLBlendProcessorImpl.h"

#include "render/OpenGLFbo.h"
#include "render/OpenGLTexture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace quenlark::lumatrope {

namespace {

const char* const blendVertexSource = R"(#version 150
uniform mat4 modelViewProjection;
uniform vec2 texCoordOffset;
uniform vec2 texCoordScale;
in vec4 position;
in vec2 texCoord;
out highp vec2 texCoord0;
void main() {
    texCoord0 = texCoordOffset + texCoordScale * texCoord;
    gl_Position = modelViewProjection * position;
}
)";

const char* const blendFragmentSource = R"(#version 150
uniform sampler2D tex0;
uniform float opacity;
in highp vec2 texCoord0;
out vec4 outColor;
void main() {
    outColor = texture(tex0, texCoord0.st) * opacity;
}
)";

} // namespace

glm::mat4 blendRectMatrix(glm::vec4 rect, glm::ivec2 targetSize) {
    glm::vec2 size(targetSize);
    // For a 200x100 target and rect {50, 25, 150, 75}, the translation is (0, 0) and the scale is
    // (0.5, 0.5), so the quad spans -0.5..0.5, which is pixels 50..150 by 25..75.
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), glm::vec3((rect.x + rect.z) / size.x - 1.0f,
                                                                 (rect.y + rect.w) / size.y - 1.0f, 0.0f));
    return glm::scale(matrix, glm::vec3((rect.z - rect.x) / size.x, (rect.w - rect.y) / size.y, 1.0f));
}

OpenGLBlendProcessorImpl::OpenGLBlendProcessorImpl(BlendProcessorMode blendMode)
    : shader(std::make_shared<OpenGLShader>(ShaderSources{blendVertexSource, blendFragmentSource})),
      quad(shader->getProgram(), "position", "texCoord"), mode(blendMode),
      modelViewProjectionLocation(locationOf("modelViewProjection")), tex0Location(locationOf("tex0")),
      texCoordOffsetLocation(locationOf("texCoordOffset")),
      texCoordScaleLocation(locationOf("texCoordScale")), opacityLocation(locationOf("opacity")) {}

GLint OpenGLBlendProcessorImpl::locationOf(const char* name) const {
    auto uniform = shader->findUniform(foundation::Symbol(name));
    // A uniform the program lacks gets -1, and GL ignores uniform calls made at -1.
    return uniform ? uniform->getLocation() : -1;
}

void OpenGLBlendProcessorImpl::draw(const std::shared_ptr<Fbo>& target,
                                    const std::shared_ptr<Texture>& texture, float opacity, glm::vec4 rect) {
    auto* glTexture = dynamic_cast<OpenGLTexture*>(texture.get());
    const auto* frameBuffer = dynamic_cast<const OpenGLFbo*>(target.get());
    if (glTexture == nullptr || frameBuffer == nullptr)
        return;
    glViewport(0, 0, frameBuffer->getWidth(), frameBuffer->getHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getId());
    glEnable(GL_BLEND);
    GLenum destinationFactor = mode == BlendProcessorMode::Over ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
    glBlendFuncSeparate(GL_ONE, destinationFactor, GL_ONE, destinationFactor);
    // Replace clears to zero and then adds with factors one and one, which leaves texture times
    // opacity inside the rectangle and transparent black around it.
    if (mode == BlendProcessorMode::Replace) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glUseProgram(shader->getProgram());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(glTexture->getTarget(), glTexture->getId());
    sendMatrix(blendRectMatrix(rect, frameBuffer->getSize()));
    glUniform1i(tex0Location, 0);
    glUniform1f(opacityLocation, opacity);
    sendTexCoords(glTexture->getTexCoords());
    quad.draw();
}

void OpenGLBlendProcessorImpl::sendMatrix(const glm::mat4& matrix) {
    // Uniform values stay in the program between draws, so an unchanged matrix need not be sent
    // again.
    if (lastMatrix == matrix)
        return;
    glUniformMatrix4fv(modelViewProjectionLocation, 1, GL_FALSE, glm::value_ptr(matrix));
    lastMatrix = matrix;
}

void OpenGLBlendProcessorImpl::sendTexCoords(const TexCoordRect& texCoords) {
    if (lastTexCoords == texCoords)
        return;
    glUniform2f(texCoordOffsetLocation, texCoords.s0, texCoords.t0);
    // The shader maps a quad coordinate c to s0 + (s1 - s0) * c, so s0 0 and s1 0.5 take 0..1 to
    // 0..0.5.
    glUniform2f(texCoordScaleLocation, texCoords.s1 - texCoords.s0, texCoords.t1 - texCoords.t0);
    lastTexCoords = texCoords;
}

} // namespace quenlark::lumatrope
