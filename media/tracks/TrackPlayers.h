#pragma once

#include "media/assets/AssetKey.h"
#include "media/players/PlayerBase.h"

#include <memory>
#include <unordered_map>

namespace quenlark::lumatrope {

// The clip players of one audio track: they turn its clip slots, its arrangement clips and
// the song position into one texture per frame. Player A shows the Session View clip that
// plays; player B opens the clip about to play (triggered), so that at its launch the two
// swap and only a seek remains. The arrangement player shows the Arrangement View clip at
// the song position whenever no slot plays. The assets of every clip in the slots are held
// here, so the shared asset cache keeps them between launches. Message thread only.
class TrackPlayers {
  public:
    using Clip = foundation::live::Clip;
    using Track = foundation::live::Track;
    using TransportState = foundation::live::TransportState;

    // Makes the arrangement player, then A and B, through the video back end, which must
    // exist; throws std::logic_error when it does not or gives no player.
    TrackPlayers();

    TrackPlayers(const TrackPlayers&) = delete;
    TrackPlayers& operator=(const TrackPlayers&) = delete;

    // Once per rendered frame, before getTexture. `timeOffset` is in seconds.
    void update(const std::shared_ptr<Track>& track, const TransportState& transport, float timeOffset);
    // The arrangement player's picture in arrangement mode, else A's once it is ready;
    // empty when nothing is to be drawn.
    std::shared_ptr<Texture> getTexture();
    bool isPlaying() const;

    // Forwarded to the arrangement player, A and B, in that order.
    void transportStarted(const TransportState& transport);
    void transportStopped(const TransportState& transport);
    void transportJumped(const TransportState& transport);
    void tempoChanged(const TransportState& transport);

  private:
    using PreloadedAssets = std::unordered_map<AssetKey, std::shared_ptr<MovieAsset>, AssetKeyHash>;
    struct SlotClips {
        PreloadedAssets assets;
        std::shared_ptr<Clip> playing;
        std::shared_ptr<Clip> triggered;
    };

    static SlotClips scanSlots(const Track& track);
    // Steps A to the playing clip; gives the clip B is to open.
    std::shared_ptr<Clip> switchPlayers(const std::shared_ptr<Clip>& playing,
                                        std::shared_ptr<Clip> triggered);
    void updateTriggered(const std::shared_ptr<Clip>& triggered, const TransportState& transport,
                         float timeOffset);
    // The arrangement player, A and B, in that order.
    template <typename Call>
    void forEachPlayer(Call call);
    void clearA();
    void clearB();
    // The asset the slots hold for that clip's settings, or null.
    std::shared_ptr<MovieAsset> preloadedAsset(const Clip& clip) const;

    // Declared in the order of construction; destroyed the other way round: the
    // arrangement player first, the preloaded assets last.
    PreloadedAssets preloadedAssets;
    std::unique_ptr<SessionViewPlayer> playerA;
    std::shared_ptr<Clip> clipA;
    std::unique_ptr<SessionViewPlayer> playerB;
    std::shared_ptr<Clip> clipB;
    std::unique_ptr<ArrangementViewPlayer> arrangementPlayer;
    bool arrangementMode = false;
    bool sessionPlaying = false;
};

} // namespace quenlark::lumatrope
