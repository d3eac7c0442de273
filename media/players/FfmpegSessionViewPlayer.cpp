/*
 * Drives the reader from Session View calls. Load opens the player's asset and empties the
 * texture, prepare asks for the launch frame, update asks for the frame at the transport and
 * records whether it lay in range, and updateTexture takes the result.
 */
#include "media/players/FfmpegSessionViewPlayer.h"

#include "media/players/ClipFrames.h"

namespace quenlark::lumatrope {

void FfmpegSessionViewPlayer::update(const std::shared_ptr<Clip>& clip, const TransportState& transport,
                                     float) {
    inRange = clip && asset && requestClipFrame(reader, *asset, *clip, transport);
}

void FfmpegSessionViewPlayer::load(const std::shared_ptr<Clip>&, const TransportState&) {
    // Both flags take open's result, which covers a file that is still opening.
    loaded = ready = reader.open(asset);
    inRange = false;
    texture.reset();
}

void FfmpegSessionViewPlayer::prepare(const std::shared_ptr<Clip>& clip, float) {
    if (clip && asset)
        requestClipStartFrame(reader, *asset, *clip);
}

void FfmpegSessionViewPlayer::unload() {
    loaded = false;
    ready = false;
}

void FfmpegSessionViewPlayer::updateTexture() {
    takeClipFrame(reader, inRange, texture);
}

} // namespace quenlark::lumatrope
