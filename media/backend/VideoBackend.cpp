/*
 * Caches assets by key as weak pointers, so an asset lives only while something else holds it. The
 * newest back end is recorded in a file-level pointer for getInstance, and that pointer is cleared
 * when the back end is destroyed.
 */
#include "media/backend/VideoBackend.h"

#include "foundation/diagnostics/Console.h"
#include "media/assets/MediaFileTypes.h"
#include "media/backend/FfmpegBackend.h"

namespace quenlark::lumatrope {

namespace {

VideoBackend* instance = nullptr;

} // namespace

std::unique_ptr<VideoBackend> VideoBackend::create(int type) {
    if (type == 0 || type == 2)
        return std::make_unique<FfmpegBackend>();
    return nullptr;
}

VideoBackend* VideoBackend::getInstance() {
    return instance;
}

VideoBackend::VideoBackend() : assetCache(std::make_unique<AssetCache>(8)) {
    assetCache->max_load_factor(1.0f);
    instance = this;
}

VideoBackend::~VideoBackend() {
    instance = nullptr;
}

std::shared_ptr<MovieAsset> VideoBackend::getAsset(const AssetKey& key) {
    if (key.path.empty())
        return nullptr;
    // An expired entry falls through to be made again below, and the new asset overwrites the dead
    // slot.
    if (const auto found = assetCache->find(key); found != assetCache->end()) {
        if (auto asset = found->second.lock())
            return asset;
    }
    if (failedFiles.holds(key.path))
        return nullptr;
    try {
        std::shared_ptr<MovieAsset> asset;
        // An image path stores and returns an empty pointer. The lookup above then finds it
        // expired on every call and comes back here.
        if (!isImageFile(key.path))
            asset = createAsset(key);
        (*assetCache)[key] = asset;
        return asset;
    } catch (...) {
        foundation::Console::write(foundation::ConsoleMessage(2, "Failed to load movie\n" + key.path));
        failedFiles.remember(key.path);
        return nullptr;
    }
}

void VideoBackend::clearAssetCache() {
    assetCache->clear();
    failedFiles.clear();
}

} // namespace quenlark::lumatrope
