#pragma once

#include "foundation/live/model/Clip.h"

#include <cstdint>
#include <memory>

namespace quenlark::foundation::live {

// A Session View clip slot: empty, or holding a clip.
class ClipSlot {
  public:
    uint64_t getId() const { return id; }
    void setId(uint64_t slotId) { id = slotId; }

    bool hasClip() const { return clip != nullptr; }
    const std::shared_ptr<Clip>& getClip() const { return clip; }
    void setClip(std::shared_ptr<Clip> newClip) { clip = std::move(newClip); }

  private:
    uint64_t id = 0;
    std::shared_ptr<Clip> clip;
};

} // namespace quenlark::foundation::live
