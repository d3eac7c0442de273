/*
 * Builds and draws the full-screen quad: the constructor records, inside one vertex array, a
 * buffer and attribute pointer for each attribute the program has, and draw replays that recorded
 * state.
 */
#include "render/QuadVertexArray.h"

namespace quenlark::lumatrope {

namespace {

// Strip order (1,-1), (-1,-1), (1,1), (-1,1): triangles 0-1-2 and 1-2-3 cover the square, and each
// texture coordinate is (position + 1) / 2, so -1 becomes 0.
constexpr GLfloat quadPositions[] = {1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
constexpr GLfloat quadTexCoords[] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};

// Fills a new buffer with the data and points the attribute at it; 0 when the program
// lacks the attribute.
GLuint makeAttributeBuffer(GLuint program, const char* attribute, const GLfloat (&data)[8]) {
    GLint location = glGetAttribLocation(program, attribute);
    // A missing attribute leaves its buffer name 0, which glDeleteBuffers ignores in the
    // destructor.
    if (location < 0)
        return 0;
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    // Stride 0 means tightly packed pairs; the null pointer is an offset of 0 into the buffer
    // bound just above.
    glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    return buffer;
}

} // namespace

QuadVertexArray::QuadVertexArray(GLuint program, const char* positionAttribute,
                                 const char* texCoordAttribute) {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    positionBuffer = makeAttributeBuffer(program, positionAttribute, quadPositions);
    texCoordBuffer = makeAttributeBuffer(program, texCoordAttribute, quadTexCoords);
    // The vertex array keeps the attribute pointers, so unbinding here loses nothing and keeps
    // later calls from editing this array.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

QuadVertexArray::~QuadVertexArray() {
    // Deletion runs through the hold, in the context that made the names.
    contextHold.release([this] {
        glDeleteBuffers(1, &positionBuffer);
        glDeleteBuffers(1, &texCoordBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    });
}

void QuadVertexArray::draw() const {
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace quenlark::lumatrope
