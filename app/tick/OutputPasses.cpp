/*
 * Each draw chooses one of two shader passes. It gives the pass the fitted picture size, the
 * target size and the opacity as uniforms, then draws the picture's colour texture into the
 * target.
 */
#include "app/tick/OutputPasses.h"

#include "engine/blend/StretchRect.h"

namespace quenlark::lumatrope {

namespace {

// Each uniform name is made once, on first use, and reused on every frame after that.
const foundation::Symbol& drawSizeName() {
    static const foundation::Symbol name("uDrawSize");
    return name;
}

const foundation::Symbol& targetSizeName() {
    static const foundation::Symbol name("vuTexDim0");
    return name;
}

const foundation::Symbol& opacityName() {
    static const foundation::Symbol name("uOpacity");
    return name;
}

} // namespace

OutputPasses::OutputPasses() = default;

void OutputPasses::draw(const std::shared_ptr<Fbo>& picture, const std::shared_ptr<Fbo>& target,
                        float opacity, bool overCheckerboard) {
    // Without a picture or a target, the target's earlier contents are left untouched.
    if (picture == nullptr || target == nullptr)
        return;
    const glm::ivec2 targetSize = target->getSize();
    const glm::vec4 fitted = fitRect(glm::vec2(picture->getSize()), glm::vec2(targetSize));
    auto& pass = overCheckerboard ? checkerboardPass : alphaToOnePass;
    // The pass gets the width and height between the fitted rectangle's corners, not its position.
    pass.setUniform(drawSizeName(), glm::vec2(fitted.z - fitted.x, fitted.w - fitted.y));
    pass.setUniform(targetSizeName(), targetSize);
    pass.setUniform(opacityName(), opacity);
    pass.setInputTexture(picture->getColorTexture());
    pass.draw(target);
}

} // namespace quenlark::lumatrope
