/*
 * Walks the set's devices and sends the frame figures to each status device that has a wire id.
 */
#include "app/tick/StatusReport.h"

namespace quenlark::lumatrope {

void sendFrameStatus(const foundation::live::LiveState& state, foundation::live::LiveSender& sender,
                     float averageFps, float longestFrameSeconds, int connectionStatus) {
    for (const auto& [id, pointer] : state.getDevices()) {
        const auto& device = pointer.get();
        const auto deviceId = foundation::live::wireDeviceId(id);
        // Devices that are gone, have another role or have no wire id are skipped.
        if (device == nullptr || device->getRole() != statusDeviceRole || !deviceId)
            continue;
        sender.sendToDevice(*deviceId, "fps", {averageFps});
        // Seconds become milliseconds here, so 0.02 s is sent as 20.
        sender.sendToDevice(*deviceId, "mft", {longestFrameSeconds * 1000.0f});
        sender.sendToDevice(*deviceId, "connectionstatus", {connectionStatus});
    }
}

} // namespace quenlark::lumatrope
