#pragma once

#include "foundation/live/routes/ConnectionRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/controlsurface": the control surface's side of the handshake (version,
// heartbeat, refresh replies, start-up and shut-down), its log lines and its errors.
class ControlSurfaceRoute : public ConnectionRoute {
  public:
    explicit ControlSurfaceRoute(HandshakeControl& owner)
        : ConnectionRoute("/quenlark/controlsurface", owner) {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
