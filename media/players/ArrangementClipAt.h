#pragma once

#include "foundation/live/model/Clip.h"
#include "foundation/live/model/Track.h"

#include <memory>

namespace quenlark::lumatrope {

// The track's Arrangement View clip shown at a beat: the first in list order that covers
// it (start and end included) and is not muted; null when none does.
std::shared_ptr<foundation::live::Clip> arrangementClipAt(const foundation::live::Track& track, float beat);

} // namespace quenlark::lumatrope
