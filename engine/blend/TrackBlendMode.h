#pragma once

#include "engine/blend/BlendMode.h"
#include "foundation/live/model/Chain.h"

namespace quenlark::lumatrope {

// The mode a track or rack chain is mixed with: the first "blendmode" parameter of the
// chain's properties device whose text names a mode; the default when the chain is null,
// has no properties device, or no such parameter names a mode (a number names none).
BlendMode getTrackBlendMode(const foundation::live::Chain* chain, BlendMode defaultMode);

} // namespace quenlark::lumatrope
