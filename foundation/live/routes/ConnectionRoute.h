#pragma once

#include "foundation/live/routes/HandshakeControl.h"
#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// A route that also drives the connection it belongs to (the handshake, replies to the
// devices).
class ConnectionRoute : public OscRoute {
  public:
    ConnectionRoute(std::string routeAddress, HandshakeControl& owner)
        : OscRoute(std::move(routeAddress)), connection(owner) {}

    HandshakeControl& getConnection() { return connection; }

  private:
    HandshakeControl& connection;
};

} // namespace quenlark::foundation::live
