#pragma once

#include "platform/media/FfmpegHandles.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace quenlark::platform::media {

// The packets of a stream read from an I picture on, held while the file is read on to a
// time so that decoding can start there without reading them again. At most `mostBytes` are
// held: a group larger than that is let go, and read again when it is needed.
class HeldGroup {
  public:
    static constexpr std::size_t mostBytes = std::size_t(64) << 20;

    // Holds afresh from the I picture whose picture starts at the timestamp.
    void startAt(PacketHandle packet, std::int64_t showing);
    // Holds the packet after those held, where a group is held.
    void add(PacketHandle packet);
    bool isHolding() const { return startShowing.has_value(); }
    bool startsAt(std::int64_t showing) const { return startShowing == showing; }
    void clear();
    // Moves the held packets, in order, behind those already there.
    void handOver(std::deque<PacketHandle>& into);

  private:
    std::deque<PacketHandle> packets;
    std::optional<std::int64_t> startShowing;
    std::size_t bytes = 0;
};

} // namespace quenlark::platform::media
