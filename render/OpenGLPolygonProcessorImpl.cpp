/*
 * Draws indexed triangles in one colour straight into an OpenGL frame buffer, adding onto what is
 * already there. The constructor builds a pass-through program and one vertex array with its own
 * vertex and index buffers. Each draw first checks every index against the vertex count.
 * uploadGeometry then refills both buffers and leaves the vertex array bound for the draw call
 * that follows. Positions arrive in clip space as two components, which GL widens to (x, y, 0, 1).
 */
#include "render/OpenGLPolygonProcessorImpl.h"

#include "render/OpenGLFbo.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace quenlark::lumatrope {

namespace {

const char* const polygonVertexSource = R"(#version 150
in vec4 position;
void main() {
    gl_Position = position;
}
)";

const char* const polygonFragmentSource = R"(#version 150
uniform vec4 color;
out vec4 outColor;
void main() {
    outColor = color;
}
)";

} // namespace

OpenGLPolygonProcessorImpl::OpenGLPolygonProcessorImpl()
    : shader(std::make_shared<OpenGLShader>(ShaderSources{polygonVertexSource, polygonFragmentSource})) {
    auto colorUniform = shader->findUniform(foundation::Symbol("color"));
    // When the uniform is missing, -1 is stored; GL ignores glUniform4f at -1, so the pass still
    // draws but its colour is never set.
    colorLocation = colorUniform ? colorUniform->getLocation() : -1;
    positionLocation = glGetAttribLocation(shader->getProgram(), "position");
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    // The index buffer is bound while the vertex array is bound, so the array records it. The
    // array is unbound first so that clearing the element binding afterwards does not erase that
    // record.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

OpenGLPolygonProcessorImpl::~OpenGLPolygonProcessorImpl() {
    contextHold.release([this] {
        glDeleteBuffers(1, &indexBuffer);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    });
}

void OpenGLPolygonProcessorImpl::uploadGeometry(const std::vector<glm::vec2>& vertices,
                                                const std::vector<std::uint32_t>& indices) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec2)),
                 vertices.data(), GL_STATIC_DRAW);
    // The vertex array must be bound before glVertexAttribPointer, which stores the array-buffer
    // binding of that moment in it; unbinding GL_ARRAY_BUFFER afterwards leaves the attribute
    // intact.
    glBindVertexArray(vertexArray);
    glEnableVertexAttribArray(static_cast<GLuint>(positionLocation));
    glVertexAttribPointer(static_cast<GLuint>(positionLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // This is bound while the vertex array is still bound, so the following glDrawElements reads
    // these indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
}

void OpenGLPolygonProcessorImpl::draw(const std::shared_ptr<Fbo>& target,
                                      const std::vector<glm::vec2>& vertices,
                                      const std::vector<std::uint32_t>& indices) {
    const auto* frameBuffer = dynamic_cast<const OpenGLFbo*>(target.get());
    if (frameBuffer == nullptr)
        return;
    // With 3 vertices, any index of 3 or more rejects the whole polygon. An empty index list
    // passes and draws no triangles.
    bool indexOutOfRange = std::any_of(indices.begin(), indices.end(),
                                       [&](std::uint32_t index) { return index >= vertices.size(); });
    if (indexOutOfRange) {
        // Once per pass: a caller that repeats the fault every frame would flood the log.
        if (!outOfRangeReported)
            spdlog::error("Polygon not drawn: an index refers past its {} vertices", vertices.size());
        outOfRangeReported = true;
        return;
    }
    glViewport(0, 0, frameBuffer->getWidth(), frameBuffer->getHeight());
    uploadGeometry(vertices, indices);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getId());
    glEnable(GL_BLEND);
    // Additive: a colour (0.2, 0, 0, 1) over a pixel (0.5, 0.5, 0.5, 1) gives (0.7, 0.5, 0.5, 2),
    // with the alpha clamped to 1 on a byte target.
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(shader->getProgram());
    glUniform4f(colorLocation, color.r, color.g, color.b, color.a);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace quenlark::lumatrope
