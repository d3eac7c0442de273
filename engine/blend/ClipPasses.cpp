/*
 * Draws a frame into a target in one of three ways. A missing frame clears the target; a turned
 * frame goes through the rotating shader pass; an unturned frame is copied by the replace-mode
 * blend pass into the rectangle stretchRect gives. The rotating pass gets sizes, flip, mode and
 * turns as uniforms and places the frame itself.
 */
#include "engine/blend/ClipPasses.h"

#include "render/ShaderStagePairs.h"

using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::Texture;
namespace stages = quenlark::lumatrope::shaderStagePairs;

ClipPasses::ClipPasses()
    : copyPass(quenlark::lumatrope::BlendProcessorMode::Replace),
      rotatePass(stages::rotateResize.vertex, stages::rotateResize.fragment) {}

void ClipPasses::draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& frame,
                      int quarterTurns, StretchMode stretchMode) {
    if (!target)
        return;
    // Clearing here keeps an earlier picture from staying on while the clip has no texture.
    if (!frame) {
        target->clear();
        return;
    }
    if (quarterTurns != 0) {
        drawTurned(target, frame, quarterTurns, stretchMode);
        return;
    }
    copyPass.draw(target, frame, 1.0f,
                  stretchRect(glm::vec2(frame->getSize()), glm::vec2(target->getSize()), stretchMode));
}

void ClipPasses::drawTurned(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& frame,
                            int quarterTurns, StretchMode stretchMode) {
    if (!rotatePass.canDraw()) {
        target->clear(); // the pass could not be built: no stale picture
        return;
    }
    // Built once and shared by every call; the names must match the rotateResize shader's
    // uniforms.
    static const quenlark::foundation::Symbol originalDim("uOriginalDim"), texDim("vuTexDim0"), flip("uFlip"),
        mode("uStretchMode"), turns("uQuarterTurns"), blendTex("blendTex");
    rotatePass.setUniform(originalDim, frame->getSize());
    rotatePass.setUniform(texDim, target->getSize());
    rotatePass.setUniform(flip, frame->getFormat().flipped);
    rotatePass.setUniform(mode, int(stretchMode));
    rotatePass.setUniform(turns, quarterTurns);
    rotatePass.setTexture(blendTex, frame);
    rotatePass.draw(target);
}
