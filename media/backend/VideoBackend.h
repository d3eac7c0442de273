#pragma once

#include "media/assets/AssetKey.h"
#include "media/assets/MovieAsset.h"
#include "media/backend/FailedAssetFiles.h"
#include "media/players/PlayerBase.h"

#include <memory>
#include <unordered_map>

namespace quenlark::lumatrope {

// The factory of everything that plays a clip's video file, and the process-wide cache
// of movie assets, so that clips naming the same file with the same start and loop
// settings share one asset. One exists per process, reached through getInstance. Message
// thread only.
class VideoBackend {
  public:
    // Type 0 or 2: the FFmpeg back end; any other type: empty.
    static std::unique_ptr<VideoBackend> create(int type);
    // The back end made last, or null when it is gone.
    static VideoBackend* getInstance();

    // Records itself as the instance.
    VideoBackend();
    // Clears the instance. Assets held elsewhere live on.
    virtual ~VideoBackend();

    VideoBackend(const VideoBackend&) = delete;
    VideoBackend& operator=(const VideoBackend&) = delete;

    virtual std::unique_ptr<ArrangementViewPlayer> createArrangementViewPlayer() = 0;
    virtual std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() = 0;
    // Throws what the asset's constructor throws.
    virtual std::shared_ptr<MovieAsset> createAsset(const AssetKey& key) = 0;

    // The shared asset of that key, made when no live one exists; empty for an empty path
    // and an image path (quietly), and for a file that cannot be played (with the console
    // error "Failed to load movie\n" and the path; nothing is cached then). A file that
    // failed is not tried again, and gives nothing quietly, until it changes or for two
    // seconds.
    std::shared_ptr<MovieAsset> getAsset(const AssetKey& key);
    // Forgets the assets and the failures.
    void clearAssetCache();

  private:
    using AssetCache = std::unordered_map<AssetKey, std::weak_ptr<MovieAsset>, AssetKeyHash>;

    std::unique_ptr<AssetCache> assetCache;
    FailedAssetFiles failedFiles;
};

} // namespace quenlark::lumatrope
