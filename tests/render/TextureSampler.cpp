/*
 * Builds a GL program and a vertex array holding one quad over clip space, then in draw() renders
 * a texture through them into a frame buffer. Each target pixel takes the texel at its place
 * within the range. draw() binds the target, program, texture and vertex array, draws the strip,
 * and then binds zero to each again. The constructor needs a current GL context.
 */
#include "tests/render/TextureSampler.h"

#include <array>
#include <stdexcept>
#include <string>

namespace quenlark::lumatrope::testing {

namespace {

// Maps a corner's position, -1 to 1 on each axis, to 0 to 1 and then into the range: (-1, -1) gets
// range.xy, (1, 1) gets range.zw, and points between are interpolated linearly.
constexpr const char* vertexSource = R"(#version 150
in vec2 position;
uniform vec4 range;
out vec2 coordinate;
void main() {
    coordinate = mix(range.xy, range.zw, position * 0.5 + 0.5);
    gl_Position = vec4(position, 0.0, 1.0);
})";

constexpr const char* fragmentSource = R"(#version 150
uniform sampler2D image;
in vec2 coordinate;
out vec4 color;
void main() { color = texture(image, coordinate); })";

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        throw std::runtime_error("test sampler shader does not compile");
    return shader;
}

} // namespace

TextureSampler::TextureSampler() : program(glCreateProgram()) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Must come before glLinkProgram to take effect; index 0 is the attribute that the vertex
    // array feeds below.
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    // Two triangles in triangle-strip order that together cover clip space.
    const std::array<float, 8> corners{-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

TextureSampler::~TextureSampler() {
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
}

void TextureSampler::draw(const OpenGLTexture& texture, OpenGLFbo& target, glm::vec4 range) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.getId());
    glViewport(0, 0, target.getWidth(), target.getHeight());
    // With blending off, the sampled colour and alpha are written unchanged.
    glDisable(GL_BLEND);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "range"), range.x, range.y, range.z, range.w);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace quenlark::lumatrope::testing
