#include "media/backend/FfmpegBackend.h"

#include "media/assets/FfmpegVideoAsset.h"

namespace quenlark::lumatrope {

std::unique_ptr<ArrangementViewPlayer> FfmpegBackend::createArrangementViewPlayer() {
    return nullptr;
}

std::unique_ptr<SessionViewPlayer> FfmpegBackend::createSessionViewPlayer() {
    return nullptr;
}

std::shared_ptr<MovieAsset> FfmpegBackend::createAsset(const AssetKey& key) {
    return std::make_shared<FfmpegVideoAsset>(key);
}

} // namespace quenlark::lumatrope
