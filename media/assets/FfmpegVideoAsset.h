#pragma once

#include "media/assets/MovieAsset.h"

namespace quenlark::lumatrope {

// A movie asset read with FFmpeg (in place of a platform media source): the file is
// opened once, for its duration, and closed again.
class FfmpegVideoAsset : public VideoAsset {
  public:
    // Throws std::runtime_error: "File at path … does not exist" when the file is nowhere,
    // "Could not create video source" when it cannot be read as media.
    explicit FfmpegVideoAsset(const AssetKey& assetKey);

    // 0 when the file does not say.
    float getDuration() const override { return duration; }
    // True from 0 to the duration, both included.
    bool containsTime(float seconds) const override { return seconds >= 0.0f && seconds <= duration; }
    bool isImage() const override { return false; }

  private:
    float duration = 0.0f;
};

} // namespace quenlark::lumatrope
