/*
 * Renders the older blur device. parameterChanged converts and stores each setting. render works
 * in two targets of the source size, or a third of it (at least 1 by 1) when hiq is off.
 * drawPasses draws each horizontal pass into targetA and its vertical pass into targetB, so
 * targetB holds the result. render then draws targetB over the target with the gain, placed by
 * fitRectangle, and adds the source scaled by originalgain when that is positive.
 */
#include "plugins/effects/blur/DeprecatedBlur.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>
#include <cmath>

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

// All 2 * maxPasses processors are created at once and share one shader pair.
DeprecatedBlur::DeprecatedBlur(const DevicePointer& pluginDevice) : Effect(pluginDevice) {
    for (auto& pass : drawPassList)
        pass = std::make_unique<VideoPluginShaderProcessor>(pairs::deprecatedGaussian.vertex,
                                                            pairs::deprecatedGaussian.fragment);
}

void DeprecatedBlur::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol horiwidthName("horiwidth");
    static const Symbol vertwidthName("vertwidth");
    static const Symbol thresholdName("luminanceThreshold");
    static const Symbol softnessName("luminanceThresholdSoftness");
    static const Symbol widthName("width");
    static const Symbol linkName("link");
    static const Symbol passesName("passes");
    static const Symbol hiqName("hiq");
    static const Symbol gainName("gain");
    static const Symbol originalgainName("originalgain");
    // The float is read once for every name; names handled as integers read their own value
    // instead.
    const float value = parameter->getFloat(0, 0.0f);
    if (name == horiwidthName) {
        // Widths are stored as value / 200, so 100 becomes 0.5; thresholds are stored as value /
        // 100.
        horiwidth = value / 200.0f;
    } else if (name == vertwidthName) {
        vertwidth = value / 200.0f;
    } else if (name == thresholdName) {
        luminanceThreshold = value / 100.0f;
    } else if (name == softnessName) {
        luminanceThresholdSoftness = value / 100.0f;
    } else if (name == widthName) {
        // "width" sets both widths at once, overwriting any separate values.
        horiwidth = vertwidth = value / 200.0f;
    } else if (name == linkName) {
        // Only an integer value of exactly 1 turns the switch on.
        link = parameter->getInt(0, 0) == 1;
    } else if (name == passesName) {
        // Negative counts become 0 before the unsigned cast.
        passes = static_cast<std::uint64_t>(std::max(0, parameter->getInt(0, 0)));
    } else if (name == hiqName) {
        hiq = parameter->getInt(0, 0) == 1;
    } else if (name == gainName) {
        gain = value;
    } else if (name == originalgainName) {
        originalgain = value;
    }
}

void DeprecatedBlur::render(const quenlark::foundation::live::TransportState&,
                            const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                            const SidechainTextures&) {
    if (!drawPassList[0]->getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    // Example: a 1280 x 720 source gives 426 x 240 work targets when hiq is off.
    const glm::ivec2 workSize = hiq ? source->getSize() : glm::max(source->getSize() / 3, glm::ivec2(1));
    // Both targets are rebuilt together as non-float targets when either no longer matches the
    // work size.
    if (quenlark::lumatrope::needsResize(targetA, workSize) ||
        quenlark::lumatrope::needsResize(targetB, workSize)) {
        targetA.reset();
        targetB.reset();
        ensureOwnedTarget(targetA, workSize, false);
        ensureOwnedTarget(targetB, workSize, false);
    }
    // With no passes, the source is copied unblurred into targetB, which render then draws.
    if (passes == 0)
        source->blitTo(targetB);
    else
        drawPasses(source);

    const glm::vec4 rect = fitRectangle(target->getSize());
    replaceBlend.draw(target, targetB->getColorTexture(), gain, rect);
    if (originalgain > 0.0f)
        addBlend.draw(target, source->getColorTexture(), originalgain, rect);
}

void DeprecatedBlur::drawPasses(const std::shared_ptr<Fbo>& source) {
    static const Symbol thresholdUniform("luminanceThreshold");
    static const Symbol softnessUniform("luminanceThresholdSoftness");
    static const Symbol widthUniform("width");
    // Each pair's width is its base width times 2^i / 2^passes. With 3 passes and a width of 0.5,
    // the pairs use 0.0625, 0.125 and 0.25. Above maxPasses only sixteen pairs are drawn, but the
    // divisor still uses the whole count.
    const float whole = std::pow(2.0f, static_cast<float>(passes));
    // With link on, the horizontal width is used vertically too.
    const float vertical = link ? horiwidth : vertwidth;
    for (std::uint64_t i = 0; i < std::min(passes, maxPasses); ++i) {
        const float f = std::pow(2.0f, static_cast<float>(i)) / whole;
        auto& horizontal = drawPassList[2 * i]->getProcessor();
        // Only the first horizontal draw applies the luminance threshold and reads the source;
        // later ones read the previous pair's result from targetB.
        horizontal.setUniform(thresholdUniform, i == 0 ? luminanceThreshold : 0.0f);
        horizontal.setUniform(softnessUniform, i == 0 ? luminanceThresholdSoftness : 0.0f);
        horizontal.setUniform(widthUniform, glm::vec2(horiwidth * f, 0.0f));
        horizontal.setInputTexture(i == 0 ? source->getColorTexture() : targetB->getColorTexture());
        horizontal.draw(targetA);

        auto& upright = drawPassList[2 * i + 1]->getProcessor();
        upright.setUniform(thresholdUniform, 0.0f);
        upright.setUniform(softnessUniform, 0.0f);
        upright.setUniform(widthUniform, glm::vec2(0.0f, vertical * f));
        upright.setInputTexture(targetA->getColorTexture());
        upright.draw(targetB);
    }
}

// Returns the largest rectangle with the work target's aspect that fits centred in the target, as
// (x0, y0, x1, y1). A 1000 x 1000 target with 640 x 360 work targets gives (0, 218.75, 1000,
// 781.25).
glm::vec4 DeprecatedBlur::fitRectangle(glm::ivec2 targetSize) const {
    const glm::vec2 target(targetSize);
    const glm::vec2 work(targetB->getSize());
    const float aspect = work.x / work.y;
    const glm::vec2 fitted = target.x / target.y > aspect ? glm::vec2(target.y * aspect, target.y)
                                                          : glm::vec2(target.x, target.x / aspect);
    const glm::vec2 low = (target - fitted) / 2.0f;
    return {low.x, low.y, low.x + fitted.x, low.y + fitted.y};
}
