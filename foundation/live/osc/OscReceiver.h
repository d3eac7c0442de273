#pragma once

#include "foundation/live/osc/OscElement.h"
#include "foundation/live/osc/UDPSocket.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::foundation::live {

// Single producer (the receive thread), single consumer (the message thread); grows in
// blocks of up to 512 slots and keeps them.
using OscReceiveQueue = moodycamel::ReaderWriterQueue<std::unique_ptr<OscElement>, 512>;

// Receives OSC packets on a bound UDP port in a thread of its own and queues each decoded
// packet for the message thread. Datagrams from senders that are not allowed, and
// datagrams that fail to decode, are dropped (counted and logged) and receiving goes on.
class OscReceiver {
  public:
    OscReceiver();
    ~OscReceiver();

    OscReceiver(const OscReceiver&) = delete;
    OscReceiver& operator=(const OscReceiver&) = delete;

    // Binds the port and starts the receive thread. False when already started or when
    // the port cannot be bound.
    bool start(int port);
    bool isRunning() const { return running.load(); }

    // Message thread: hands each element queued so far to the handler, oldest first. The
    // element is only valid during the call.
    void dispatchAll(const std::function<void(const OscElement&)>& handler);

    // Decodes one packet (or, with isBundle, a bundle's contents after its marker).
    // Throws OscFormatError when the bytes are not a valid OSC packet.
    static std::unique_ptr<OscElement> parsePacket(const char* data, std::size_t size, bool isBundle);

    // The receive path after the socket: the sender check, decoding and queueing. The
    // receive thread calls it for every datagram; tests may feed a receiver that was never
    // started directly (the queue takes one producer only).
    void receiveDatagram(const char* data, std::size_t size, const std::string& senderIP);

    // Besides loopback senders, accept datagrams from this IPv4 address (dotted text);
    // an empty or unreadable text accepts loopback only. Safe from any thread.
    void setAcceptedRemoteAddress(const std::string& address);

    // Narrows what counts as loopback (127.0.0.0/8 unless set), so that tests can play a
    // foreign sender from a second loopback address. Call before start().
    void setLocalNetwork(const std::string& address, int prefixLength);

    uint64_t getRejectedSenderCount() const { return rejectedSenders.load(); }
    uint64_t getMalformedPacketCount() const { return malformedPackets.load(); }

    static constexpr int maxDatagramSize = 65535;
    static constexpr int waitTimeoutMs = 100;

  private:
    void run();
    bool isSenderAccepted(const std::string& senderIP);
    // A refused sender is logged at most once a minute.
    bool isRejectionLogDue(const std::string& senderIP, double now);
    void reportMalformed(const std::string& reason);

    UDPSocket socket{false, false};
    OscReceiveQueue queue{15};
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};

    std::vector<char> buffer = std::vector<char>(maxDatagramSize);
    std::atomic<uint32_t> acceptedRemoteAddress{0};
    uint32_t localNetwork = 0x7f000000; // host byte order
    uint32_t localNetworkMask = 0xff000000;
    std::atomic<uint64_t> rejectedSenders{0};
    std::atomic<uint64_t> malformedPackets{0};
    std::map<std::string, double> lastRejectionLog;
    double lastMalformedLog = -1.0e9;
};

} // namespace quenlark::foundation::live
