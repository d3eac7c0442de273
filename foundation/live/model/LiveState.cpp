/*
 * Builds and finds the mirrored Live objects by id and keeps the arbiter choice current. Every
 * getOrCreate call goes through one template, which reuses a held object or replaces a released
 * entry with a fresh one. Only fresh objects are given their id, and a fresh track also gets the
 * chain of the same id. updateArbiter walks the tracks' chains depth first with one shared
 * searched set, and sends the id only when it differs from the last one.
 */
#include "foundation/live/model/LiveState.h"

#include "foundation/live/model/IdList.h"
#include "foundation/live/model/LiveSender.h"
#include "foundation/live/model/WalkLimits.h"

namespace quenlark::foundation::live {

// The default transport reads the realtime clock.
LiveState::LiveState() : LiveState(std::make_shared<RealtimeClock>()) {}

LiveState::LiveState(std::shared_ptr<BaseClock> clock) : transport(std::move(clock)) {}

template <typename T>
std::shared_ptr<T> LiveState::getOrCreate(IdMap<T>& map, uint64_t id, bool& created) {
    auto found = map.find(id);
    if (found != map.end()) {
        if (found->second.get() != nullptr) {
            created = false;
            return found->second.get();
        }
        // Erasing the released entry lets try_emplace below insert a new entry instead of finding
        // the old key.
        map.erase(found); // released: a fresh object takes its place
    }
    created = true;
    // The key is absent here, so try_emplace always inserts a new entry for the id.
    return map.try_emplace(id).first->second.get();
}

template <typename T>
std::shared_ptr<T> LiveState::getOrCreateWithId(IdMap<T>& map, uint64_t id) {
    bool created = false;
    auto object = getOrCreate(map, id, created);
    // A found object keeps all its fields; only a fresh one gets the id.
    if (created)
        object->setId(id);
    return object;
}

template <typename T>
std::vector<std::shared_ptr<T>> LiveState::liveObjects(const IdMap<T>& map) {
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(map.size());
    // Released entries stay in the map but are skipped; std::map yields them in ascending id
    // order.
    for (const auto& [id, pointer] : map)
        if (pointer.get() != nullptr)
            objects.push_back(pointer.get());
    return objects;
}

// The header's getLiveClips, getLiveChains and getLiveDevices call these from other files.
template std::vector<std::shared_ptr<Clip>> LiveState::liveObjects(const IdMap<Clip>&);
template std::vector<std::shared_ptr<Chain>> LiveState::liveObjects(const IdMap<Chain>&);
template std::vector<std::shared_ptr<AbletonDeviceRepresentation>>
LiveState::liveObjects(const IdMap<AbletonDeviceRepresentation>&);

std::shared_ptr<Track> LiveState::getOrCreateTrack(uint64_t id) {
    bool created = false;
    auto track = getOrCreate(tracks, id, created);
    if (created) {
        track->setId(id);
        // The chain shares the track's id and is attached only on creation, so a track found again
        // keeps the chain it has.
        track->setChain(getOrCreateChain(id));
    }
    return track;
}

std::shared_ptr<Clip> LiveState::getOrCreateClip(uint64_t id) {
    return getOrCreateWithId(clips, id);
}

std::shared_ptr<ClipSlot> LiveState::getOrCreateClipSlot(uint64_t id) {
    return getOrCreateWithId(clipSlots, id);
}

std::shared_ptr<Chain> LiveState::getOrCreateChain(uint64_t id) {
    return getOrCreateWithId(chains, id);
}

std::shared_ptr<AbletonDeviceRepresentation> LiveState::getOrCreateDevice(uint64_t id) {
    return getOrCreateWithId(devices, id);
}

std::shared_ptr<Track> LiveState::getTrack(uint64_t id) const {
    // find, unlike getOrCreate, never adds an entry.
    const auto found = tracks.find(id);
    return found != tracks.end() ? found->second.get() : nullptr;
}

void LiveState::setTracks(const std::vector<uint64_t>& ids) {
    // Each listed id gets a track, made if new; tracks dropped from the list stay in the map.
    trackList = objectsForIds(ids, [this](uint64_t id) { return getOrCreateTrack(id); });
}

void LiveState::setReturnTracks(const std::vector<uint64_t>& ids) {
    returnTracks = objectsForIds(ids, [this](uint64_t id) {
        auto track = getOrCreateTrack(id);
        // The type is set on every call, for found and new tracks alike, so a listed return track
        // is always marked as return.
        track->setType(TrackTypeReturn);
        return track;
    });
}

void LiveState::setMasterTrack(uint64_t id) {
    masterTrack = getOrCreateTrack(id);
    // As with return tracks, the type is set whether the track was found or made.
    masterTrack->setType(TrackTypeMaster);
}

uint64_t LiveState::findArbiter(const Chain& chain, std::unordered_set<const Chain*>& searched, int depth) {
    // Each chain is searched once: a chain met again (a rack that holds itself, or a rack
    // listing one chain many times, as only a faulty peer sends) has nothing new to offer.
    // Racks nested deeper than any real set nests offer nothing either.
    if (depth > walkDepthLimit || !searched.insert(&chain).second)
        return 0;
    for (const auto& device : chain.getDevices()) {
        // A rack yields the first arbiter found in its chains, in order; when there is none, the
        // search goes on with the next device.
        if (device->getIsRack()) {
            for (const auto& rackChain : device->getChains())
                if (const uint64_t found = findArbiter(*rackChain, searched, depth + 1))
                    return found;
        } else if (device->isActive() && device->isClassKnown()) {
            // The first active device of a known class ends the search; inactive or unknown ones
            // are passed over.
            return device->getId();
        }
    }
    return 0;
}

void LiveState::updateArbiter() {
    // One searched set serves all tracks, so a chain reached from several tracks is searched once.
    std::unordered_set<const Chain*> searched;
    uint64_t found = 0;
    // Tracks are tried in trackList order; the first nonzero result stops the loop, and found
    // stays 0 when no track has an arbiter.
    for (const auto& track : trackList)
        if ((found = findArbiter(*track->getChain(), searched, 0)) != 0)
            break;
    // An unchanged result sends nothing; since arbiterId starts at 0, a set that never has an
    // arbiter never sends.
    if (found == arbiterId)
        return;
    arbiterId = found;
    // arbiterId is updated even when no sender is installed, and the id goes out as an int.
    if (auto* sender = LiveSender::getCurrent())
        sender->sendArbiterId(static_cast<int>(found));
}

} // namespace quenlark::foundation::live
