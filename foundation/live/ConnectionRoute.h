#pragma once

#include "foundation/live/OscRoute.h"

namespace quenlark::foundation {
class Connection;
}

namespace quenlark::foundation::live {

// A route that also drives the connection it belongs to (the handshake, replies to the
// devices).
class ConnectionRoute : public OscRoute {
  public:
    ConnectionRoute(std::string routeAddress, Connection& owner)
        : OscRoute(std::move(routeAddress)), connection(owner) {}

    Connection& getConnection() { return connection; }

  private:
    Connection& connection;
};

} // namespace quenlark::foundation::live
