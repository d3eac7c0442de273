#pragma once

#include "render/Texture.h"

#include <cstddef>
#include <memory>

namespace quenlark::lumatrope {

// One frame of a sampler's region: empty until the frame has been decoded and uploaded, or
// marked absent when the file turned out not to have it. A decoded video frame is kept as
// its NV12 planes (`Nv12Texture`) and made RGBA when drawn.
struct SimplerTexture {
    std::shared_ptr<Texture> texture;
    bool absent = false;

    // Decoded or known to be missing: nothing more will be done for it.
    bool isSettled() const { return texture != nullptr || absent; }
    // The bytes the kept frame takes on the graphics device; 0 while it is empty.
    std::size_t byteSize() const;
};

} // namespace quenlark::lumatrope
