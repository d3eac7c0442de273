/*
 * Lets tests act as the Live side over loopback UDP, with liblo doing all OSC encoding and
 * decoding. A FakeLivePeer binds one socket per peer port and a separate sending socket. Incoming
 * datagrams are drained into an ever-growing received list: collect reads without blocking, and
 * waitFor alternates collecting with short polls until a predicate matches or the time-out passes.
 * PeerOutMessage wraps a liblo message that it owns and frees, and serialises it on demand.
 * findFreePortRange finds a contiguous receive range that the application under test can be
 * configured with.
 */
#include "tests/foundation/live/support/FakeLivePeer.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace quenlark::foundation::testing {

namespace {

// Throws rather than returning a zeroed address, so a mistyped peer address fails at construction
// time instead of binding to something unexpected.
sockaddr_in makeAddress(const std::string& address, int port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &result.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address);
    return result;
}

// The OSC address is the NUL-terminated string at the very start of the datagram. If no NUL
// appears within size bytes, the result is empty rather than reading past the buffer.
std::string readPaddedAddress(const char* data, std::size_t size) {
    const std::size_t length = strnlen(data, size);
    return length < size ? std::string(data, length) : std::string();
}

template <typename T>
T readUnaligned(const char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Returns a message with only receivedOnPort set (empty address, no tags) when liblo rejects the
// bytes. This is how undecodable datagrams still show up in the received list.
PeerMessage decode(const char* data, std::size_t size, int port) {
    PeerMessage result;
    result.receivedOnPort = port;
    // liblo is handed a private copy, so the caller's buffer is only read afterwards by
    // readPaddedAddress.
    std::vector<char> copy(data, data + size);
    int error = 0;
    lo_message message = lo_message_deserialise(copy.data(), copy.size(), &error);
    if (message == nullptr)
        return result;
    result.address = readPaddedAddress(data, size);
    const char* types = lo_message_get_types(message);
    result.typeTags = types != nullptr ? types : "";
    lo_arg** arguments = lo_message_get_argv(message);
    // Iterates over the type tags rather than an argument count, so arguments stays index-aligned
    // with typeTags.
    for (std::size_t index = 0; index < result.typeTags.size(); ++index) {
        // liblo's argument pointers point into the packed data: copy, never dereference.
        const auto* bytes = reinterpret_cast<const char*>(arguments[index]);
        switch (result.typeTags[index]) {
        case LO_INT32:
            result.arguments.emplace_back(readUnaligned<std::int32_t>(bytes));
            break;
        case LO_FLOAT:
            result.arguments.emplace_back(readUnaligned<float>(bytes));
            break;
        case LO_STRING:
            result.arguments.emplace_back(std::string(bytes));
            break;
        default:
            // Any other tag still yields one placeholder entry, so later arguments keep their
            // indexes. For tags "ibs", index 1 holds "<unsupported>" and index 2 holds the string.
            result.arguments.emplace_back(std::string("<unsupported>"));
            break;
        }
    }
    lo_message_free(message);
    return result;
}

} // namespace

// Out-of-range indexes and arguments of another type both give 0. A test therefore cannot tell a
// missing argument from a real zero without checking typeTags.
std::int32_t PeerMessage::intAt(std::size_t index) const {
    return index < arguments.size() && std::holds_alternative<std::int32_t>(arguments[index])
               ? std::get<std::int32_t>(arguments[index])
               : 0;
}

float PeerMessage::floatAt(std::size_t index) const {
    return index < arguments.size() && std::holds_alternative<float>(arguments[index])
               ? std::get<float>(arguments[index])
               : 0.0f;
}

// Gives an empty string for a missing or non-string argument, in line with intAt and floatAt.
std::string PeerMessage::stringAt(std::size_t index) const {
    return index < arguments.size() && std::holds_alternative<std::string>(arguments[index])
               ? std::get<std::string>(arguments[index])
               : std::string();
}

PeerOutMessage::PeerOutMessage(std::string messageAddress)
    : address(std::move(messageAddress)), message(lo_message_new()) {}

PeerOutMessage::~PeerOutMessage() {
    lo_message_free(static_cast<lo_message>(message));
}

PeerOutMessage& PeerOutMessage::i(std::int32_t value) {
    lo_message_add_int32(static_cast<lo_message>(message), value);
    return *this;
}

PeerOutMessage& PeerOutMessage::f(float value) {
    lo_message_add_float(static_cast<lo_message>(message), value);
    return *this;
}

PeerOutMessage& PeerOutMessage::s(const std::string& value) {
    lo_message_add_string(static_cast<lo_message>(message), value.c_str());
    return *this;
}

// Sizes the buffer from lo_message_length, then trims it to the size that serialisation reports.
std::vector<char> PeerOutMessage::encode() const {
    auto* loMessage = static_cast<lo_message>(message);
    std::vector<char> result(lo_message_length(loMessage, address.c_str()));
    std::size_t size = result.size();
    lo_message_serialise(loMessage, address.c_str(), result.data(), &size);
    result.resize(size);
    return result;
}

// The bundle is built around a deserialised duplicate, not this object's own lo_message.
// lo_bundle_free_recursive then frees the bundle and that duplicate, while the original stays
// owned by this PeerOutMessage and is freed by its destructor. The time tag is LO_TT_IMMEDIATE.
std::vector<char> PeerOutMessage::encodeAsBundle() const {
    // The bundle gets a copy of its own, which it frees with itself.
    auto encoded = encode();
    int error = 0;
    lo_message copy = lo_message_deserialise(encoded.data(), encoded.size(), &error);
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle_add_message(bundle, address.c_str(), copy);
    std::vector<char> result(lo_bundle_length(bundle));
    std::size_t size = result.size();
    lo_bundle_serialise(bundle, result.data(), &size);
    result.resize(size);
    lo_bundle_free_recursive(bundle);
    return result;
}

