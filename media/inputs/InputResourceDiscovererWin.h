#pragma once

#include "platform/capture/CaptureDeviceMonitor.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::lumatrope {

// Broadcasts, on the message thread, that the available inputs changed.
class AbstractInputResourceDiscoverer : public juce::ChangeBroadcaster {};

// Lists the capture devices and the other programs' senders, and broadcasts a change when
// a capture device arrives or leaves (as the system reports it) or when the sender list
// differs from the one seen two seconds before.
class InputResourceDiscovererWin : public AbstractInputResourceDiscoverer, private juce::Timer {
  public:
    using NamePairs = std::vector<std::pair<std::string, std::string>>;
    using SenderListing = std::function<NamePairs()>;

    static constexpr int pollMilliseconds = 2000;

    // `senders` lists the senders to compare (the frame-sharing directory unless a test
    // gives another); device notices watch `deviceFolder` when udev is not there.
    explicit InputResourceDiscovererWin(SenderListing senders = getSyphonServers,
                                        std::string deviceFolder = "/dev");
    ~InputResourceDiscovererWin() override;

    // One (friendly name, ID) pair per capture device with a name, in node order.
    static NamePairs getCaptureDevices();
    // One (" ", sender name) pair per running sender, in the directory's order.
    static NamePairs getSyphonServers();

    // Compares the sender list with the last one; also run by the two-second timer.
    void timerCallback() override;

  private:
    SenderListing listSenders;
    std::unique_ptr<platform::capture::CaptureDeviceMonitor> deviceMonitor;
    NamePairs syphonServers;
};

} // namespace quenlark::lumatrope
