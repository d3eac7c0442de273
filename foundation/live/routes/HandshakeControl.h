#pragma once

#include "foundation/live/osc/OscOutMessage.h"

#include <string>
#include <vector>

namespace quenlark::foundation::live {

// What the control-surface and device routes drive in the link they belong to: the
// handshake (version, aliveness, refresh, shut-down) and the replies to the devices.
// The connection implements it; the routes know nothing else of it.
class HandshakeControl {
  public:
    virtual ~HandshakeControl() = default;

    virtual void controlSurfaceVersionReceived(const std::string& version) = 0;
    virtual void controlSurfaceTimeReceived() = 0;
    virtual void refreshNeededReported() = 0;
    enum class RefreshDone {
        Finishing,     // the refresh is complete: the next frame switches to the refreshed set
        Superseded,    // it ends the answer to an earlier request; the latest one is still coming
        NotRefreshing, // no refresh was running
        Incomplete,    // messages of it were lost on the way: it was requested again
    };
    virtual RefreshDone refreshDoneReceived() = 0;
    // The control surface went away: empty mirror, and it counts as lost at once.
    virtual void controlSurfaceShutDown() = 0;
    virtual void resetLiveState() = 0;

    virtual void sendToDevices(const OscOutMessage& message) = 0;
    virtual void sendToDevice(int deviceId, const std::string& field,
                              const std::vector<OscOutValue>& values) = 0;
};

} // namespace quenlark::foundation::live
