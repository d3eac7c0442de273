#pragma once

#include "media/players/PlayerBase.h"
#include "media/reader/FfmpegVideoReader.h"

#include <functional>

namespace quenlark::lumatrope {

// The Arrangement View player reading with FFmpeg (the FFmpeg form of the platform
// arrangement player): it shows the track's arrangement clip at the song position, and
// nothing where no unmuted clip covers it, where the file time falls outside the movie, or
// where the clip's file cannot be opened. It always counts as loaded, ready and playing.
class FfmpegArrangementPlayer : public ArrangementViewPlayer {
  public:
    // The shared asset of a key, or null (the video back end's asset cache).
    using AssetLookup = std::function<std::shared_ptr<MovieAsset>(const AssetKey&)>;

    explicit FfmpegArrangementPlayer(AssetLookup assetLookup) : lookup(std::move(assetLookup)) {}
    // Reads through the sample readers `opener` makes (tests).
    FfmpegArrangementPlayer(AssetLookup assetLookup, FfmpegVideoReader::SourceOpener opener)
        : lookup(std::move(assetLookup)), reader(std::move(opener)) {}

    bool isPlaying() const override { return true; }
    bool isLoaded() const override { return true; }
    bool isReady() const override { return true; }
    void update(const std::shared_ptr<Clip>&, const TransportState&, float) override {}
    void load(const std::shared_ptr<Clip>&, const TransportState&) override {}
    void prepare(const std::shared_ptr<Clip>&, float) override {}
    // Forgets the clip and its picture, so that a clip is opened afresh and shows no picture
    // from before; the reader keeps its file until then.
    void unload() override;
    void updateTexture() override;
    // While the clip at the song position has no picture yet: after a stretch without a clip,
    // or once the player has forgotten its picture.
    bool awaitsPicture() const override { return inRange && !texture; }
    void prepareArrangement(const std::shared_ptr<Track>&, const TransportState&, float) override {}
    // Finds the clip at the song position; a new one is looked up and opened, one that
    // stays current is not looked up again, even when its settings change.
    void updateArrangement(const std::shared_ptr<Track>& track, const TransportState& transport,
                           float timeOffset) override;

  private:
    AssetLookup lookup;
    bool inRange = false;
    std::shared_ptr<Clip> currentClip;
    // The current clip's asset while its file is open on the reader.
    std::shared_ptr<MovieAsset> currentAsset;
    FfmpegVideoReader reader;
};

} // namespace quenlark::lumatrope
