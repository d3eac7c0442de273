#pragma once

#include "media/convert/Nv12Converter.h"
#include "render/Fbo.h"
#include "render/Texture.h"

#include <array>
#include <cstddef>
#include <memory>

namespace quenlark::lumatrope {

// The NV12 pass that the voices of one sampler share, built when the first of them draws.
class SimplerFramePass {
  public:
    Nv12Converter& get();

  private:
    std::unique_ptr<Nv12Converter> converter;
};

// The picture one voice shows. A frame kept as NV12 planes is drawn as RGBA into one of two
// buffers the voice keeps, and drawn again only when the voice moves to another frame; any
// other kept picture is shown as it is. A picture still held elsewhere (a pass keeps the
// last texture it drew until it draws the next) is never drawn over. Render thread, GL
// context current.
class SimplerShownFrame {
  public:
    explicit SimplerShownFrame(std::shared_ptr<SimplerFramePass> framePass) : pass(std::move(framePass)) {}

    // The picture of `frame`, empty for an empty frame.
    std::shared_ptr<Texture> show(const std::shared_ptr<Texture>& frame);

  private:
    // A kept buffer of `size` whose picture nobody else holds, else a new one in place of
    // the older.
    std::shared_ptr<Fbo> takeTarget(glm::ivec2 size);

    std::shared_ptr<SimplerFramePass> pass;
    std::weak_ptr<Texture> shownFrame;
    std::shared_ptr<Fbo> shown;
    std::array<std::shared_ptr<Fbo>, 2> targets;
    std::size_t older = 0;
};

} // namespace quenlark::lumatrope
