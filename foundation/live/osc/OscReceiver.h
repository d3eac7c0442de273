#pragma once

#include "foundation/live/osc/DatagramChunk.h"
#include "foundation/live/osc/DatagramQueue.h"
#include "foundation/live/osc/OscElement.h"
#include "foundation/live/osc/UDPSocket.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::foundation::live {

// Single producer, single consumer; grows in blocks of up to 512 slots and keeps them.
using OscReceiveQueue = moodycamel::ReaderWriterQueue<std::unique_ptr<DatagramChunk>, 512>;

// Receives OSC packets on a bound UDP port in a thread of its own and hands them, in
// order, to the message thread. The receive thread only reads, checks the sender and
// copies: each wake-up takes in every datagram that is ready, in batches, and keeps reading
// at short intervals until none has come for a moment (a burst then never waits on a
// wake-up by the sender, which on an unprivileged system may come late), and queues them
// in chunks that the message thread decodes and gives back for reuse, so a burst (the
// refresh of a big set) costs the receive thread no decoding and, after the first, no
// allocation, and it keeps up with the sender. Datagrams from senders that are not
// allowed, and datagrams that fail to decode, are dropped (counted and logged) and
// receiving goes on. The receive thread never logs itself: it leaves its notices for the
// message thread, which writes them in dispatchAll, so the log may be set up and shut
// down at any time. The queue to the message thread is bounded by the memory it holds:
// while nothing takes from it, the oldest datagrams are dropped, counted and reported on
// the console, every drop once, at most one line every few seconds.
class OscReceiver {
  public:
    OscReceiver();
    ~OscReceiver();

    OscReceiver(const OscReceiver&) = delete;
    OscReceiver& operator=(const OscReceiver&) = delete;

    // Binds the port and starts the receive thread. False when already started or when
    // the port cannot be bound. When the system grants a smaller receive buffer than asked
    // for, says so once on the console, with the command that raises the system's cap.
    bool start(int port);
    bool isRunning() const { return running.load(); }

    // Message thread: logs the receive thread's notices, then decodes what was queued
    // when the call began and hands each element to the handler, oldest first. The element
    // is only valid during the call; the handler must not throw.
    void dispatchAll(const std::function<void(const OscElement&)>& handler);

    // Decodes one packet (or, with isBundle, a bundle's contents after its marker).
    // Throws OscFormatError when the bytes are not a valid OSC packet.
    static std::unique_ptr<OscElement> parsePacket(const char* data, std::size_t size, bool isBundle);

    // The receive path after the socket: the sender check and queueing. The receive
    // thread takes this path for every datagram; tests may feed a receiver that was never
    // started directly (the queue takes one producer only).
    void receiveDatagram(const char* data, std::size_t size, const std::string& senderIP);

    // Besides loopback senders, accept datagrams from this IPv4 address (dotted text);
    // an empty or unreadable text accepts loopback only. Safe from any thread.
    void setAcceptedRemoteAddress(const std::string& address);

    // Narrows what counts as loopback (127.0.0.0/8 unless set), so that tests can play a
    // foreign sender from a second loopback address. Call before start().
    void setLocalNetwork(const std::string& address, int prefixLength);

    // The receive buffer asked of the system (UDPSocket::receiveBufferRequest unless set),
    // so that tests can play a system that caps it. Call before start().
    void setReceiveBufferRequest(int bytes) { socket.requestReceiveBuffer(bytes); }

    // The memory the datagrams waiting for the message thread may hold (maxQueuedBytes
    // unless set); past it the oldest are dropped.
    void setQueueCapacity(std::size_t bytes) { queue.setByteCapacity(bytes); }

    // How long the receive thread keeps reading after the last datagram before it waits on
    // the socket again (defaultDrainLinger unless set); zero waits at once. Call before start().
    void setDrainLinger(std::chrono::microseconds linger) { drainLinger = linger; }

    uint64_t getRejectedSenderCount() const { return rejectedSenders.load(); }
    // Datagrams the system dropped before the receive thread could read them (the socket's
    // buffer was full), counting on and wrapping: compare differences. Any thread.
    uint32_t getSystemDropCount() const { return socket.getDroppedDatagramCount(); }
    uint64_t getMalformedPacketCount() const { return malformedPackets.load(); }
    // Datagrams the queue dropped, oldest first, because the message thread did not take
    // them in. Any thread.
    uint64_t getDroppedDatagramCount() const { return queue.getDroppedDatagramCount(); }
    // The memory the datagrams waiting for the message thread hold. Any thread.
    std::size_t getQueuedBytes() const { return queue.getHeldBytes(); }

    static constexpr int waitTimeoutMs = 100;
    // Long enough to bridge the gaps of a burst from a sender that is itself descheduled for
    // a moment; short enough that a lone datagram costs little processor time.
    static constexpr std::chrono::microseconds defaultDrainLinger{2000};
    // The pause between reads while lingering: far below what the system's buffer holds of
    // a burst, long enough that a read takes in many datagrams at once.
    static constexpr std::chrono::microseconds drainPause{200};
    // Datagrams taken in by one read.
    static constexpr int batchCapacity = 64;
    // The room of a chunk (a datagram with its size always fits an empty one); a chunk is
    // handed over when the next datagram does not fit, and at the end of each wake-up.
    static constexpr std::size_t chunkBytes = 65536;
    // Chunks kept for reuse, all made when the receiver starts: room for a big refresh.
    static constexpr std::size_t maxSpareChunks = 64;
    // The memory the chunks waiting for the message thread hold, at most: 16 MB.
    static constexpr std::size_t maxQueuedBytes = 256 * chunkBytes;
    // Dropped datagrams are told on the console at most this often, in seconds.
    static constexpr double droppedReportInterval = 10.0;

  private:
    void run();
    void receiveBurst(DatagramBatch& batch);
    int receiveWaiting(DatagramBatch& batch);
    // The receive path after the socket; the sender's address in network byte order.
    void receive(const char* data, std::size_t size, uint32_t sender);
    void handOver();
    static std::unique_ptr<DatagramChunk> newChunk(std::size_t touched);
    void decode(const char* data, std::size_t size, const std::function<void(const OscElement&)>& handler);
    bool isSenderAccepted(uint32_t sender);
    // A refused sender is logged at most once a minute.
    bool isRejectionLogDue(uint32_t sender, double now);
    void reportMalformed(const char* reason);
    void reportReceiveBuffer();
    void reportDroppedDatagrams();
    void leaveNotice(std::string text);
    void logNotices();

    UDPSocket socket{false, false};
    DatagramQueue queue{maxQueuedBytes, chunkBytes}; // filled chunks, to the message thread
    OscReceiveQueue spareChunks{15};                 // decoded chunks, back to the receive thread
    std::unique_ptr<DatagramChunk> filling;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::chrono::microseconds drainLinger = defaultDrainLinger;

    std::atomic<uint32_t> acceptedRemoteAddress{0};
    uint32_t localNetwork = 0x7f000000; // host byte order
    uint32_t localNetworkMask = 0xff000000;
    std::atomic<uint64_t> rejectedSenders{0};
    std::atomic<uint64_t> malformedPackets{0};
    std::map<uint32_t, double> lastRejectionLog;
    double lastMalformedLog = -1.0e9;
    uint64_t reportedDroppedDatagrams = 0;
    double lastDroppedReport = -1.0e9;

    std::mutex noticesLock;
    std::vector<std::string> notices;
};

} // namespace quenlark::foundation::live
