/*
 * Tests sticky pointers that keep an object alive for a while after the last outside holder lets
 * go. Each StickyWeakPointerBase::update(now) walks every registered pointer and records the first
 * tick on which it had no outside holder. It releases the object on the first tick more than 3.5
 * seconds after that. A holder taken through get() sets the idle time back to referencedElsewhere.
 * The walk also has to survive releases that destroy other sticky pointers, and it leaves pointers
 * made during a walk for the next tick.
 */
#include "foundation/util/StickyWeakPointer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using quenlark::foundation::StickyWeakPointer;
using quenlark::foundation::StickyWeakPointerBase;

namespace {

struct Leaf {
    int value = 0;
};

using LeafPointer = StickyWeakPointer<Leaf>;

// Owns sticky pointers of its own, as model objects do; releasing it destroys them.
struct Owner {
    Owner() {
        for (int made = 0; made < 3; ++made) {
            owned.push_back(std::make_unique<LeafPointer>());
        }
    }
    std::vector<std::unique_ptr<LeafPointer>> owned;
};

// Each test's ticks start here, so idle times compare exactly with the values passed to update.
constexpr double start = 100.0;

TEST(StickyWeakPointer, ReleasesOnlyOnTheFirstTickMoreThanTheDelayAfterGoingIdle) {
    LeafPointer sticky;
    ASSERT_NE(sticky.get(), nullptr);
    // A fresh pointer counts as referenced elsewhere until a tick sees it idle.
    EXPECT_EQ(sticky.getIdleSince(), StickyWeakPointerBase::referencedElsewhere);

    StickyWeakPointerBase::update(start);
    EXPECT_EQ(sticky.getIdleSince(), start);
    // Being idle for exactly 3.5 seconds does not release the object; 3.501 seconds does, so the
    // delay has to be strictly exceeded.
    StickyWeakPointerBase::update(start + 3.5);
    EXPECT_NE(sticky.get(), nullptr);
    StickyWeakPointerBase::update(start + 3.501);
    EXPECT_EQ(sticky.get(), nullptr);
    // Releasing leaves the recorded idle time as it was.
    EXPECT_EQ(sticky.getIdleSince(), start);
    StickyWeakPointerBase::update(start + 10.0); // releasing again does nothing
    EXPECT_EQ(sticky.get(), nullptr);
}

TEST(StickyWeakPointer, AnOutsideHolderStartsTheWaitOver) {
    LeafPointer sticky;
    StickyWeakPointerBase::update(start);
    auto holder = sticky.get();
    // This tick sees the holder and clears the idle time, so even at 110 nothing is released.
    StickyWeakPointerBase::update(start + 3.0);
    EXPECT_EQ(sticky.getIdleSince(), StickyWeakPointerBase::referencedElsewhere);
    StickyWeakPointerBase::update(start + 10.0);
    EXPECT_EQ(sticky.get(), holder);

    holder.reset();
    // The wait starts over from the first tick without the holder: idle at 111, still kept at 114,
    // released at 114.6.
    StickyWeakPointerBase::update(start + 11.0);
    EXPECT_EQ(sticky.getIdleSince(), start + 11.0);
    StickyWeakPointerBase::update(start + 14.0);
    EXPECT_NE(sticky.get(), nullptr);
    StickyWeakPointerBase::update(start + 14.6);
    EXPECT_EQ(sticky.get(), nullptr);
}

TEST(StickyWeakPointer, AReleaseMayDestroyOtherStickyPointersDuringTheWalk) {
    auto earlier = std::make_unique<LeafPointer>();
    auto owner = std::make_unique<StickyWeakPointer<Owner>>(); // its own pointers come after it
    owner->get()->owned.push_back(std::move(earlier));
    auto later = std::make_unique<LeafPointer>();
    auto laterHolder = later->get();

    StickyWeakPointerBase::update(start);
    StickyWeakPointerBase::update(start + 4.0); // releases the owner and with it four pointers
    EXPECT_EQ(owner->get(), nullptr);
    // A held pointer is skipped by the release, even though the walk lost entries on both sides of
    // it.
    EXPECT_EQ(later->get(), laterHolder);

    // The pointers left behind are still walked after the registry has been tidied.
    laterHolder.reset();
    auto made = std::make_unique<LeafPointer>();
    StickyWeakPointerBase::update(start + 5.0);
    // Both the survivor and a pointer made after the release are seen idle on the same tick.
    EXPECT_EQ(later->getIdleSince(), start + 5.0);
    EXPECT_EQ(made->getIdleSince(), start + 5.0);
    // This destroys the already released sticky pointer itself, and the next walk still releases
    // the two that are left.
    owner.reset();
    StickyWeakPointerBase::update(start + 9.0);
    EXPECT_EQ(later->get(), nullptr);
    EXPECT_EQ(made->get(), nullptr);
}

// A pointer made while the walk runs waits for the next tick.
struct Spawner {
    std::unique_ptr<LeafPointer> spawned;
};

// It always claims to be referenced elsewhere, so it is never released, and the first time the
// walk asks, it makes a new sticky pointer.
struct SpawningPointer final : StickyWeakPointerBase {
    void release() override {}
    bool isReferencedElsewhere() const override {
        if (!spawner.spawned) {
            spawner.spawned = std::make_unique<LeafPointer>();
        }
        return true;
    }
    mutable Spawner spawner;
};

TEST(StickyWeakPointer, PointersMadeDuringTheWalkWaitForTheNextTick) {
    SpawningPointer spawning;
    StickyWeakPointerBase::update(start);
    ASSERT_NE(spawning.spawner.spawned, nullptr);
    // The walk that made it did not visit it, so it still reads referencedElsewhere.
    EXPECT_EQ(spawning.spawner.spawned->getIdleSince(), StickyWeakPointerBase::referencedElsewhere);
    StickyWeakPointerBase::update(start + 1.0);
    EXPECT_EQ(spawning.spawner.spawned->getIdleSince(), start + 1.0);
}

} // namespace
