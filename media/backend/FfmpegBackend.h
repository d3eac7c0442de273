#pragma once

#include "media/backend/VideoBackend.h"

namespace quenlark::lumatrope {

// The video back end over FFmpeg (in place of a platform media framework). FFmpeg needs
// no start or stop, so the back end's lifetime hooks are empty.
class FfmpegBackend : public VideoBackend {
  public:
    // Players reading with FFmpeg; the arrangement player finds its assets in this cache.
    std::unique_ptr<ArrangementViewPlayer> createArrangementViewPlayer() override;
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override;
    // An FfmpegVideoAsset.
    std::shared_ptr<MovieAsset> createAsset(const AssetKey& key) override;
};

} // namespace quenlark::lumatrope
