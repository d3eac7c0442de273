#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenlark::foundation::testing {

// One OSC message as the fake peer sees it, decoded by liblo (never by our own codec).
struct PeerMessage {
    using Argument = std::variant<std::int32_t, float, std::string>;

    int receivedOnPort = 0;
    std::string address;
    std::string typeTags;
    std::vector<Argument> arguments;

    std::int32_t intAt(std::size_t index) const;
    float floatAt(std::size_t index) const;
    std::string stringAt(std::size_t index) const;
};

// The control-surface port and the two device ports of the Live side.
struct PeerPorts {
    int controlSurface = 0;
    int deviceA = 0;
    int deviceB = 0;
};

// An outgoing OSC message of the fake peer, encoded by liblo.
class PeerOutMessage {
  public:
    explicit PeerOutMessage(std::string address);
    PeerOutMessage(const PeerOutMessage&) = delete;
    PeerOutMessage& operator=(const PeerOutMessage&) = delete;
    ~PeerOutMessage();

    PeerOutMessage& i(std::int32_t value);
    PeerOutMessage& f(float value);
    PeerOutMessage& s(const std::string& value);

    std::vector<char> encode() const;
    // The message alone inside an OSC bundle.
    std::vector<char> encodeAsBundle() const;

  private:
    std::string address;
    void* message; // lo_message
};

// A message of the Live side begun as its devices begin every field: time, beat, object id,
// field name; the values follow.
inline PeerOutMessage& liveField(PeerOutMessage&& message, int id, const std::string& name) {
    return message.f(0).f(0).i(id).s(name);
}

// A stand-in for the Live side on loopback UDP: the control surface and the two device
// ports, each bound to one socket, plus a sending socket, all on one loopback address
// (127.0.0.1, or another such as 127.0.0.2 to play a second computer). Encoding and
// decoding go through liblo.
class FakeLivePeer {
  public:
    using Ports = PeerPorts;

    // Binds the three peer ports on the address (0 asks for free ports) and sends from it.
    explicit FakeLivePeer(Ports requestedPorts = {}, const std::string& address = "127.0.0.1");
    FakeLivePeer(const FakeLivePeer&) = delete;
    FakeLivePeer& operator=(const FakeLivePeer&) = delete;
    ~FakeLivePeer();

    Ports ports() const { return boundPorts; }

    // Sends one datagram to the application's receive port on 127.0.0.1.
    void sendRaw(int applicationPort, const std::vector<char>& datagram) const;
    void send(int applicationPort, const PeerOutMessage& message) const;

    // Reads whatever has arrived on the three ports without waiting and appends it to
    // the received list. Datagrams that liblo cannot decode are kept with an empty address.
    void collect();
    // Collects until a received message satisfies the predicate or the time-out passes.
    std::optional<PeerMessage> waitFor(const std::function<bool(const PeerMessage&)>& predicate,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::optional<PeerMessage> waitForAddress(const std::string& address,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(5));

    const std::vector<PeerMessage>& received() const { return messages; }
    std::vector<PeerMessage> receivedWithAddress(const std::string& address) const;
    void clearReceived() { messages.clear(); }

  private:
    int bindSocket(const std::string& address, int port, int& boundPort) const;
    void readAll(int socket, int port);

    Ports boundPorts;
    int controlSurfaceSocket = -1;
    int deviceSocketA = -1;
    int deviceSocketB = -1;
    int sendingSocket = -1;
    std::vector<PeerMessage> messages;
};

// A UDP port on 127.0.0.1 that was free a moment ago, with the next count ports
// after it, for configuring a receive range that no other test uses.
int findFreePortRange(int count);

} // namespace quenlark::foundation::testing
