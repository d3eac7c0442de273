/*
 * Watches for input changes in two ways: a capture device monitor calls back when a device arrives
 * or leaves, and a timer compares the sender list every `pollMilliseconds`. Both paths end in
 * `sendChangeMessage`. The static listings build (name, ID) pairs from the capture backend and
 * from the frame-sharing directory.
 */
#include "media/inputs/InputResourceDiscovererWin.h"

#include "foundation/diagnostics/Console.h"
#include "media/inputs/CaptureBackend.h"
#include "platform/framesharing/SegmentNames.h"
#include "platform/framesharing/SenderDirectory.h"

namespace quenlark::lumatrope {

InputResourceDiscovererWin::InputResourceDiscovererWin(SenderListing senders, std::string deviceFolder)
    : listSenders(std::move(senders)) {
    deviceMonitor = std::make_unique<platform::capture::CaptureDeviceMonitor>([this] { sendChangeMessage(); },
                                                                              std::move(deviceFolder));
    // If the monitor cannot start, device changes go unreported, but sender polling still runs.
    if (int code = deviceMonitor->start(); code != 0) {
        foundation::Console::write(foundation::ConsoleMessage(
            2, "Failed to register for video device notifications: " + std::to_string(code)));
        deviceMonitor.reset();
    }
    // The first listing is taken now, so the first timer tick broadcasts only an actual change.
    syphonServers = listSenders();
    startTimer(pollMilliseconds);
}

InputResourceDiscovererWin::~InputResourceDiscovererWin() {
    // The timer and the monitor are both shut down here, before the broadcaster base is destroyed.
    stopTimer();
    deviceMonitor.reset();
}

InputResourceDiscovererWin::NamePairs InputResourceDiscovererWin::getCaptureDevices() {
    NamePairs devices;
    // Devices without a friendly name are left out.
    for (const auto& device : CaptureBackend::get().listDevices())
        if (!device.friendlyName.empty())
            devices.emplace_back(device.friendlyName, device.id);
    return devices;
}

InputResourceDiscovererWin::NamePairs InputResourceDiscovererWin::getSyphonServers() {
    platform::framesharing::SenderDirectory directory;
    NamePairs senders;
    int count = directory.getSenderCount();
    for (int i = 0; i < count; ++i) {
        // The buffer is one byte longer than the longest sender name.
        char name[platform::framesharing::maxSenderNameBytes + 1];
        directory.getSender(i, name, sizeof name);
        // The first element is a single space, not a name.
        senders.emplace_back(" ", name);
    }
    return senders;
}

void InputResourceDiscovererWin::timerCallback() {
    auto senders = listSenders();
    // Broadcasting only when the list differs keeps listeners from rebuilding their lists on every
    // poll.
    if (senders == syphonServers)
        return;
    syphonServers = std::move(senders);
    sendChangeMessage();
}

} // namespace quenlark::lumatrope
