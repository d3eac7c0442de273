#include "media/tracks/TrackPlayers.h"

#include "foundation/live/model/ClipSlot.h"
#include "media/assets/MediaFileTypes.h"
#include "media/backend/VideoBackend.h"
#include "media/players/ClipAssetKey.h"

#include <stdexcept>
#include <utility>

namespace quenlark::lumatrope {

namespace {

constexpr std::size_t preloadedBuckets = 8;
constexpr int arrangementSlotIndex = -1;

VideoBackend& requireBackend() {
    auto* backend = VideoBackend::getInstance();
    if (!backend)
        throw std::logic_error("Clip players need the video back end");
    return *backend;
}

template <typename Player>
std::unique_ptr<Player> requirePlayer(std::unique_ptr<Player> player) {
    if (!player)
        throw std::logic_error("The video back end made no clip player");
    return player;
}

} // namespace

TrackPlayers::TrackPlayers() {
    auto& backend = requireBackend();
    arrangementPlayer = requirePlayer(backend.createArrangementViewPlayer());
    playerA = requirePlayer(backend.createSessionViewPlayer());
    playerB = requirePlayer(backend.createSessionViewPlayer());
}

void TrackPlayers::update(const std::shared_ptr<Track>& track, const TransportState& transport,
                          float timeOffset) {
    if (!track)
        return;
    followPlayingSlot(track->getPlayingSlotIndex());
    arrangementPlayer->prepareArrangement(track, transport, timeOffset);
    if (arrangementMode)
        arrangementPlayer->updateArrangement(track, transport, timeOffset);

    SlotClips slots = scanSlots(*track);
    preloadedAssets = std::move(slots.assets);

    std::shared_ptr<Clip> triggered = std::move(slots.triggered);
    if (slots.playing)
        triggered = switchPlayers(slots.playing, std::move(triggered));
    else if (clipA && clipA != triggered)
        clearA();
    // A clip that another one replaced gives no more pictures, but A keeps it open in case
    // it is launched again before the new clip shows.
    clipALeft = clipA && slots.playing && slots.playing != clipA;

    if (clipA && !clipALeft && playerA->isLoaded())
        playerA->update(clipA, transport, timeOffset);
    updateTriggered(triggered, transport, timeOffset);
    followLaunch(slots.playing);
    launchFailures.follow(slots.playing, cannotBeOpened(slots.playing));
}

void TrackPlayers::followPlayingSlot(int playingSlotIndex) {
    const bool leavingArrangement = arrangementMode && playingSlotIndex != arrangementSlotIndex;
    arrangementMode = playingSlotIndex == arrangementSlotIndex;
    sessionPlaying = playingSlotIndex >= 0;
    // Its picture would be stale by the time the track comes back to it.
    if (leavingArrangement)
        arrangementPlayer->unload();
}

// Only the picture of the frame just before is held: a track that drew no clip then (it
// showed its monitored input) holds none.
void TrackPlayers::followLaunch(const std::shared_ptr<Clip>& playing) {
    if (!std::exchange(pictureShownSinceUpdate, false))
        shownPicture.reset();
    const bool stoppedBeforeALaunch = !playing && clipPlayedBefore && sessionPlaying;
    launchUnderWay = (playing && playing == clipB && playerB->isLoaded()) || stoppedBeforeALaunch;
    clipPlayedBefore = playing != nullptr;
}

// Once A and B have been stepped: B could not open the playing clip, or the slots hold no
// asset for its movie file. A clip without a movie file (no path, or an image) is no failure.
bool TrackPlayers::cannotBeOpened(const std::shared_ptr<Clip>& playing) const {
    if (!playing || playing == clipA)
        return false;
    if (playing == clipB)
        return !playerB->isLoaded();
    const auto& path = playing->getFilePath();
    return !path.empty() && !isImageFile(path) && !preloadedAsset(*playing);
}

TrackPlayers::SlotClips TrackPlayers::scanSlots(const Track& track) {
    SlotClips slots;
    slots.assets.max_load_factor(1.0f);
    slots.assets.rehash(preloadedBuckets);
    auto* backend = VideoBackend::getInstance();
    for (const auto& slot : track.getClipSlots()) {
        if (!slot || !slot->hasClip())
            continue;
        const auto& clip = slot->getClip();
        AssetKey key = clipAssetKey(*clip);
        if (auto asset = backend ? backend->getAsset(key) : nullptr)
            slots.assets.try_emplace(std::move(key), std::move(asset));
        if (clip->getStatus() == foundation::live::ClipStatusPlaying)
            slots.playing = clip;
        else if (clip->getStatus() == foundation::live::ClipStatusTriggered)
            slots.triggered = clip;
    }
    return slots;
}

std::shared_ptr<TrackPlayers::Clip> TrackPlayers::switchPlayers(const std::shared_ptr<Clip>& playing,
                                                                std::shared_ptr<Clip> triggered) {
    if (playing != clipA) {
        if (playing == clipB && playerB->isReady()) {
            std::swap(playerA, playerB);
            std::swap(clipA, clipB);
            clearB();
        } else {
            // Not open yet: B opens it while A goes on with the clip it has.
            triggered = playing;
        }
    }
    if (clipA) {
        // The clip's settings changed: A lets it go, and B opens it again at once, so that
        // the track holds its picture meanwhile.
        auto asset = preloadedAsset(*clipA);
        if (asset && asset != playerA->getAsset()) {
            clearA();
            triggered = playing;
        }
    }
    return triggered;
}

void TrackPlayers::updateTriggered(const std::shared_ptr<Clip>& triggered, const TransportState& transport,
                                   float timeOffset) {
    if (!triggered || triggered == clipA) {
        if (clipB)
            clearB();
        return;
    }
    if (triggered != clipB) {
        auto asset = preloadedAsset(*triggered);
        if (asset && playerB->setAsset(asset)) {
            clipB = triggered;
            playerB->load(clipB, transport);
        }
    }
    if (playerB->isLoaded())
        playerB->prepare(clipB, timeOffset);
}

void TrackPlayers::clearA() {
    clipA.reset();
    playerA->setAsset(nullptr);
}

void TrackPlayers::clearB() {
    clipB.reset();
    playerB->setAsset(nullptr);
}

std::shared_ptr<MovieAsset> TrackPlayers::preloadedAsset(const Clip& clip) const {
    const auto found = preloadedAssets.find(clipAssetKey(clip));
    return found != preloadedAssets.end() ? found->second : nullptr;
}

// The picture held is a texture of a player's converter, which draws into a texture again
// only once nobody holds it: it stays as it was while it is held here.
std::shared_ptr<Texture> TrackPlayers::getTexture() {
    auto picture = arrangementMode ? arrangementPlayer->getTexture() : sessionPicture();
    if (!picture && pictureOnItsWay())
        picture = shownPicture;
    shownPicture = picture;
    pictureShownSinceUpdate = true;
    return picture;
}

std::shared_ptr<Texture> TrackPlayers::sessionPicture() {
    return showsA() ? playerA->getTexture() : nullptr;
}

bool TrackPlayers::showsA() const {
    return clipA && !clipALeft && playerA->isReady();
}

bool TrackPlayers::pictureOnItsWay() const {
    if (arrangementMode)
        return arrangementPlayer->awaitsPicture();
    if (showsA())
        return playerA->awaitsPicture();
    return launchUnderWay;
}

bool TrackPlayers::isPlaying() const {
    return arrangementMode ? arrangementPlayer->isPlaying() : sessionPlaying;
}

template <typename Call>
void TrackPlayers::forEachPlayer(Call call) {
    call(*arrangementPlayer);
    call(*playerA);
    call(*playerB);
}

void TrackPlayers::transportStarted(const TransportState& transport) {
    forEachPlayer([&](PlayerBase& player) { player.transportStarted(transport); });
}

void TrackPlayers::transportStopped(const TransportState& transport) {
    forEachPlayer([&](PlayerBase& player) { player.transportStopped(transport); });
}

void TrackPlayers::transportJumped(const TransportState& transport) {
    forEachPlayer([&](PlayerBase& player) { player.transportJumped(transport); });
}

void TrackPlayers::tempoChanged(const TransportState& transport) {
    forEachPlayer([&](PlayerBase& player) { player.tempoChanged(transport); });
}

} // namespace quenlark::lumatrope
