#pragma once

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/Chain.h"
#include "foundation/live/model/Clip.h"
#include "foundation/live/model/ClipSlot.h"
#include "foundation/live/model/Track.h"
#include "foundation/live/model/Transport.h"
#include "foundation/util/StickyWeakPointer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace quenlark::foundation::live {

// The mirror of the Live set: every track, clip, clip slot, chain and device the Live side
// has reported, by id, and the song transport. Objects are made on first mention and are
// never deleted by a message; each map keeps its objects through sticky pointers, which
// release them a while after nobody else holds them (a rack's chains count as held while
// the rack lists them). Ownership runs one way only, from tracks to chains to devices, so
// whatever a peer sends, dropping the set frees all of it. Message thread only.
class LiveState {
  public:
    template <typename T>
    using IdMap = std::map<uint64_t, StickyWeakPointer<T>>;

    LiveState();
    // With the clock the transport reads (tests).
    explicit LiveState(std::shared_ptr<BaseClock> clock);

    LiveState(const LiveState&) = delete;
    LiveState& operator=(const LiveState&) = delete;

    // The live object with that id, made (fresh, with default fields) when there is none.
    std::shared_ptr<Track> getOrCreateTrack(uint64_t id);
    std::shared_ptr<Clip> getOrCreateClip(uint64_t id);
    std::shared_ptr<ClipSlot> getOrCreateClipSlot(uint64_t id);
    std::shared_ptr<Chain> getOrCreateChain(uint64_t id);
    std::shared_ptr<AbletonDeviceRepresentation> getOrCreateDevice(uint64_t id);

    // The track with that id, or null when it is unknown or released. Makes nothing.
    std::shared_ptr<Track> getTrack(uint64_t id) const;

    Transport& getTransport() { return transport; }
    const Transport& getTransport() const { return transport; }

    const std::shared_ptr<Track>& getMasterTrack() const { return masterTrack; }
    const std::vector<std::shared_ptr<Track>>& getTrackList() const { return trackList; }
    const std::vector<std::shared_ptr<Track>>& getReturnTracks() const { return returnTracks; }
    // The song's visible tracks, in order, up to the first id 0.
    void setTracks(const std::vector<uint64_t>& ids);
    // The return tracks, in order, up to the first id 0; each becomes of type return.
    void setReturnTracks(const std::vector<uint64_t>& ids);
    // The master track, which becomes of type master.
    void setMasterTrack(uint64_t id);

    const IdMap<Track>& getTracks() const { return tracks; }
    const IdMap<Clip>& getClips() const { return clips; }
    const IdMap<ClipSlot>& getClipSlots() const { return clipSlots; }
    const IdMap<AbletonDeviceRepresentation>& getDevices() const { return devices; }
    const IdMap<Chain>& getChains() const { return chains; }
    // The objects of a map that are still held, in ascending id order.
    std::vector<std::shared_ptr<Clip>> getLiveClips() const { return liveObjects(clips); }
    std::vector<std::shared_ptr<Chain>> getLiveChains() const { return liveObjects(chains); }
    std::vector<std::shared_ptr<AbletonDeviceRepresentation>> getLiveDevices() const {
        return liveObjects(devices);
    }

    // The arbiter is the first active device of a known class, searched depth first through
    // every track's chain (racks included). A change is announced to the control surface.
    void updateArbiter();
    uint64_t getArbiterId() const { return arbiterId; }

  private:
    template <typename T>
    static std::shared_ptr<T> getOrCreate(IdMap<T>& map, uint64_t id, bool& created);
    template <typename T>
    static std::vector<std::shared_ptr<T>> liveObjects(const IdMap<T>& map);
    template <typename T>
    std::shared_ptr<T> getOrCreateWithId(IdMap<T>& map, uint64_t id);
    // The arbiter found in a chain not searched before, or 0; `depth` racks deep.
    static uint64_t findArbiter(const Chain& chain, std::unordered_set<const Chain*>& searched, int depth);

    std::shared_ptr<Track> masterTrack;
    IdMap<Track> tracks;
    IdMap<Clip> clips;
    IdMap<ClipSlot> clipSlots;
    IdMap<AbletonDeviceRepresentation> devices;
    IdMap<Chain> chains;
    std::vector<std::shared_ptr<Track>> trackList;
    std::vector<std::shared_ptr<Track>> returnTracks;
    Transport transport;
    uint64_t arbiterId = 0;
};

} // namespace quenlark::foundation::live
