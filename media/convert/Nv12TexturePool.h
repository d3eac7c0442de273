#pragma once

#include "media/convert/Nv12Texture.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenlark::lumatrope {

// The planes of frames nobody holds any more, kept for the next frames of the same size: a
// frame uploaded into them is copied into storage the graphics driver already has, where
// new planes make the driver allocate, clear and first touch fresh memory for each frame.
// Planes come back when the last holder of their frame lets go of it, and are freed when
// the pool is gone or already keeps `mostKeptBytes`. Message thread, with the GL context
// current.
class Nv12TexturePool : public std::enable_shared_from_this<Nv12TexturePool> {
  public:
    explicit Nv12TexturePool(std::size_t mostKeptBytes) : mostKept(mostKeptBytes) {}

    // As `Nv12Texture::upload`, into kept planes of the frame's size when there are some.
    std::shared_ptr<Nv12Texture> upload(const std::uint8_t* data, std::uint32_t length, glm::ivec2 size,
                                        std::int32_t pitch);
    // The bytes of the planes kept now.
    std::size_t getKeptBytes() const { return keptBytes; }

  private:
    // Gives planes back to their pool, or frees them when it is gone or full.
    struct PlanesReturn {
        std::weak_ptr<Nv12TexturePool> pool;
        void operator()(Nv12Texture* planes) const;
    };

    std::unique_ptr<Nv12Texture> takeKept(glm::ivec2 size);
    bool keep(Nv12Texture* planes);

    std::size_t mostKept;
    std::size_t keptBytes = 0;
    std::vector<std::unique_ptr<Nv12Texture>> kept;
};

} // namespace quenlark::lumatrope
