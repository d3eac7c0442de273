/*
 * Adds or alpha-composites a texture over a frame buffer's current picture with a shader pass
 * chosen at construction. The shorter draw overloads fill in a base amount of 1 and, for the
 * first, the texture's own size. The five-argument draw keeps a private intermediate frame buffer
 * matched to the target's size and float depth, renders the target's colour texture and the new
 * texture into it, and blits the result back.
 */
#include "render/BlendAndResizeProcessor.h"

#include "render/Renderer.h"
#include "render/ShaderStagePairs.h"

namespace quenlark::lumatrope {

namespace {

const ShaderStagePair& stagesFor(int mode) {
    // Mode 1 picks the alpha-resize stages, and every other value, 0 or 7 alike, picks
    // add-plus-resize.
    return mode == 1 ? shaderStagePairs::alphaResize : shaderStagePairs::addPlusResize;
}

} // namespace

BlendAndResizeProcessor::BlendAndResizeProcessor(int mode)
    : pass(stagesFor(mode).vertex, stagesFor(mode).fragment) {}

void BlendAndResizeProcessor::draw(const std::shared_ptr<Fbo>& target,
                                   const std::shared_ptr<Texture>& texture, float blendAmount) {
    // A null texture returns here, since its size is read to give the draw size.
    if (texture)
        draw(target, 1.0f, texture, blendAmount, glm::vec2(texture->getSize()));
}

void BlendAndResizeProcessor::draw(const std::shared_ptr<Fbo>& target,
                                   const std::shared_ptr<Texture>& texture, float blendAmount,
                                   glm::vec2 drawSize) {
    draw(target, 1.0f, texture, blendAmount, drawSize);
}

void BlendAndResizeProcessor::draw(const std::shared_ptr<Fbo>& target, float baseAmount,
                                   const std::shared_ptr<Texture>& texture, float blendAmount,
                                   glm::vec2 drawSize) {
    static const foundation::Symbol uDrawSize("uDrawSize"), vuTexDim0("vuTexDim0"), uFlip("uFlip"),
        baseTex("baseTex"), blendTex("blendTex"), baseAmountName("baseAmount"),
        blendAmountName("blendAmount");
    if (!texture || !target || !pass.canDraw())
        return;
    auto targetTexture = target->getColorTexture();
    // The intermediate is remade when it is absent, has another size or has another float depth;
    // the short-circuit keeps isFloat32 from being called on a null pointer.
    if (needsResize(intermediate, target->getSize()) || intermediate->isFloat32() != target->isFloat32()) {
        Renderer* renderer = Renderer::getInstance();
        if (renderer == nullptr)
            return;
        intermediate = renderer->createFbo(target->getSize(), targetTexture->getFormat());
    }
    pass.setUniform(uDrawSize, drawSize);
    pass.setUniform(vuTexDim0, target->getSize());
    pass.setUniform(uFlip, texture->getFormat().flipped);
    pass.setTexture(baseTex, targetTexture);
    pass.setTexture(blendTex, texture);
    pass.setUniform(baseAmountName, baseAmount);
    pass.setUniform(blendAmountName, blendAmount);
    // The target's own texture is a shader input, so the pass draws into the intermediate and then
    // blits back instead of drawing into the target.
    pass.draw(intermediate);
    intermediate->blitTo(target);
}

} // namespace quenlark::lumatrope
