/*
 * Tests a guard that counts the live guards for each key and reports overflow once that count
 * passes the limit it was given. Each guard keeps the answer it got when it was made. Destroying a
 * guard lowers its key's count again. Once a key's last guard is gone, the key no longer has an
 * entry.
 */
#include "foundation/util/OverflowProtector.h"

#include <gtest/gtest.h>

#include <vector>

using quenlark::foundation::OverflowProtector;

namespace {

// Descends while its guard allows it and records what each level's guard reported, also
// after the deeper levels have returned.
void descend(const void* key, std::vector<bool>& onEntry, std::vector<bool>& onReturn) {
    // With a limit of 5, the sixth nested guard on the same key is the first to report overflow,
    // and that stops the recursion.
    const OverflowProtector guard(key, 5);
    onEntry.push_back(guard.hasOverflowed());
    if (!guard.hasOverflowed()) {
        descend(key, onEntry, onReturn);
    }
    // The deepest level returns first and still reports true, so each guard keeps its answer after
    // the deeper guards have ended.
    onReturn.push_back(guard.hasOverflowed());
}

TEST(OverflowProtector, FiveNestedLevelsRunAndTheSixthStops) {
    const int walked = 0;
    std::vector<bool> onEntry;
    std::vector<bool> onReturn;
    descend(&walked, onEntry, onReturn);
    EXPECT_EQ(onEntry, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(onReturn, (std::vector<bool>{true, false, false, false, false, false}));

    // The counts went back to zero: the walk runs the same way again.
    onEntry.clear();
    // The same key can be used again only because each guard's destructor lowered the count it
    // raised.
    descend(&walked, onEntry, onReturn);
    EXPECT_EQ(onEntry.size(), 6u);
}

TEST(OverflowProtector, KeysAreCountedApart) {
    const int first = 0;
    const int second = 0;
    const OverflowProtector outer(&first, 1);
    // With limit 1, the second live guard on the first key overflows, while the guard on the
    // second key starts a count of its own.
    const OverflowProtector inner(&first, 1);
    const OverflowProtector other(&second, 1);
    EXPECT_TRUE(inner.hasOverflowed());
    EXPECT_FALSE(other.hasOverflowed());
}

TEST(OverflowProtector, KeepsNoEntryForAKeyOnceItsLastGuardIsGone) {
    const std::size_t before = OverflowProtector::getGuardedKeyCount();
    std::vector<int> walked(1000);
    for (const int& object : walked) {
        const OverflowProtector outer(&object, 5);
        // There are a thousand distinct keys, each guarded twice at once, and none of them may
        // leave an entry behind when both of its guards end.
        const OverflowProtector inner(&object, 5);
    }
    EXPECT_EQ(OverflowProtector::getGuardedKeyCount(), before);
    {
        const OverflowProtector guard(&walked[0], 5);
        EXPECT_EQ(OverflowProtector::getGuardedKeyCount(), before + 1);
    }
    EXPECT_EQ(OverflowProtector::getGuardedKeyCount(), before);
}

} // namespace
