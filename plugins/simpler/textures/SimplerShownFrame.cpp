#include "plugins/simpler/textures/SimplerShownFrame.h"

#include "media/convert/Nv12Texture.h"

namespace quenlark::lumatrope {

Nv12Converter& SimplerFramePass::get() {
    if (!converter)
        converter = std::make_unique<Nv12Converter>();
    return *converter;
}

std::shared_ptr<Texture> SimplerShownFrame::show(const std::shared_ptr<Texture>& frame) {
    const auto* planes = dynamic_cast<const Nv12Texture*>(frame.get());
    if (planes == nullptr)
        return frame;
    if (target && shownFrame.lock() == frame)
        return target->getColorTexture();
    const auto& drawn = takeTarget(frame->getSize());
    pass->get().draw(*planes, drawn);
    shownFrame = frame;
    return drawn->getColorTexture();
}

const std::shared_ptr<Fbo>& SimplerShownFrame::takeTarget(glm::ivec2 size) {
    // The buffer and the copy asked for here are the only holders of a picture nobody shows.
    const bool heldElsewhere = target && target->getColorTexture().use_count() > 2;
    if (heldElsewhere || needsResize(target, size))
        target = Nv12Converter::makeTarget(size);
    return target;
}

} // namespace quenlark::lumatrope
