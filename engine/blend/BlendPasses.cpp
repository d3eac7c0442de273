/*
 * Keeps one pass per blend mode, filled by createBlendShaders or addPass, and uses them in blend,
 * which draws into a scratch frame buffer sized to the destination and copies it back over the
 * destination.
 */
#include "engine/blend/BlendPasses.h"

#include "engine/blend/BlendWeight.h"
#include "render/Renderer.h"

namespace quenlark::lumatrope {

void BlendPasses::createBlendShaders() {
    for (int value = 0; value < blendModeCount; ++value) {
        const auto mode = BlendMode(value);
        // Checking first keeps a pass that addPass gave earlier and avoids building a shader that
        // try_emplace would then refuse.
        if (!passes.contains(mode))
            addPass(mode, std::make_unique<ShaderProcessor>("pass.vert", blendModeShaderName(mode)));
    }
}

bool BlendPasses::addPass(BlendMode mode, std::unique_ptr<ShaderProcessor> pass) {
    if (!pass || !pass->canDraw())
        return false;
    return passes.try_emplace(mode, std::move(pass)).second;
}

ShaderProcessor* BlendPasses::findPass(BlendMode mode) const {
    auto found = passes.find(mode);
    return found == passes.end() ? nullptr : found->second.get();
}

void BlendPasses::blend(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& destination,
                        float weight, BlendMode mode) {
    static const foundation::Symbol amount("amount"), baseTex("baseTex"), blendTex("blendTex");
    // The scratch is remade when needsResize says so for the destination's size, before the pass
    // lookup, so even a copy-only blend sizes it.
    if (needsResize(scratch, destination->getSize()))
        scratch = Renderer::getInstance()->createFbo(destination->getSize(),
                                                     TextureFormat{false, false, WrapMode::ClampToEdge, 1});
    ShaderProcessor* pass = findPass(mode);
    if (pass == nullptr) {
        source->blitTo(destination);
        return;
    }
    pass->setUniform(amount, usableWeight(weight));
    // The destination is read as baseTex while the pass writes into the scratch, so no texture is
    // drawn to while it is being read.
    pass->setTexture(baseTex, destination->getColorTexture());
    pass->setTexture(blendTex, source->getColorTexture());
    pass->draw(scratch);
    scratch->blitTo(destination);
}

} // namespace quenlark::lumatrope
