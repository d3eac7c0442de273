/*
 * Blurs an image in several separable steps using a pair of owned buffers: each step draws along
 * one direction into ping, then along the perpendicular direction into pong. The setters store the
 * pass count, capped at maxPasses, and forward wrap settings straight to the shader. process
 * returns the source itself when size is zero or passes is zero; otherwise it returns pong, which
 * this object owns and which the next call overwrites.
 */
#include "plugins/effects/common/GaussianBlurPass.h"

#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;

namespace {

// Each step is this factor wider than the one before, with the widths scaled so the last step is
// size / 1.843.
constexpr float widthGrowth = 1.843f;

} // namespace

GaussianBlurPass::GaussianBlurPass()
    : GaussianBlurPass(quenlark::lumatrope::shaderStagePairs::gaussianBlur.fragment) {}

GaussianBlurPass::GaussianBlurPass(const std::string& fragmentName)
    : processor(quenlark::lumatrope::shaderStagePairs::gaussianBlur.vertex, fragmentName) {}

void GaussianBlurPass::setPasses(std::uint64_t count) {
    passes = std::min(count, maxPasses);
}

void GaussianBlurPass::setWrapMode(int mode) {
    static const Symbol uWrapMode("uWrapMode");
    processor.setUniform(uWrapMode, mode);
}

void GaussianBlurPass::setWrapGain(float gain) {
    static const Symbol uWrapGain("uWrapGain");
    processor.setUniform(uWrapGain, gain);
}

void GaussianBlurPass::ensureTargets(glm::ivec2 workSize) {
    // Reused only when size and float format both match and pong exists; otherwise both buffers
    // are rebuilt together, so they always share size and format.
    if (ping && ping->getSize() == workSize && ping->isFloat32() == floatBuffers && pong)
        return;
    ping.reset();
    pong.reset();
    ensureOwnedTarget(ping, workSize, floatBuffers);
    ensureOwnedTarget(pong, workSize, floatBuffers);
}

std::shared_ptr<Fbo> GaussianBlurPass::process(const std::shared_ptr<Fbo>& source) {
    static const Symbol vuTexDim0("vuTexDim0");
    static const Symbol uWidth("uWidth");
    if (size == glm::vec2(0.0f) || passes == 0)
        return source;

    // Example: 1920×1080 is worked at 640×360 unless fullResolution is set; 2×2 divides to 0×0 and
    // is raised to 1×1.
    const glm::ivec2 workSize =
        fullResolution ? source->getSize() : glm::max(source->getSize() / 3, glm::ivec2(1));
    ensureTargets(workSize);
    processor.setUniform(vuTexDim0, workSize);

    // Example: with 2 passes total ≈ 3.397, so g is about 0.294 for the first step and 0.543 for
    // the second.
    const float total = std::pow(widthGrowth, static_cast<float>(passes));
    for (std::uint64_t i = 0; i < passes; ++i) {
        const float g = std::pow(widthGrowth, static_cast<float>(i)) / total;
        // Starts at 45 degrees and turns 22.5 degrees more on each step, so successive steps blur
        // along differently turned axis pairs.
        const float theta = (0.25f + 0.125f * static_cast<float>(i)) * std::numbers::pi_v<float>;
        const glm::vec2 u{std::cos(theta) * size.x * g, -std::sin(theta) * size.y * g};
        const glm::vec2 v{std::sin(theta) * size.x * g, std::cos(theta) * size.y * g};

        processor.setUniform(uWidth, turnedClockwise(u, angle));
        // The first step reads the source and later steps read the previous pong; ping is written
        // and then read within the same step.
        processor.setInputTexture(i == 0 ? source->getColorTexture() : pong->getColorTexture());
        processor.draw(ping);

        processor.setUniform(uWidth, turnedClockwise(v, angle));
        processor.setInputTexture(ping->getColorTexture());
        processor.draw(pong);
    }
    return pong;
}
