#pragma once

#include <cstddef>

namespace quenlark::foundation {

// The base of the pointers that keep objects of the mirrored Live set alive for a while after
// their last other holder let go. Every instance is registered, in order of construction;
// update() walks them once per frame tick.
//
// Neither copyable nor movable (the registry knows the instance by its address). Made,
// destroyed and updated on the message thread only.
class StickyWeakPointerBase {
  public:
    static constexpr double releaseDelaySeconds = 3.5;
    static constexpr double referencedElsewhere = -1.0;

    StickyWeakPointerBase();
    virtual ~StickyWeakPointerBase();
    StickyWeakPointerBase(const StickyWeakPointerBase&) = delete;
    StickyWeakPointerBase& operator=(const StickyWeakPointerBase&) = delete;

    // Drops the held object. Called again on every later tick, when it does nothing.
    virtual void release() = 0;
    virtual bool isReferencedElsewhere() const = 0;

    // The time of the first tick at which nobody else held the object, or referencedElsewhere.
    double getIdleSince() const { return idleSince; }

    // For each registered pointer: a held one starts over; the first idle tick is remembered;
    // an object idle for more than releaseDelaySeconds is released. Pointers destroyed during
    // the walk (by a release) are skipped; pointers made during it wait for the next tick.
    static void update(double now);

  private:
    void step(double now);
    static void compact();

    double idleSince = referencedElsewhere;
    std::size_t registrySlot;
};

} // namespace quenlark::foundation
