#include "foundation/util/OverflowProtector.h"

#include <unordered_map>

namespace quenlark::foundation {

namespace {

// Counts of live guards per key; a key's entry lives exactly as long as a guard on it
// does. Never destroyed, so guards in other statics' destructors stay safe.
std::unordered_map<const void*, std::uint64_t>& liveGuardsByKey() {
    static auto* counts = new std::unordered_map<const void*, std::uint64_t>();
    return *counts;
}

} // namespace

OverflowProtector::OverflowProtector(const void* key, std::uint64_t guardLimit)
    : limit(guardLimit), guardedKey(key), liveGuards(&liveGuardsByKey()[key]) {
    ++*liveGuards;
}

OverflowProtector::~OverflowProtector() {
    if (--*liveGuards == 0)
        liveGuardsByKey().erase(guardedKey);
}

std::size_t OverflowProtector::getGuardedKeyCount() {
    return liveGuardsByKey().size();
}

} // namespace quenlark::foundation