// Binds in a fixed order: control surface, device A, device B, then the sending socket on port 0
// so the system picks a free one. Sending therefore never comes from a port the peer listens on.
FakeLivePeer::FakeLivePeer(Ports requestedPorts, const std::string& address) {
    controlSurfaceSocket = bindSocket(address, requestedPorts.controlSurface, boundPorts.controlSurface);
    deviceSocketA = bindSocket(address, requestedPorts.deviceA, boundPorts.deviceA);
    deviceSocketB = bindSocket(address, requestedPorts.deviceB, boundPorts.deviceB);
    int unusedPort = 0;
    sendingSocket = bindSocket(address, 0, unusedPort);
}

FakeLivePeer::~FakeLivePeer() {
    for (int socket : {controlSurfaceSocket, deviceSocketA, deviceSocketB, sendingSocket})
        if (socket >= 0)
            ::close(socket);
}

// Reads the port back with getsockname, so a requested port of 0 is reported as the port the
// system actually assigned. Throws, after closing the handle, if bind fails.
int FakeLivePeer::bindSocket(const std::string& address, int port, int& boundPort) const {
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0)
        throw std::runtime_error("fake peer: no socket");
    sockaddr_in local = makeAddress(address, port);
    if (::bind(handle, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        ::close(handle);
        throw std::runtime_error("fake peer: cannot bind " + address + ":" + std::to_string(port));
    }
    socklen_t length = sizeof(local);
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length);
    boundPort = ntohs(local.sin_port);
    return handle;
}

void FakeLivePeer::sendRaw(int applicationPort, const std::vector<char>& datagram) const {
    const sockaddr_in target = makeAddress("127.0.0.1", applicationPort);
    const auto sent = ::sendto(sendingSocket, datagram.data(), datagram.size(), 0,
                               reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    if (sent != static_cast<ssize_t>(datagram.size()))
        throw std::runtime_error("fake peer: short send");
}

void FakeLivePeer::send(int applicationPort, const PeerOutMessage& message) const {
    sendRaw(applicationPort, message.encode());
}

// With MSG_DONTWAIT, recv returns a negative value once the queue is empty, which ends the loop.
// The 64 KiB buffer holds any UDP payload, and each datagram is tagged with the peer port it
// arrived on.
void FakeLivePeer::readAll(int socket, int port) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const auto size = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (size < 0)
            return;
        messages.push_back(decode(buffer.data(), static_cast<std::size_t>(size), port));
    }
}

// The list is grouped per socket on each pass (control surface, then A, then B), so the order
// across ports is not arrival order.
void FakeLivePeer::collect() {
    readAll(controlSurfaceSocket, boundPorts.controlSurface);
    readAll(deviceSocketA, boundPorts.deviceA);
    readAll(deviceSocketB, boundPorts.deviceB);
}

// examined starts at 0, so messages collected before the call also count. It persists across
// passes, so each message is tested only once. The deadline is checked after scanning, so an
// already present match is returned even with a zero time-out. The match is returned as a copy.
std::optional<PeerMessage> FakeLivePeer::waitFor(const std::function<bool(const PeerMessage&)>& predicate,
                                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t examined = 0;
    for (;;) {
        collect();
        for (; examined < messages.size(); ++examined)
            if (predicate(messages[examined]))
                return messages[examined];
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // Waits up to 10 ms for data on any of the three peer ports. The result is not inspected,
        // because the next pass collects and rescans anyway.
        std::array<pollfd, 3> sockets{
            {{controlSurfaceSocket, POLLIN, 0}, {deviceSocketA, POLLIN, 0}, {deviceSocketB, POLLIN, 0}}};
        ::poll(sockets.data(), sockets.size(), 10);
    }
}

std::optional<PeerMessage> FakeLivePeer::waitForAddress(const std::string& address,
                                                        std::chrono::milliseconds timeout) {
    return waitFor([&](const PeerMessage& message) { return message.address == address; }, timeout);
}

// Copies the matching messages in received order, leaving the list itself untouched.
std::vector<PeerMessage> FakeLivePeer::receivedWithAddress(const std::string& address) const {
    std::vector<PeerMessage> result;
    for (const auto& message : messages)
        if (message.address == address)
            result.push_back(message);
    return result;
}

// Each attempt binds port 0 to learn a free starting port, then binds the following ports while
// holding all earlier sockets open. For count 10 and a start of 50000, ports 50000 to 50009 must
// all bind, and the start must satisfy 50000 + 10 <= 65535. Every socket is closed before
// returning, so the range is only known to have been free at that moment. After 100 failed
// attempts it throws.
int findFreePortRange(int count) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<int> held;
        int first = 0;
        bool free = true;
        // The loop stops at the first failed bind, and that attempt is retried with a fresh
        // starting port.
        for (int offset = 0; offset < count && free; ++offset) {
            const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local = makeAddress("0.0.0.0", offset == 0 ? 0 : first + offset);
            free = ::bind(handle, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
            if (free && offset == 0) {
                socklen_t length = sizeof(local);
                ::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length);
                first = ntohs(local.sin_port);
                free = first + count <= 65535;
            }
            held.push_back(handle);
        }
        for (int handle : held)
            ::close(handle);
        if (free)
            return first;
    }
    throw std::runtime_error("no free range of UDP ports");
}

} // namespace quenlark::foundation::testing
