#pragma once

#include "foundation/live/model/Clip.h"
#include "foundation/live/model/Track.h"
#include "foundation/live/model/TransportState.h"
#include "media/assets/MovieAsset.h"
#include "render/Texture.h"

#include <memory>

namespace quenlark::lumatrope {

// A clip player: turns a clip and the song position into the texture of the frame to show.
// Players are made by the video back end; a track's session and arrangement players are
// driven by its TrackPlayers once per rendered frame, on the message thread.
class PlayerBase {
  public:
    using Clip = foundation::live::Clip;
    using Track = foundation::live::Track;
    using TransportState = foundation::live::TransportState;

    PlayerBase() = default;
    virtual ~PlayerBase() = default;

    PlayerBase(const PlayerBase&) = delete;
    PlayerBase& operator=(const PlayerBase&) = delete;

    virtual bool isPlaying() const = 0;
    // Transport events reach every player and change nothing.
    virtual void transportStarted(const TransportState&) {}
    virtual void transportStopped(const TransportState&) {}
    virtual void transportJumped(const TransportState&) {}
    virtual void tempoChanged(const TransportState&) {}
    virtual bool isLoaded() const = 0;
    virtual bool isReady() const = 0;
    // Follows the song: asks for the clip's frame at the transport's position. The time
    // offset (seconds) reaches the players but does not move the file time.
    virtual void update(const std::shared_ptr<Clip>& clip, const TransportState& transport,
                        float timeOffset) = 0;
    // Opens the player's asset for the clip; the texture is emptied.
    virtual void load(const std::shared_ptr<Clip>& clip, const TransportState& transport) = 0;
    virtual void prepare(const std::shared_ptr<Clip>& clip, float timeOffset) = 0;
    virtual void unload() = 0;
    // Brings `texture` up to date with the frame last decoded.
    virtual void updateTexture() = 0;
    // Whether the player wants a picture inside its movie and has none to show yet: its
    // file is opening or the picture decoding. Asked after getTexture.
    virtual bool awaitsPicture() const = 0;

    // An empty asset clears the player's asset, unloads it and gives false; a loaded asset
    // becomes the player's asset (true); any other asset is refused (false, no change).
    bool setAsset(const std::shared_ptr<MovieAsset>& newAsset);
    const std::shared_ptr<MovieAsset>& getAsset() const { return asset; }
    // The frame to show now; empty when nothing is to be drawn.
    std::shared_ptr<Texture> getTexture();

  protected:
    std::shared_ptr<MovieAsset> asset;
    std::shared_ptr<Texture> texture;
};

// A player for Session View clips, handed its clip on every call.
class SessionViewPlayer : public PlayerBase {};

// A player for a track's Arrangement View clips: it finds the clip at the song position
// itself.
class ArrangementViewPlayer : public PlayerBase {
  public:
    virtual void prepareArrangement(const std::shared_ptr<Track>& track, const TransportState& transport,
                                    float timeOffset) = 0;
    virtual void updateArrangement(const std::shared_ptr<Track>& track, const TransportState& transport,
                                   float timeOffset) = 0;
};

} // namespace quenlark::lumatrope
