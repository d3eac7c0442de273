#include "foundation/util/OverflowProtector.h"

#include <unordered_map>

namespace quenlark::foundation {

namespace {

// Counts of live guards per key. Entries stay once made, and their addresses never move.
// Never destroyed, so guards in other statics' destructors stay safe.
std::unordered_map<const void*, std::uint64_t>& liveGuardsByKey() {
    static auto* counts = new std::unordered_map<const void*, std::uint64_t>();
    return *counts;
}

} // namespace

OverflowProtector::OverflowProtector(const void* key, std::uint64_t guardLimit)
    : limit(guardLimit), liveGuards(&liveGuardsByKey()[key]) {
    ++*liveGuards;
}

OverflowProtector::~OverflowProtector() {
    --*liveGuards;
}

} // namespace quenlark::foundation
