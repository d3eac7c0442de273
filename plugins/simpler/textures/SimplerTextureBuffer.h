#pragma once

#include "media/convert/Nv12TexturePool.h"
#include "plugins/simpler/assets/SimplerAsset.h"
#include "plugins/simpler/textures/SimplerFrameSource.h"
#include "plugins/simpler/textures/SimplerTexture.h"
#include "plugins/simpler/textures/TextureLoader.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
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
    // The decoded picture of a frame that somebody keeps; nothing otherwise. Makes no entry.
    std::shared_ptr<Texture> findTexture(int frame) const;
    bool hasPendingFrames();
    // The lowest frame wanted without texture, and the last of the unbroken run of such
    // frames from there; {-1, -1} when none.
    std::pair<int, int> firstPendingRun();
    // The last of the unbroken run of wanted frames without texture that follows `frame`;
    // `frame` itself when the next frame is not one of them.
    int lastPendingAfter(int frame);
    // Drops the loader when nothing is wanted, else makes or steps it.
    void ensureTextures();
    // A frame the loader decoded, `time` seconds from the start of the stream. Wanted frames
    // the decoder passed on its way there without delivering them (a variable frame rate,
    // timestamps that drift from the container's rate) take the picture of the nearer of
    // the two delivered neighbours.
    void deliverFrame(float time, std::shared_ptr<Texture> texture);
    // Lets go of the entries of frames [first, end) that nobody keeps any more.
    void forgetUnwanted(int first, int end);
    // What keeping one decoded frame of this file costs; 0 until a wanted frame is decoded.
    std::size_t getFrameBytes() const { return frameBytes; }

    const std::shared_ptr<SimplerAsset>& getAsset() const { return asset; }
    // The planes of this file's expired frames, for its next frames.
    const std::shared_ptr<Nv12TexturePool>& getPlanePool() const { return planePool; }
    bool hasLoader() const { return loader != nullptr; }

  private:
    struct Delivered {
        int frame;
        std::shared_ptr<Texture> texture;
    };

    static bool needsUpload(const std::weak_ptr<SimplerTexture>& entry);
    std::shared_ptr<SimplerTexture> pendingEntry(int frame) const;
    // Drops candidates from the front of the pending set that are no longer pending.
    void prunePending();
    // Gives every pending frame in [first, end) the picture of the nearer neighbour.
    void fillPassedFrames(int first, int end, const Delivered* before, const Delivered& after);
    // Once the loader has read past its run or to the end of the stream: the frames it
    // passed without delivering are filled from the last delivered one, or marked absent.
    void settlePassedFrames();
    // Settles the pending frames [first, last]: they show `texture`, or are marked absent
    // without one.
    void settleFrames(int first, int last, const std::shared_ptr<Texture>& texture);

    std::shared_ptr<SimplerAsset> asset;
    std::unique_ptr<TextureLoader> loader;
    std::map<int, std::weak_ptr<SimplerTexture>> textures;
    // Frames that were wanted without texture when last looked at: every pending frame is
    // here, so the per-frame work costs what is pending, not what is kept.
    std::set<int> pending;
    // The current loader's last delivered frame.
    std::optional<Delivered> lastDelivered;
    // Once a loader reached the end of the stream: the first frame past the file's end, and
    // the picture such frames show (none where the run delivered nothing). Frames wanted
    // later past it are settled so without opening the file again.
    std::optional<Delivered> pastTheEnd;
    std::size_t frameBytes = 0;
    std::shared_ptr<Nv12TexturePool> planePool;
};

} // namespace quenlark::lumatrope
