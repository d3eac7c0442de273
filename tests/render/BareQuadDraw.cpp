/*
 * Builds a quad covering the whole target and uses it to draw a shader program with raw GL calls.
 * The constructor fills one vertex array with two two-component buffers, positions and texture
 * coordinates, and sets the program's model-view-projection to the identity. Each draw binds and
 * clears the target, puts the program in use, runs the caller's input binding and draws the four
 * vertices as a triangle strip.
 */
#include "tests/render/BareQuadDraw.h"

namespace quenlark::lumatrope::testing {

BareQuadDraw::BareQuadDraw(const OpenGLShader& shader) : program(shader.getProgram()) {
    // The strip order (1,-1), (-1,-1), (1,1), (-1,1) makes two triangles that fill clip space from
    // -1 to 1 on both axes.
    const GLfloat positions[] = {1, -1, -1, -1, 1, 1, -1, 1};
    // Each texture coordinate pairs with the position at the same index, so clip -1 maps to 0 and
    // 1 maps to 1.
    const GLfloat texCoords[] = {1, 0, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    attach(buffers[0], "ciPosition", positions, sizeof positions);
    attach(buffers[1], "ciTexCoord0", texCoords, sizeof texCoords);
    glBindVertexArray(0);
    // glUniformMatrix4fv writes to the program in use, so the program must be bound first; with
    // the identity, positions reach clip space unchanged.
    glUseProgram(program);
    const GLfloat identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "ciModelViewProjection"), 1, GL_FALSE, identity);
}

BareQuadDraw::~BareQuadDraw() {
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vertexArray);
}

void BareQuadDraw::draw(const OpenGLFbo& target, const std::function<void()>& bindInputs) const {
    glViewport(0, 0, target.getWidth(), target.getHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, target.getId());
    // With blending off, the drawn pixels replace the cleared ones instead of mixing with them.
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    bindInputs();
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void BareQuadDraw::attach(GLuint buffer, const char* attribute, const GLfloat* data, GLsizeiptr size) const {
    GLint location = glGetAttribLocation(program, attribute);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Unbinding the array buffer here is allowed because glVertexAttribPointer has already stored
    // the buffer in the bound vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace quenlark::lumatrope::testing
