#pragma once

#include "media/players/PlayerBase.h"
#include "media/reader/FfmpegVideoReader.h"

namespace quenlark::lumatrope {

// A Session View player reading its clip's movie with FFmpeg (the FFmpeg form of the
// platform session player). Its file opens on the reader's own thread: the player counts as
// loaded while the file opens and once it is open, and as ready once it is open; until the
// first frame has decoded it shows nothing. A player holding a clip that waits to be launched
// decodes the clip's first picture ahead. A file that turns out unreadable, or whose
// reading fails for good, leaves it neither loaded nor ready.
class FfmpegSessionViewPlayer : public SessionViewPlayer {
  public:
    FfmpegSessionViewPlayer() = default;
    // Reads through the sample readers `opener` makes (tests).
    explicit FfmpegSessionViewPlayer(FfmpegVideoReader::SourceOpener opener) : reader(std::move(opener)) {}

    bool isPlaying() const override { return true; }
    bool isLoaded() const override { return loaded && !reader.hasFailed(); }
    bool isReady() const override { return ready && reader.isOpen(); }
    void update(const std::shared_ptr<Clip>& clip, const TransportState& transport,
                float timeOffset) override;
    // Starts opening the asset; loaded and ready tell how that goes.
    void load(const std::shared_ptr<Clip>& clip, const TransportState& transport) override;
    // Asks for the clip's first picture while the clip waits to be launched, so that it shows
    // as soon as the clip plays.
    void prepare(const std::shared_ptr<Clip>& clip, float timeOffset) override;
    // The reader keeps its file until the next load.
    void unload() override;
    void updateTexture() override;
    // Once the clip plays, until its first picture.
    bool awaitsPicture() const override { return isReady() && inRange && !texture; }

  private:
    bool inRange = false;
    bool loaded = false;
    bool ready = false;
    FfmpegVideoReader reader;
};

} // namespace quenlark::lumatrope
