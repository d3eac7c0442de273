// Compares a full-screen pass at 1920x1080 drawn through ShaderProcessor with the same
// program drawn by bare GL calls, in alternating rounds on one context, and prints both.
#include "render/OpenGLFbo.h"
#include "render/OpenGLShader.h"
#include "render/Renderer.h"
#include "render/ShaderProcessor.h"
#include "render/ShaderStagePairs.h"
#include "tests/render/BareQuadDraw.h"
#include "tests/render/PairedTiming.h"
#include "tests/render/RenderTestSupport.h"

#include <cstdio>
#include <vector>

using namespace quenlark::lumatrope;
namespace support = quenlark::lumatrope::testing;
using quenlark::foundation::Symbol;

namespace {

// One 1920x1080 frame, used for the input texture, the target and the size uniforms.
constexpr glm::ivec2 frameSize{1920, 1080};
constexpr int drawsPerRound = 20;
// 31 rounds of 20 draws each, for both the ShaderProcessor and the bare path.
constexpr int rounds = 31;

} // namespace

int main() {
    // Without a GL context there is nothing to time, so the program exits with 1.
    if (!support::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    std::printf("GL: %s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));

    auto stages = shaderStagePairs::alphaToOne;
    // Every byte is 128, 1920 * 1080 * 4 = 8,294,400 bytes in all.
    std::vector<std::uint8_t> pixels(std::size_t(frameSize.x * frameSize.y * 4), 128);
    auto input =
        std::make_shared<OpenGLTexture>(pixels.data(), GL_RGBA, GL_RGBA, frameSize, 0, TextureFormat{});
    auto target = Renderer::getInstance()->createFbo(frameSize);

    ShaderProcessor pass(stages.vertex, stages.fragment);
    OpenGLShader bareShader(ShaderLibraryNames{stages.vertex, stages.fragment});
    support::BareQuadDraw bare(bareShader);
    const GLuint program = bare.getProgram();
    // Locations are looked up once, outside the timed draws, so the bare path pays no lookup per
    // draw; a name the program lacks gives -1, which glUniform calls ignore.
    const GLint tex0 = glGetUniformLocation(program, "tex0"),
                texDim = glGetUniformLocation(program, "vuTexDim0"),
                drawSize = glGetUniformLocation(program, "uDrawSize"),
                opacity = glGetUniformLocation(program, "uOpacity");
    auto& glTarget = static_cast<OpenGLFbo&>(*target);

    // Static, so the names are built once and not inside each timed draw.
    static const Symbol vuTexDim0("vuTexDim0"), uDrawSize("uDrawSize"), uOpacity("uOpacity");
    // Both lambdas bind the same texture and send the same values (opacity 0.8), so the timings
    // differ only by how the draw is issued.
    auto drawPass = [&] {
        pass.setInputTexture(input);
        pass.setUniform(vuTexDim0, frameSize);
        pass.setUniform(uDrawSize, glm::vec2(frameSize));
        pass.setUniform(uOpacity, 0.8f);
        pass.draw(target);
    };
    auto drawBare = [&] {
        bare.draw(glTarget, [&] {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, input->getId());
            glUniform1i(tex0, 0);
            glUniform2i(texDim, frameSize.x, frameSize.y);
            glUniform2f(drawSize, float(frameSize.x), float(frameSize.y));
            glUniform1f(opacity, 0.8f);
        });
    };

    // first holds the ShaderProcessor time, second the bare time, as printed below.
    const auto times = support::timeAlternating(drawPass, drawBare, rounds, drawsPerRound);
    std::printf("%s + %s at %dx%d, float target, median of %d rounds of %d draws\n", stages.vertex,
                stages.fragment, frameSize.x, frameSize.y, rounds, drawsPerRound);
    std::printf("bare GL draw:     %.3f ms per draw\n", times.second);
    std::printf("ShaderProcessor:  %.3f ms per draw\n", times.first);
    // For example 1.10 ms against 1.00 ms prints +10.0 %.
    std::printf("overhead:         %+.1f %% (goal: at most +10 %%)\n",
                (times.first / times.second - 1.0) * 100.0);
    return 0;
}
