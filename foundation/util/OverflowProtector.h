#pragma once

#include <cstddef>
#include <cstdint>

namespace quenlark::foundation {

// Limits a recursive walk. Each level of the walk makes a guard on the object it walks; the
// guards alive for one key are counted, and the level that finds more than `limit` of them
// stops descending. With a limit of 5, five nested levels run and the sixth stops.
//
// Neither copyable nor movable: a copy would be uncounted yet uncount on destruction. Used
// on the message thread only.
class OverflowProtector {
  public:
    OverflowProtector(const void* key, std::uint64_t limit);
    virtual ~OverflowProtector();
    OverflowProtector(const OverflowProtector&) = delete;
    OverflowProtector& operator=(const OverflowProtector&) = delete;

    bool hasOverflowed() const { return *liveGuards > limit; }

    // The keys that have a guard alive on them.
    static std::size_t getGuardedKeyCount();

  private:
    std::uint64_t limit;
    const void* guardedKey;
    std::uint64_t* liveGuards; // the key's count in the process-wide table
};

} // namespace quenlark::foundation
