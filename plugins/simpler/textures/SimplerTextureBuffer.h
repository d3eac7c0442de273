#pragma once

#include "plugins/simpler/assets/SimplerAsset.h"
#include "plugins/simpler/textures/SimplerFrameSource.h"
#include "plugins/simpler/textures/SimplerTexture.h"
#include "plugins/simpler/textures/TextureLoader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quenlark::lumatrope {

// The decoded frames of one media file, shared by every sampler that plays it. Entries are
// owned by whoever wants the frame; the buffer only observes them, and fills the ones still
// wanted and empty, decoding within a budget every render frame. Render thread only.
class SimplerTextureBuffer {
  public:
    explicit SimplerTextureBuffer(std::shared_ptr<SimplerAsset> asset);

    // The live buffer for the asset's path, even when made for another asset object of the
    // same path; else a new one for this asset.
    static std::shared_ptr<SimplerTextureBuffer> getOrCreate(const std::shared_ptr<SimplerAsset>& asset);
    // Once per render frame, before the plug-ins update: starts the frame's decoding budget
    // and lets every live buffer decode.
    static void updateAll();
    // When the current frame's decoding began (seconds on the application clock).
    static double getFrameStamp();
    // How loaders open files from now on (tests replace the FFmpeg reader); the previous
    // maker is returned.
    static SimplerFrameSourceMaker setFrameSourceMaker(SimplerFrameSourceMaker maker);

    // The live entry of a frame, else a new empty one (which expires at once when nobody
    // keeps it).
    std::shared_ptr<SimplerTexture> getTexture(int frame);
    bool hasPendingFrames() const;
    // The lowest frame wanted without texture, and the last of the unbroken run of such
    // frames from there; {-1, -1} when none.
    std::pair<int, int> firstPendingRun() const;
    // Drops the loader when nothing is wanted, else makes or steps it.
    void ensureTextures();

    const std::shared_ptr<SimplerAsset>& getAsset() const { return asset; }
    bool hasLoader() const { return loader != nullptr; }

  private:
    // What is wanted and not decoded: the number of such frames and the first run of them.
    using PendingState = std::pair<std::size_t, std::pair<int, int>>;

    static bool needsUpload(const std::weak_ptr<SimplerTexture>& entry);
    PendingState pendingState() const;
    bool needsNewLoader();

    std::shared_ptr<SimplerAsset> asset;
    std::unique_ptr<TextureLoader> loader;
    std::map<int, std::weak_ptr<SimplerTexture>> textures;
    // What was pending when the loader found the end of its stream.
    std::optional<PendingState> pendingAtEnd;
};

} // namespace quenlark::lumatrope
