#pragma once

#include "foundation/util/StickyWeakPointerBase.h"

#include <memory>

namespace quenlark::foundation {

// Holds a new default-constructed T and keeps it for at least releaseDelaySeconds after the
// last other holder let go; it is then released on the next frame tick and holds null. A T
// with isListedElsewhere() counts as held while that says so: others may list it without
// owning it.
template <typename T>
class StickyWeakPointer final : public StickyWeakPointerBase {
  public:
    StickyWeakPointer() : object(std::make_shared<T>()) {}

    // The held object; null once released.
    const std::shared_ptr<T>& get() const { return object; }

    void release() override { object.reset(); }
    bool isReferencedElsewhere() const override {
        if (object.use_count() > 1)
            return true;
        if constexpr (requires(const T& held) { held.isListedElsewhere(); })
            return object != nullptr && object->isListedElsewhere();
        return false;
    }

  private:
    std::shared_ptr<T> object;
};

} // namespace quenlark::foundation
