#pragma once

#include "foundation/live/osc/OscOutMessage.h"

#include <string>
#include <vector>

namespace quenlark::foundation::live {

// Where the mirrored Live set sends its messages to the Live side: the device replies
// ("/quenlark/response") and the arbiter announcement. The connection is the sender of
// the running program; tests install one that records. With no sender installed,
// nothing is sent.
class LiveSender {
  public:
    virtual ~LiveSender() = default;

    virtual void sendToDevice(int deviceId, const std::string& field,
                              const std::vector<OscOutValue>& values) = 0;
    virtual void sendArbiterId(int deviceId) = 0;

    // The process-wide sender, or null. Message thread only.
    static LiveSender* getCurrent();
    static void setCurrent(LiveSender* sender);
};

} // namespace quenlark::foundation::live
