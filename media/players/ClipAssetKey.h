#pragma once

#include "foundation/live/model/Clip.h"
#include "media/assets/AssetKey.h"

namespace quenlark::lumatrope {

// The key of a clip's movie asset: its file with its start marker and loop settings in
// file seconds. A change to any of them makes another key, and so another asset.
AssetKey clipAssetKey(const foundation::live::Clip& clip);

} // namespace quenlark::lumatrope
