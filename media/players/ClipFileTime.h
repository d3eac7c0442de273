#pragma once

#include "foundation/live/model/Clip.h"
#include "foundation/live/model/TransportState.h"

#include <cstdint>

namespace quenlark::lumatrope {

// The file time (seconds) a clip shows at a song position. The beats since the clip's
// start (none before it) run from its start marker: a warped clip through its warp markers,
// wrapped into its loop when it loops, an unwarped clip at the song tempo and never
// wrapped. A loop of no length does not wrap, and a tempo that is not positive keeps the
// clip on its start marker. Not finite when the clip's own values are not.
float getClipFileTime(const foundation::live::Clip& clip, const foundation::live::TransportState& transport);
// The file time a clip shows when it is launched: its start marker's.
float getClipStartFileTime(const foundation::live::Clip& clip);

// A finite file time in the reader's 100-ns units, truncated toward zero from a float
// product.
std::int64_t toMediaTime(float seconds);

} // namespace quenlark::lumatrope
