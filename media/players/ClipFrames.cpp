/*
 * Links clip timing to the reader. The request functions compute a file time and ask the reader
 * for it only when that time is finite and inside the asset. Their result is the inRange flag that
 * takeClipFrame later uses to clear or refresh a texture.
 */
#include "media/players/ClipFrames.h"

#include "media/players/ClipFileTime.h"

#include <cmath>

namespace quenlark::lumatrope {

namespace {

bool requestFileTime(FfmpegVideoReader& reader, const MovieAsset& asset, float fileTime) {
    // The finiteness check comes first, so containsTime is never asked about NaN or infinity.
    if (!std::isfinite(fileTime) || !asset.containsTime(fileTime))
        return false;
    reader.request(toMediaTime(fileTime));
    return true;
}

} // namespace

bool requestClipFrame(FfmpegVideoReader& reader, const MovieAsset& asset, const foundation::live::Clip& clip,
                      const foundation::live::TransportState& transport) {
    return requestFileTime(reader, asset, getClipFileTime(clip, transport));
}

bool requestClipStartFrame(FfmpegVideoReader& reader, const MovieAsset& asset,
                           const foundation::live::Clip& clip) {
    return requestFileTime(reader, asset, getClipStartFileTime(clip));
}

void takeClipFrame(FfmpegVideoReader& reader, bool inRange, std::shared_ptr<Texture>& texture) {
    if (!inRange) {
        texture.reset();
        return;
    }
    if (auto frame = reader.takeFrame())
        texture = std::move(frame);
}

} // namespace quenlark::lumatrope
