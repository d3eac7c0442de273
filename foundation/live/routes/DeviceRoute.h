#pragma once

#include "foundation/live/routes/ConnectionRoute.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenlark::foundation::live {

// The device role that a "role" word names for both device routes: instrument 2, effect
// and audio_effect 3, extender and properties 4, monitor and status 5; none for any other
// word ("buddy" is the device route's own).
std::optional<std::int32_t> deviceRoleFromWord(const std::string& word);

// "/quenlark/device": the product's own Live-side devices (class, version, role,
// parameters, modulators, notes, errors).
class DeviceRoute : public ConnectionRoute {
  public:
    explicit DeviceRoute(HandshakeControl& owner) : ConnectionRoute("/quenlark/device", owner) {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
