#pragma once

#include "media/convert/Nv12Converter.h"
#include "render/Fbo.h"
#include "render/Texture.h"

#include <memory>

namespace quenlark::lumatrope {

// The NV12 pass that the voices of one sampler share, built when the first of them draws.
class SimplerFramePass {
  public:
    Nv12Converter& get();

  private:
    std::unique_ptr<Nv12Converter> converter;
};

// The picture one voice shows. A frame kept as NV12 planes is drawn as RGBA into a buffer
// the voice keeps for the next frame, and drawn again only when the voice moves to another
// frame; any other kept picture is shown as it is. Render thread, GL context current.
class SimplerShownFrame {
  public:
    explicit SimplerShownFrame(std::shared_ptr<SimplerFramePass> framePass) : pass(std::move(framePass)) {}

    // The picture of `frame`, empty for an empty frame.
    std::shared_ptr<Texture> show(const std::shared_ptr<Texture>& frame);

  private:
    // The buffer for a picture of `size`: the last one while nobody else holds its picture.
    const std::shared_ptr<Fbo>& takeTarget(glm::ivec2 size);

    std::shared_ptr<SimplerFramePass> pass;
    std::weak_ptr<Texture> shownFrame;
    std::shared_ptr<Fbo> target;
};

} // namespace quenlark::lumatrope
