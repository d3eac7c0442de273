#include "media/convert/ConversionTargets.h"

#include "render/Renderer.h"

namespace quenlark::lumatrope {

namespace {

constexpr TextureFormat outputFormat{true, false, WrapMode::ClampToEdge, 1};

} // namespace

std::shared_ptr<Fbo> ConversionTargets::make(glm::ivec2 size) {
    return Renderer::getInstance()->createFbo(size, outputFormat);
}

std::shared_ptr<Fbo> ConversionTargets::take(glm::ivec2 size) {
    std::erase_if(targets, [size](const auto& target) { return target->getSize() != size; });
    for (const auto& target : targets) {
        // Only this list and the frame buffer itself hold it: no frame shows it any more.
        if (target.use_count() == 1 && target->getColorTexture().use_count() == 2)
            return target;
    }
    auto target = make(size);
    if (targets.size() < keptTargets)
        targets.push_back(target);
    return target;
}

} // namespace quenlark::lumatrope
