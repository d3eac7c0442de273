#pragma once

#include "render/Fbo.h"

#include <glm/vec2.hpp>
#include <memory>

// A ping-pong pair of frame buffers of one size and depth: passes read one and write the
// other, then swap. A new pair's second buffer is current. A pair of another size or
// depth is a new pair.
class DoubleBuffer {
  public:
    // 8-bit buffers, or 32-bit float ones; the renderer and its context must exist.
    DoubleBuffer(glm::ivec2 size, bool float32);

    // Copies would share the buffers but not which of them is current.
    DoubleBuffer(const DoubleBuffer&) = delete;
    DoubleBuffer& operator=(const DoubleBuffer&) = delete;

    const std::shared_ptr<quenlark::lumatrope::Fbo>& getCurrent() const {
        return firstIsCurrent ? first : second;
    }
    const std::shared_ptr<quenlark::lumatrope::Fbo>& getOther() const {
        return firstIsCurrent ? second : first;
    }
    void swap() { firstIsCurrent = !firstIsCurrent; }
    glm::ivec2 getSize() const { return first->getSize(); }

  private:
    bool firstIsCurrent = false;
    std::shared_ptr<quenlark::lumatrope::Fbo> first;
    std::shared_ptr<quenlark::lumatrope::Fbo> second;
};
