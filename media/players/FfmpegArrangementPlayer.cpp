#include "media/players/FfmpegArrangementPlayer.h"

#include "media/players/ArrangementClipAt.h"
#include "media/players/ClipAssetKey.h"
#include "media/players/ClipFrames.h"

namespace quenlark::lumatrope {

void FfmpegArrangementPlayer::updateArrangement(const std::shared_ptr<Track>& track,
                                                const TransportState& transport, float) {
    auto clip = track ? arrangementClipAt(*track, transport.getBeat()) : nullptr;
    if (!clip) {
        // The open file stays, for a clip that comes back.
        inRange = false;
        currentClip.reset();
        return;
    }
    if (clip != currentClip) {
        currentAsset = lookup ? lookup(clipAssetKey(*clip)) : nullptr;
        // A file that cannot be opened shows nothing, not the previous clip's last frame.
        if (currentAsset && !reader.open(currentAsset))
            currentAsset.reset();
        currentClip = clip;
    }
    // A file found unreadable once opening it has begun counts the same.
    inRange =
        currentAsset && !reader.hasFailed() && requestClipFrame(reader, *currentAsset, *clip, transport);
}

void FfmpegArrangementPlayer::unload() {
    inRange = false;
    currentClip.reset();
    texture.reset();
}

void FfmpegArrangementPlayer::updateTexture() {
    takeClipFrame(reader, inRange, texture);
}

} // namespace quenlark::lumatrope
