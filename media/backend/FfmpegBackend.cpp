#include "media/backend/FfmpegBackend.h"

#include "media/assets/FfmpegVideoAsset.h"
#include "media/players/FfmpegArrangementPlayer.h"
#include "media/players/FfmpegSessionViewPlayer.h"

namespace quenlark::lumatrope {

namespace {

// Through the back end of the moment, so that a player outliving this one finds nothing
// rather than a destroyed cache.
std::shared_ptr<MovieAsset> lookUpAsset(const AssetKey& key) {
    auto* backend = VideoBackend::getInstance();
    return backend ? backend->getAsset(key) : nullptr;
}

} // namespace

std::unique_ptr<ArrangementViewPlayer> FfmpegBackend::createArrangementViewPlayer() {
    return std::make_unique<FfmpegArrangementPlayer>(&lookUpAsset);
}

std::unique_ptr<SessionViewPlayer> FfmpegBackend::createSessionViewPlayer() {
    return std::make_unique<FfmpegSessionViewPlayer>();
}

std::shared_ptr<MovieAsset> FfmpegBackend::createAsset(const AssetKey& key) {
    return std::make_shared<FfmpegVideoAsset>(key);
}

} // namespace quenlark::lumatrope
