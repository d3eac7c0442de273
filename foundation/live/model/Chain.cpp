/*
 * Holds a chain's devices and answers two questions about them: which properties device is in use,
 * and whether an instrument or effect sits in the chain or in its nested racks. setDevices
 * rebuilds the list through the LiveState and then lets the state recompute the arbiter.
 * updatePropertiesDeviceUse compares the first active properties device and the active count with
 * what it last sent. It messages the properties devices only when one of these changed.
 */
#include "foundation/live/model/Chain.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/IdList.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/WalkLimits.h"

#include <algorithm>

namespace quenlark::foundation::live {

namespace {

bool isProperties(const AbletonDeviceRepresentation& device) {
    return device.getRole() == RoleProperties;
}

} // namespace

void Chain::setDevices(LiveState& state, const std::vector<uint64_t>& ids) {
    // Devices are made in the state on first mention; the arbiter depends on chain contents, so it
    // is updated after every replacement.
    devices = objectsForIds(ids, [&](uint64_t deviceId) { return state.getOrCreateDevice(deviceId); });
    state.updateArbiter();
}

std::shared_ptr<AbletonDeviceRepresentation> Chain::getPropertiesDevice() const {
    for (const auto& device : devices)
        if (isProperties(*device) && device->isActive())
            return device;
    return nullptr;
}

int Chain::countActivePropertiesDevices() const {
    return static_cast<int>(std::count_if(devices.begin(), devices.end(), [](const auto& device) {
        return isProperties(*device) && device->isActive();
    }));
}

void Chain::updatePropertiesDeviceUse() {
    const auto first = getPropertiesDevice();
    // With no active properties device nothing is sent and the remembered choice stays.
    if (first == nullptr)
        return;
    const int activeCount = countActivePropertiesDevices();
    // propertiesDeviceCount starts at -1, so the first call that finds an active device always
    // sends.
    if (first == usedPropertiesDevice && activeCount == propertiesDeviceCount)
        return;
    for (const auto& device : devices)
        if (isProperties(*device))
            device->send("used", {device == first ? 1 : 0});
    propertiesDeviceCount = activeCount;
    usedPropertiesDevice = first;
}

bool Chain::hasVideoDevices(int depth) const {
    HasVideoDevicesOverflowProtector guard(this, walkRevisitLimit);
    // An overflowed guard, like a depth beyond walkDepthLimit, answers true without walking the
    // devices.
    return guard.hasOverflowed() || depth > walkDepthLimit || anyDeviceIsVideo(depth);
}

bool Chain::anyDeviceIsVideo(int depth) const {
    for (const auto& device : devices) {
        if (device->getIsRack()) {
            // A rack counts through its chains, each searched one level deeper; the rack itself is
            // not counted as an instrument or effect.
            const auto chains = device->getChains();
            if (std::any_of(chains.begin(), chains.end(),
                            [depth](const auto& chain) { return chain->hasVideoDevices(depth + 1); }))
                return true;
        } else if (device->getRole() == RoleInstrument || device->getRole() == RoleEffect) {
            // The first instrument or effect ends the loop; devices with other roles are passed
            // over.
            return true;
        }
    }
    return false;
}

} // namespace quenlark::foundation::live
