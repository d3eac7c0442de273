/*
 * Recycles NV12 planes. `upload` hands out shared pointers whose deleter, `PlanesReturn`, offers
 * the planes back through `keep` when the last holder lets go, and `takeKept` hands them out again
 * for a frame of equal size. `keptBytes` is the sum of `getByteSize` over `kept`, and `mostKept`
 * caps it.
 */
#include "media/convert/Nv12TexturePool.h"

#include <algorithm>

namespace quenlark::lumatrope {

void Nv12TexturePool::PlanesReturn::operator()(Nv12Texture* planes) const {
    // Because the pool is held only weakly, frames can outlive it; when the pool is gone or full,
    // the planes are deleted here.
    if (auto owner = pool.lock(); owner && owner->keep(planes))
        return;
    delete planes;
}

std::shared_ptr<Nv12Texture> Nv12TexturePool::upload(const std::uint8_t* data, std::uint32_t length,
                                                     glm::ivec2 size, std::int32_t pitch) {
    const auto layout = Nv12Texture::check(data, length, size, pitch);
    if (!layout)
        return nullptr;
    auto planes = takeKept(size);
    if (planes)
        planes->replace(data, pitch, *layout);
    else
        planes = std::make_unique<Nv12Texture>(data, size, pitch, *layout);
    // The planes are released and rewrapped so the deleter returns them rather than destroying
    // them. If no shared_ptr owns the pool, weak_from_this is empty and the planes are simply
    // deleted.
    return {planes.release(), PlanesReturn{weak_from_this()}};
}

std::unique_ptr<Nv12Texture> Nv12TexturePool::takeKept(glm::ivec2 size) {
    // The first match by size wins; planes of other sizes stay kept until their size comes up
    // again or the pool goes.
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [size](const auto& planes) { return planes->getSize() == size; });
    if (found == kept.end())
        return nullptr;
    auto planes = std::move(*found);
    kept.erase(found);
    keptBytes -= planes->getByteSize();
    return planes;
}

bool Nv12TexturePool::keep(Nv12Texture* planes) {
    // A set larger than `mostKept` on its own is never kept. For example, with a 4000000-byte
    // limit and 3110400 bytes kept, another 1080p set is freed.
    if (keptBytes + planes->getByteSize() > mostKept)
        return false;
    keptBytes += planes->getByteSize();
    kept.emplace_back(planes);
    return true;
}

} // namespace quenlark::lumatrope
