// Compares a blend at 1920x1080 through BlendPasses::blend (the pass into the 8-bit
// scratch, then a copy over the destination) with the same pass drawn straight into the
// destination by bare GL calls, in alternating rounds on one context, and prints both.
// Each draw is finished before the next is timed: a driver may skip most of a bare draw
// that the next one clears away, which a blend cannot, since it reads what the last wrote.
#include "engine/blend/BlendPasses.h"
#include "render/Renderer.h"
#include "tests/render/BareQuadDraw.h"
#include "tests/render/PairedTiming.h"
#include "tests/render/RenderTestSupport.h"

#include <cstdio>
#include <vector>

using namespace quenlark::lumatrope;
namespace support = quenlark::lumatrope::testing;

namespace {

constexpr glm::ivec2 frameSize{1920, 1080};
constexpr int rounds = 61;

std::shared_ptr<Texture> pictureTexture(std::uint8_t seed) {
    std::vector<std::uint8_t> pixels(std::size_t(frameSize.x * frameSize.y * 4));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7 + seed);
    return Renderer::getInstance()->createTexture(pixels.data(), frameSize, 0, TextureFormat{});
}

// An 8-bit or 32-bit frame buffer holding the texture's picture.
std::shared_ptr<Fbo> pictureFbo(const std::shared_ptr<Texture>& texture, bool float32) {
    auto fbo = float32 ? Renderer::getInstance()->createFbo(frameSize)
                       : Renderer::getInstance()->createFbo(frameSize, TextureFormat{});
    ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(texture);
    copy.draw(fbo);
    return fbo;
}

void compare(BlendPasses& passes, BlendMode mode, bool float32) {
    const auto baseTexture = pictureTexture(3), blendTexture = pictureTexture(101);
    const auto destination = pictureFbo(baseTexture, float32), source = pictureFbo(blendTexture, float32);

    OpenGLShader shader(ShaderLibraryNames{"pass.vert", blendModeShaderName(mode)});
    support::BareQuadDraw bare(shader);
    const GLint baseTex = glGetUniformLocation(bare.getProgram(), "baseTex"),
                blendTex = glGetUniformLocation(bare.getProgram(), "blendTex"),
                amount = glGetUniformLocation(bare.getProgram(), "amount");
    const auto& glBase = static_cast<const OpenGLTexture&>(*baseTexture);
    const auto& glBlend = static_cast<const OpenGLTexture&>(*source->getColorTexture());
    const auto& glDestination = static_cast<const OpenGLFbo&>(*destination);

    auto throughBlend = [&] { passes.blend(source, destination, 0.7f, mode); };
    auto bareDraw = [&] {
        bare.draw(glDestination, [&] {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, glBase.getId());
            glUniform1i(baseTex, 0);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, glBlend.getId());
            glUniform1i(blendTex, 1);
            glUniform1f(amount, 0.7f);
        });
    };
    const auto times = support::timeAlternating(throughBlend, bareDraw, rounds, 1);
    std::printf("%-16s %-7s  bare GL draw %7.3f ms   blend %7.3f ms   ratio %.2fx (goal: at most 1.3x)\n",
                blendModeText(mode).c_str(), float32 ? "32-bit" : "8-bit", times.second, times.first,
                times.first / times.second);
}

} // namespace

int main() {
    if (!support::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    std::printf("GL: %s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
    std::printf("One blend at %dx%d, median of %d draws each finished alone; the destination's depth:\n",
                frameSize.x, frameSize.y, rounds);
    BlendPasses passes;
    passes.createBlendShaders();
    for (const BlendMode mode : {BlendMode::Alpha, BlendMode::ColorOklab}) {
        for (const bool float32 : {false, true})
            compare(passes, mode, float32);
    }
    return 0;
}
