#include "foundation/live/osc/OscReceiver.h"

#include "foundation/live/osc/OscDecoder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <spdlog/spdlog.h>

namespace quenlark::foundation::live {

namespace {

constexpr double rejectionLogInterval = 60.0;
constexpr std::size_t maxRememberedSenders = 256;
constexpr double malformedLogInterval = 5.0;

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The address in network byte order, or 0 when the text is not a dotted IPv4 address.
uint32_t parseIPv4(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? address.s_addr : 0;
}

} // namespace

OscReceiver::OscReceiver() = default;

OscReceiver::~OscReceiver() {
    stop.exchange(true);
    if (thread.joinable())
        thread.join();
}

bool OscReceiver::start(int port) {
    if (thread.joinable() || !socket.bindToPort(port))
        return false;
    running = true;
    thread = std::thread([this] { run(); });
    return true;
}

void OscReceiver::run() {
    std::string senderIP;
    int senderPort = 0;
    while (!stop.load()) {
        const int ready = socket.waitUntilReady(true, waitTimeoutMs);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const int size = socket.read(buffer.data(), maxDatagramSize, senderIP, senderPort);
        receiveDatagram(buffer.data(), static_cast<std::size_t>(size), senderIP);
    }
    running = false;
}

void OscReceiver::receiveDatagram(const char* data, std::size_t size, const std::string& senderIP) {
    if (size < 4 || !isSenderAccepted(senderIP))
        return;
    try {
        const bool bundle = isOscBundle(data, size);
        auto element = bundle ? parsePacket(data + 8, size - 8, true) : parsePacket(data, size, false);
        queue.enqueue(std::move(element)); // on failure (no memory) the element is dropped
    } catch (const std::exception& error) {
        reportMalformed(error.what());
    }
}

std::unique_ptr<OscElement> OscReceiver::parsePacket(const char* data, std::size_t size, bool isBundle) {
    return std::make_unique<OscElement>(decodeOscPacket(data, size, isBundle));
}

void OscReceiver::dispatchAll(const std::function<void(const OscElement&)>& handler) {
    // Only what was queued when the drain began: a flood cannot hold the frame.
    const std::size_t count = queue.size_approx();
    std::unique_ptr<OscElement> element;
    for (std::size_t i = 0; i < count && queue.try_dequeue(element); ++i)
        handler(*element);
}

void OscReceiver::setAcceptedRemoteAddress(const std::string& address) {
    acceptedRemoteAddress = parseIPv4(address);
}

void OscReceiver::setLocalNetwork(const std::string& address, int prefixLength) {
    localNetworkMask = prefixLength <= 0 ? 0 : ~uint32_t{0} << (32 - std::min(prefixLength, 32));
    localNetwork = ntohl(parseIPv4(address)) & localNetworkMask;
}

bool OscReceiver::isSenderAccepted(const std::string& senderIP) {
    const uint32_t sender = parseIPv4(senderIP);
    const bool local = (ntohl(sender) & localNetworkMask) == localNetwork;
    if (local || (sender != 0 && sender == acceptedRemoteAddress.load()))
        return true;
    ++rejectedSenders;
    if (isRejectionLogDue(senderIP, monotonicSeconds()))
        spdlog::warn("Ignoring OSC datagrams from {}: not an address Live is expected at", senderIP);
    return false;
}

bool OscReceiver::isRejectionLogDue(const std::string& senderIP, double now) {
    if (const auto found = lastRejectionLog.find(senderIP); found != lastRejectionLog.end()) {
        if (now - found->second < rejectionLogInterval)
            return false;
        found->second = now;
        return true;
    }
    // Senders are remembered for a minute only, and only so many: a flood from ever new
    // addresses must not grow the memory without end. Past that, new senders are only counted.
    if (lastRejectionLog.size() >= maxRememberedSenders)
        std::erase_if(lastRejectionLog,
                      [now](const auto& entry) { return now - entry.second >= rejectionLogInterval; });
    if (lastRejectionLog.size() >= maxRememberedSenders)
        return false;
    lastRejectionLog.emplace(senderIP, now);
    return true;
}

void OscReceiver::reportMalformed(const std::string& reason) {
    ++malformedPackets;
    const double now = monotonicSeconds();
    if (now - lastMalformedLog < malformedLogInterval)
        return;
    lastMalformedLog = now;
    spdlog::warn("Dropped a malformed OSC datagram ({} so far): {}", malformedPackets.load(), reason);
}

} // namespace quenlark::foundation::live
