#pragma once

#include "render/Texture.h"

#include <memory>

namespace quenlark::lumatrope {

// One frame of a sampler's region: empty until the frame has been decoded and uploaded.
struct SimplerTexture {
    std::shared_ptr<Texture> texture;
};

} // namespace quenlark::lumatrope
