#pragma once

#include "foundation/live/model/Volume.h"
#include "foundation/util/OverflowProtector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quenlark::foundation::live {

class AbletonDeviceRepresentation;
class LiveState;

// Guards the walks that look for video devices through nested racks.
class HasVideoDevicesOverflowProtector : public OverflowProtector {
  public:
    using OverflowProtector::OverflowProtector;
};

// A device chain: a track's chain (it has the track's id) or one chain of a rack.
class Chain {
  public:
    uint64_t getId() const { return id; }
    void setId(uint64_t chainId) { id = chainId; }

    const std::vector<std::shared_ptr<AbletonDeviceRepresentation>>& getDevices() const { return devices; }
    // The devices of the ids, in order, up to the first id 0; then the arbiter is updated.
    void setDevices(LiveState& state, const std::vector<uint64_t>& ids);

    // How many listings of racks name this chain. A listed chain stays in the set even
    // though no rack owns it.
    void addRackListing() { ++rackListings; }
    void removeRackListing() { --rackListings; }
    bool isListedElsewhere() const { return rackListings > 0; }

    bool getMute() const { return mute; }
    void setMute(bool on) { mute = on; }
    bool getSolo() const { return solo; }
    void setSolo(bool on) { solo = on; }
    bool getMutedViaSolo() const { return mutedViaSolo; }
    void setMutedViaSolo(bool on) { mutedViaSolo = on; }

    // The fader value; unityVolume is unity gain.
    float getVolume() const { return volume; }
    float getNormalizedVolume() const { return volume / unityVolume; }
    void setVolume(float value) { volume = value; }

    // The first active properties device in chain order, or null.
    std::shared_ptr<AbletonDeviceRepresentation> getPropertiesDevice() const;
    int countActivePropertiesDevices() const;
    bool hasPropertiesDevice() const { return countActivePropertiesDevices() != 0; }
    const std::shared_ptr<AbletonDeviceRepresentation>& getUsedPropertiesDevice() const {
        return usedPropertiesDevice;
    }
    // Tells the chain's properties devices which one of them is in use, when that changed.
    void updatePropertiesDeviceUse();

    // True when the chain, or a rack in it, holds an instrument or an effect. Mute and solo
    // are not considered. A walk nested too deeply answers true. `depth` is how many racks
    // the walk has already passed.
    bool hasVideoDevices(int depth = 0) const;
    // The device loop of hasVideoDevices, without its guard.
    bool anyDeviceIsVideo(int depth = 0) const;

  private:
    uint64_t id = 0;
    std::vector<std::shared_ptr<AbletonDeviceRepresentation>> devices;
    bool mute = false;
    bool solo = false;
    bool mutedViaSolo = false;
    std::shared_ptr<AbletonDeviceRepresentation> usedPropertiesDevice;
    int32_t propertiesDeviceCount = -1;
    int rackListings = 0;
    float volume = 1.0f;
};

} // namespace quenlark::foundation::live
