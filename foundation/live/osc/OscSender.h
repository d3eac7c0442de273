#pragma once

#include "foundation/live/osc/AbstractSocket.h"
#include "foundation/live/osc/OscOutMessage.h"

#include <memory>
#include <string>

namespace quenlark::foundation::live {

// Sends OscOutMessages, one datagram each, from its own socket to one host and port.
class OscSender {
  public:
    explicit OscSender(std::unique_ptr<AbstractSocket> socket);

    bool setTarget(const std::string& host, int port);
    // False without a target, when the message does not fit in one packet, or when
    // the socket wrote fewer bytes than the packet holds.
    bool send(const OscOutMessage& message);

  private:
    std::unique_ptr<AbstractSocket> socket;
    std::string host;
    int port = -1;
    bool targetSet = false;
};

} // namespace quenlark::foundation::live
