#pragma once

#include "render/Fbo.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace quenlark::lumatrope {

// The 8-bit buffers a conversion pass draws video frames into, kept for reuse: a converted
// frame usually replaces the one before it, so two or three serve a reader. Message thread,
// with the GL context current.
class ConversionTargets {
  public:
    // An 8-bit buffer of `size`, its texture flipped as the frames are.
    static std::shared_ptr<Fbo> make(glm::ivec2 size);
    // A buffer of `size` that nobody else holds: a texture given out earlier is drawn into
    // again only once every holder has let it go.
    std::shared_ptr<Fbo> take(glm::ivec2 size);

  private:
    static constexpr std::size_t keptTargets = 3;

    std::vector<std::shared_ptr<Fbo>> targets;
};

} // namespace quenlark::lumatrope
