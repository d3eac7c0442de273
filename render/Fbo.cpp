/*
 * An empty pointer needs a resize, so a cache is created on first use.
 */
#include "render/Fbo.h"

namespace quenlark::lumatrope {

bool needsResize(const std::shared_ptr<Fbo>& fbo, glm::ivec2 size) {
    return !fbo || fbo->getSize() != size;
}

} // namespace quenlark::lumatrope
