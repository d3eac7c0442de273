#pragma once

#include "render/Texture.h"

#include <cstddef>
#include <memory>

namespace quenlark::lumatrope {

// One frame of a sampler's region: empty until the frame has been decoded and uploaded, or
// marked absent when the file turned out not to have it.
struct SimplerTexture {
    std::shared_ptr<Texture> texture;
    bool absent = false;

    // Decoded or known to be missing: nothing more will be done for it.
    bool isSettled() const { return texture != nullptr || absent; }
    // What keeping the frame costs on the graphics device.
    std::size_t byteSize() const {
        if (!texture)
            return 0;
        const std::size_t bytesPerPixel = texture->getFormat().float32 ? 16 : 4;
        return static_cast<std::size_t>(texture->getWidth()) *
               static_cast<std::size_t>(texture->getHeight()) * bytesPerPixel;
    }
};

} // namespace quenlark::lumatrope
