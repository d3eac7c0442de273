#pragma once

#include "foundation/util/Symbol.h"

#include <cstdint>
#include <functional>

namespace quenlark::foundation {

// Names one tap ("Pre FX", "Post FX", "Post Mixer") of one track: a sidechain source or
// one of the engine's tap buffers. The 64-bit value serves as the hash; two keys are
// equal only when track and tap are equal, so a hash collision never mixes two taps.
// The default key names no source.
class TrackOutputKey {
  public:
    TrackOutputKey() = default;
    TrackOutputKey(std::uint64_t trackId, Symbol tap);

    std::uint64_t getValue() const { return value; }
    std::uint64_t getTrackId() const { return trackId; }
    Symbol getTap() const { return tap; }
    bool namesSource() const { return !tap.isNull(); }

    bool operator==(const TrackOutputKey& other) const {
        return value == other.value && trackId == other.trackId && tap == other.tap;
    }
    bool operator!=(const TrackOutputKey& other) const { return !(*this == other); }

  private:
    std::uint64_t value = 0;
    std::uint64_t trackId = 0;
    Symbol tap;
};

} // namespace quenlark::foundation

template <>
struct std::hash<quenlark::foundation::TrackOutputKey> {
    std::size_t operator()(const quenlark::foundation::TrackOutputKey& key) const noexcept {
        return static_cast<std::size_t>(key.getValue());
    }
};
