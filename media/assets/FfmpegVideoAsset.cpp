/*
 * Builds a video asset by opening the already located file once as media and reading its duration.
 */
#include "media/assets/FfmpegVideoAsset.h"

#include "platform/media/MediaFile.h"

#include <stdexcept>

namespace quenlark::lumatrope {

FfmpegVideoAsset::FfmpegVideoAsset(const AssetKey& assetKey) : VideoAsset(assetKey) {
    const auto file = platform::media::MediaFile::open(resolvedPath);
    if (!file)
        throw std::runtime_error("Could not create video source");
    // The duration comes in media time units; dividing by the units per second gives seconds.
    duration = static_cast<float>(file->getDuration()) / float(platform::media::mediaTimeUnitsPerSecond);
    loaded = true;
}

} // namespace quenlark::lumatrope
