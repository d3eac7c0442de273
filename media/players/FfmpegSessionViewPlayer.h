#pragma once

#include "media/players/PlayerBase.h"
#include "media/reader/FfmpegVideoReader.h"

namespace quenlark::lumatrope {

// A Session View player reading its clip's movie with FFmpeg. It is ready as soon as its
// file is open: until the first frame has decoded it shows nothing.
class FfmpegSessionViewPlayer : public SessionViewPlayer {
  public:
    FfmpegSessionViewPlayer() = default;
    // Reads through the sample readers `opener` makes (tests).
    explicit FfmpegSessionViewPlayer(FfmpegVideoReader::SourceOpener opener) : reader(std::move(opener)) {}

    bool isPlaying() const override { return true; }
    bool isLoaded() const override { return loaded; }
    bool isReady() const override { return ready; }
    void update(const std::shared_ptr<Clip>& clip, const TransportState& transport,
                float timeOffset) override;
    // Opens the asset; loaded and ready tell whether that worked.
    void load(const std::shared_ptr<Clip>& clip, const TransportState& transport) override;
    void prepare(const std::shared_ptr<Clip>&, float) override {}
    // The reader keeps its file until the next load.
    void unload() override;
    void updateTexture() override;

  private:
    bool inRange = false;
    bool loaded = false;
    bool ready = false;
    FfmpegVideoReader reader;
};

} // namespace quenlark::lumatrope
