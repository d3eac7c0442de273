// Compares a full-screen pass at 1920x1080 drawn through ShaderProcessor with the same
// program drawn by bare GL calls, in alternating rounds on one context, and prints both.
#include "platform/gl/GlContext.h"
#include "render/OpenGLFbo.h"
#include "render/OpenGLRenderer.h"
#include "render/OpenGLShader.h"
#include "render/ShaderProcessor.h"
#include "render/ShaderStagePairs.h"
#include "tests/platform/gl/GlTestContext.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quenlark::lumatrope;
using quenlark::foundation::Symbol;

namespace {

constexpr glm::ivec2 frameSize{1920, 1080};
constexpr int drawsPerRound = 20;
constexpr int rounds = 31;

// The same quad and program as the pass, drawn with nothing but GL calls.
class BareDraw {
  public:
    explicit BareDraw(const OpenGLShader& shader) : program(shader.getProgram()) {
        const GLfloat positions[] = {1, -1, -1, -1, 1, 1, -1, 1};
        const GLfloat texCoords[] = {1, 0, 0, 0, 1, 1, 0, 1};
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(2, buffers);
        attach(buffers[0], "ciPosition", positions, sizeof positions);
        attach(buffers[1], "ciTexCoord0", texCoords, sizeof texCoords);
        glBindVertexArray(0);
        glUseProgram(program);
        GLint modelViewProjection = glGetUniformLocation(program, "ciModelViewProjection");
        const GLfloat identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(modelViewProjection, 1, GL_FALSE, identity);
        tex0 = glGetUniformLocation(program, "tex0");
        texDim = glGetUniformLocation(program, "vuTexDim0");
        drawSize = glGetUniformLocation(program, "uDrawSize");
        opacity = glGetUniformLocation(program, "uOpacity");
    }

    ~BareDraw() {
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vertexArray);
    }

    void draw(const OpenGLFbo& target, const OpenGLTexture& input) const {
        glViewport(0, 0, target.getWidth(), target.getHeight());
        glBindFramebuffer(GL_FRAMEBUFFER, target.getId());
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input.getId());
        glUniform1i(tex0, 0);
        glUniform2i(texDim, frameSize.x, frameSize.y);
        glUniform2f(drawSize, float(frameSize.x), float(frameSize.y));
        glUniform1f(opacity, 0.8f);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

  private:
    void attach(GLuint buffer, const char* attribute, const GLfloat* data, GLsizeiptr size) const {
        GLint location = glGetAttribLocation(program, attribute);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    GLuint program;
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
    GLint tex0, texDim, drawSize, opacity;
};

// Milliseconds per draw of one round, the GPU's work included.
double timeRound(const std::function<void()>& drawOnce) {
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < drawsPerRound; ++i)
        drawOnce();
    glFinish();
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / drawsPerRound;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    auto& testContext = quenlark::platform::gl::GlTestContext::get();
    if (!testContext.makeCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    OpenGLRenderer renderer(testContext.getContext());
    std::printf("GL: %s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));

    auto stages = shaderStagePairs::alphaToOne;
    std::vector<std::uint8_t> pixels(std::size_t(frameSize.x * frameSize.y * 4), 128);
    auto input =
        std::make_shared<OpenGLTexture>(pixels.data(), GL_RGBA, GL_RGBA, frameSize, 0, TextureFormat{});
    auto target = renderer.createFbo(frameSize);

    ShaderProcessor pass(stages.vertex, stages.fragment);
    OpenGLShader bareShader(ShaderLibraryNames{stages.vertex, stages.fragment});
    BareDraw bare(bareShader);
    auto& glTarget = static_cast<OpenGLFbo&>(*target);

    static const Symbol vuTexDim0("vuTexDim0"), uDrawSize("uDrawSize"), uOpacity("uOpacity");
    auto drawPass = [&] {
        pass.setInputTexture(input);
        pass.setUniform(vuTexDim0, frameSize);
        pass.setUniform(uDrawSize, glm::vec2(frameSize));
        pass.setUniform(uOpacity, 0.8f);
        pass.draw(target);
    };
    auto drawBare = [&] { bare.draw(glTarget, *input); };

    timeRound(drawPass);
    timeRound(drawBare);
    std::vector<double> passTimes, bareTimes;
    for (int round = 0; round < rounds; ++round) {
        bareTimes.push_back(timeRound(drawBare));
        passTimes.push_back(timeRound(drawPass));
    }
    double passMs = median(passTimes), bareMs = median(bareTimes);
    std::printf("%s + %s at %dx%d, float target, median of %d rounds of %d draws\n", stages.vertex,
                stages.fragment, frameSize.x, frameSize.y, rounds, drawsPerRound);
    std::printf("bare GL draw:     %.3f ms per draw\n", bareMs);
    std::printf("ShaderProcessor:  %.3f ms per draw\n", passMs);
    std::printf("overhead:         %+.1f %% (goal: at most +10 %%)\n", (passMs / bareMs - 1.0) * 100.0);
    return 0;
}
