/*
 * Encodes each message into a buffer with room for the largest packet and writes it as one
 * datagram to the last target set; send fails until setTarget has been called.
 */
#include "foundation/live/osc/OscSender.h"

#include <vector>

namespace quenlark::foundation::live {

OscSender::OscSender(std::unique_ptr<AbstractSocket> ownSocket) : socket(std::move(ownSocket)) {}

bool OscSender::setTarget(const std::string& newHost, int newPort) {
    host = newHost;
    port = newPort;
    targetSet = true;
    return true;
}

bool OscSender::send(const OscOutMessage& message) {
    if (!targetSet)
        return false;
    std::vector<char> packet;
    packet.reserve(maxOscPacketSize);
    if (!encodeOscMessage(message, packet))
        return false;
    const int size = static_cast<int>(packet.size());
    // A -1 or a short write gives false.
    return socket->write(host, port, packet.data(), size) == size;
}

} // namespace quenlark::foundation::live
