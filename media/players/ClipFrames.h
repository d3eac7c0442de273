#pragma once

#include "foundation/live/model/Clip.h"
#include "foundation/live/model/TransportState.h"
#include "media/assets/MovieAsset.h"
#include "media/reader/FfmpegVideoReader.h"
#include "render/Texture.h"

#include <memory>

namespace quenlark::lumatrope {

// Asks the reader for the clip's frame at the transport's position when that file time
// lies inside the asset; true when it does. A time outside the movie, or one that is not
// a number, asks for nothing.
bool requestClipFrame(FfmpegVideoReader& reader, const MovieAsset& asset, const foundation::live::Clip& clip,
                      const foundation::live::TransportState& transport);

// Asks the reader for the clip's frame at its launch, so that a clip waiting to be launched
// has its first picture decoded by then; true when that file time lies inside the asset.
bool requestClipStartFrame(FfmpegVideoReader& reader, const MovieAsset& asset,
                           const foundation::live::Clip& clip);

// Brings a player's texture up to date: empty when the wanted time is outside the movie,
// else the reader's new frame, or the frame shown so far while the next one decodes.
void takeClipFrame(FfmpegVideoReader& reader, bool inRange, std::shared_ptr<Texture>& texture);

} // namespace quenlark::lumatrope
