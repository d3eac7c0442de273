#include "media/players/ClipFrames.h"

#include "media/players/ClipFileTime.h"

#include <cmath>

namespace quenlark::lumatrope {

bool requestClipFrame(FfmpegVideoReader& reader, const MovieAsset& asset, const foundation::live::Clip& clip,
                      const foundation::live::TransportState& transport) {
    const float fileTime = getClipFileTime(clip, transport);
    if (!std::isfinite(fileTime) || !asset.containsTime(fileTime))
        return false;
    reader.request(toMediaTime(fileTime));
    return true;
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
