#include "foundation/util/StickyWeakPointerBase.h"

#include <vector>

namespace quenlark::foundation {

namespace {

// Every live instance in order of construction. A destroyed instance empties its slot at
// once (a refresh may drop thousands); the slots are compacted when no walk runs.
struct Registry {
    std::vector<StickyWeakPointerBase*> slots;
    std::size_t emptySlots = 0;
    bool walking = false;
};

// Never destroyed, so instances in other statics may outlive it safely.
Registry& registry() {
    static auto* instance = new Registry();
    return *instance;
}

class Walk {
  public:
    explicit Walk(Registry& walked) : registry(walked), outerWalk(walked.walking) { walked.walking = true; }
    ~Walk() { registry.walking = outerWalk; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

  private:
    Registry& registry;
    bool outerWalk;
};

} // namespace

StickyWeakPointerBase::StickyWeakPointerBase() : registrySlot(registry().slots.size()) {
    registry().slots.push_back(this);
}

StickyWeakPointerBase::~StickyWeakPointerBase() {
    auto& all = registry();
    all.slots[registrySlot] = nullptr;
    ++all.emptySlots;
    if (!all.walking && all.emptySlots > all.slots.size() / 2) {
        compact();
    }
}

void StickyWeakPointerBase::update(double now) {
    auto& all = registry();
    {
        const Walk walk(all);
        const auto registeredBefore = all.slots.size();
        for (std::size_t slot = 0; slot < registeredBefore; ++slot) {
            if (auto* pointer = all.slots[slot]) {
                pointer->step(now);
            }
        }
    }
    if (!all.walking && all.emptySlots > 0) {
        compact();
    }
}

void StickyWeakPointerBase::step(double now) {
    if (isReferencedElsewhere()) {
        idleSince = referencedElsewhere;
    } else if (idleSince == referencedElsewhere) {
        idleSince = now;
    } else if (now - idleSince > releaseDelaySeconds) {
        release();
    }
}

void StickyWeakPointerBase::compact() {
    auto& all = registry();
    std::size_t kept = 0;
    for (auto* pointer : all.slots) {
        if (pointer != nullptr) {
            pointer->registrySlot = kept;
            all.slots[kept++] = pointer;
        }
    }
    all.slots.resize(kept);
    all.emptySlots = 0;
}

} // namespace quenlark::foundation
