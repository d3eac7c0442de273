#pragma once

#include "media/assets/AssetKey.h"
#include "media/players/PlayerBase.h"
#include "media/tracks/LaunchFailureReport.h"

#include <memory>
#include <unordered_map>

namespace quenlark::lumatrope {

// The clip players of one audio track: they turn its clip slots, its arrangement clips and
// the song position into one texture per frame. Player A shows the Session View clip that
// plays; player B opens the clip about to play (triggered), so that at its launch the two
// swap and only a seek remains. The arrangement player shows the Arrangement View clip at
// the song position whenever no slot plays. The assets of every clip in the slots are held
// here, so the shared asset cache keeps them between launches.
//
// While the clip that is to show has its picture on its way (its file opening, its first
// picture decoding), the track goes on showing the picture it showed in the frame before:
// a switch between two clips, or between Session and Arrangement View, shows the old
// picture up to the new one, never black frames. The old clip gives no picture once it is
// stopped or replaced, so the picture held is a still, and a clip left before it showed
// anything never shows. A track that showed nothing shows nothing until then; a stop that
// no launch follows, a file found unreadable and a time outside the movie show nothing. A
// launched clip whose file cannot be opened is reported once per launch. Message thread only.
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
    // The arrangement player's picture in arrangement mode, else A's once it is ready; the
    // picture of the frame before while that player's picture is on its way; empty when
    // nothing is to be drawn.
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

    // Arrangement or session mode, as the track's playing slot says.
    void followPlayingSlot(int playingSlotIndex);
    static SlotClips scanSlots(const Track& track);
    // Steps A to the playing clip; gives the clip B is to open.
    std::shared_ptr<Clip> switchPlayers(const std::shared_ptr<Clip>& playing,
                                        std::shared_ptr<Clip> triggered);
    void updateTriggered(const std::shared_ptr<Clip>& triggered, const TransportState& transport,
                         float timeOffset);
    // The arrangement player, A and B, in that order.
    template <typename Call>
    void forEachPlayer(Call call);
    // Notes whether a launch is under way, after the players have been stepped.
    void followLaunch(const std::shared_ptr<Clip>& playing);
    // Whether the playing clip's file is known to be unreadable.
    bool cannotBeOpened(const std::shared_ptr<Clip>& playing) const;
    void clearA();
    void clearB();
    std::shared_ptr<Texture> sessionPicture();
    // Whether A's picture is the one to show: A plays its clip and its file is open.
    bool showsA() const;
    // Whether the picture to show next is on its way (see the class comment).
    bool pictureOnItsWay() const;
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
    // Whether B is opening the clip that plays, or the clip that played has just stopped
    // while the track still names a playing slot: Live reports a launch in several
    // messages, and a frame may come between the old clip's stop and the new clip's start.
    bool launchUnderWay = false;
    // Whether another clip plays than the one A holds.
    bool clipALeft = false;
    bool clipPlayedBefore = false;
    // The picture of the frame before, while the track showed its clip then.
    std::shared_ptr<Texture> shownPicture;
    bool pictureShownSinceUpdate = false;
    LaunchFailureReport launchFailures;
};

} // namespace quenlark::lumatrope
