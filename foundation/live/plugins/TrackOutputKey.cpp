#include "foundation/live/plugins/TrackOutputKey.h"

#include "foundation/live/plugins/KeyHashing.h"

namespace quenlark::foundation {

TrackOutputKey::TrackOutputKey(std::uint64_t track, Symbol tapName)
    : value(hashCombine(hashCombine(0, fnv1a64LittleEndian(track)), std::hash<Symbol>{}(tapName))),
      trackId(track), tap(tapName) {}

} // namespace quenlark::foundation
