/*
 * Turns a frame kept as NV12 planes into a colour texture for drawing, converting each frame only
 * once while it stays shown and cycling through reusable targets.
 */
#include "plugins/simpler/textures/SimplerShownFrame.h"

#include "media/convert/Nv12Texture.h"

namespace quenlark::lumatrope {

Nv12Converter& SimplerFramePass::get() {
    // Made on first use, then shared by the providers given this pass.
    if (!converter)
        converter = std::make_unique<Nv12Converter>();
    return *converter;
}

std::shared_ptr<Texture> SimplerShownFrame::show(const std::shared_ptr<Texture>& frame) {
    const auto* planes = dynamic_cast<const Nv12Texture*>(frame.get());
    if (planes == nullptr)
        return frame;
    // The frame is held weakly, so an expired one never matches.
    if (shown && shownFrame.lock() == frame)
        return shown->getColorTexture();
    shown = takeTarget(frame->getSize());
    pass->get().draw(*planes, shown);
    shownFrame = frame;
    return shown->getColorTexture();
}

std::shared_ptr<Fbo> SimplerShownFrame::takeTarget(glm::ivec2 size) {
    for (std::size_t index = 0; index < targets.size(); ++index) {
        const auto& target = targets[index];
        // The buffer and the copy asked for here are the only holders of a picture nobody shows.
        if (!needsResize(target, size) && target->getColorTexture().use_count() <= 2) {
            older = 1 - index;
            return target;
        }
    }
    // With no target free at this size, the older slot is remade and the other becomes the older
    // one.
    auto& replaced = targets[older];
    replaced = Nv12Converter::makeTarget(size);
    older = 1 - older;
    return replaced;
}

} // namespace quenlark::lumatrope
