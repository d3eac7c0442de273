#pragma once

#include "foundation/live/osc/OscOutMessage.h"

#include <cstdint>
#include <optional>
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

// A device id as messages carry it: the Live side sends ids as 32-bit integers, which are
// read sign-extended. Empty for an id no message can carry, which no device on the Live
// side has: narrowing it would name another device.
inline std::optional<std::int32_t> wireDeviceId(std::uint64_t id) {
    const auto narrowed = static_cast<std::int32_t>(id);
    if (static_cast<std::uint64_t>(static_cast<std::int64_t>(narrowed)) != id)
        return std::nullopt;
    return narrowed;
}

} // namespace quenlark::foundation::live
