#include "foundation/live/osc/OscReceiver.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/osc/OscDecoder.h"
#include "foundation/util/TimeSource.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <spdlog/spdlog.h>
#include <thread>

namespace quenlark::foundation::live {

namespace {

constexpr double rejectionLogInterval = 60.0;
constexpr std::size_t maxRememberedSenders = 256;
constexpr double malformedLogInterval = 5.0;
// Notices waiting for the message thread; more are dropped (the counts still grow).
constexpr std::size_t maxPendingNotices = 1024;

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The address in network byte order, or 0 when the text is not a dotted IPv4 address.
uint32_t parseIPv4(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? address.s_addr : 0;
}

std::string dottedIPv4(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    inet_ntop(AF_INET, &value, text, sizeof(text));
    return text;
}

// Lets the calling thread run ahead of every ordinary thread where the system allows it
// (root, or a real-time allowance such as an audio group's): a burst then loses nothing to
// a busy processor. Elsewhere it keeps its ordinary priority. The thread only waits and
// copies, so it takes the processor for moments at a time.
void preferCallingThread() {
    sched_param lowestRealTime{};
    lowestRealTime.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowestRealTime);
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
    reportReceiveBuffer();
    // Ready before the first burst, so that it costs the receive thread no allocation.
    for (std::size_t chunk = 0; chunk < maxSpareChunks; ++chunk)
        spareChunks.enqueue(newChunk(chunkBytes));
    running = true;
    thread = std::thread([this] { run(); });
    return true;
}

void OscReceiver::reportReceiveBuffer() {
    const int granted = socket.getReceiveBufferSize();
    const int requested = socket.getReceiveBufferRequest();
    if (granted >= requested)
        return;
    Console::write(
        ConsoleMessage(1, "The system gives the OSC receive socket " + std::to_string(granted) +
                              " bytes of buffer, less than the " + std::to_string(requested) +
                              " asked for, so a big Live set may arrive incomplete. Raise the cap with: "
                              "sudo sysctl -w net.core.rmem_max=" +
                              std::to_string(requested)));
}

void OscReceiver::run() {
    preferCallingThread();
    DatagramBatch batch(batchCapacity);
    while (!stop.load()) {
        const int ready = socket.waitUntilReady(true, waitTimeoutMs);
        if (ready < 0)
            break;
        if (ready > 0)
            receiveBurst(batch);
    }
    running = false;
}

// The system's buffer holds a few milliseconds of a refresh only (some 500 small datagrams
// at a stock kernel's cap), and a thread the socket wakes may wait that long for a
// processor, often the sender's own. So after a wake-up the thread reads on, pausing
// briefly between reads, until nothing has come for the linger, and only then waits on the
// socket again: meanwhile its own timer wakes it where it ran, the sender never has to,
// and each read takes in what the pause let gather.
void OscReceiver::receiveBurst(DatagramBatch& batch) {
    using Clock = std::chrono::steady_clock;
    auto lastArrival = Clock::now();
    while (!stop.load()) {
        if (receiveWaiting(batch) > 0)
            lastArrival = Clock::now();
        else if (Clock::now() - lastArrival >= drainLinger)
            break;
        std::this_thread::sleep_for(drainPause);
    }
}

// Takes in everything that is ready, in batches, and hands it over; the number taken in.
int OscReceiver::receiveWaiting(DatagramBatch& batch) {
    int total = 0;
    while (!stop.load()) {
        const int received = socket.readBatch(batch);
        for (int index = 0; index < received; ++index)
            receive(batch.data(index), batch.length(index), batch.senderAddress(index));
        total += std::max(received, 0);
        if (received < batch.capacity())
            break;
    }
    handOver();
    return total;
}

void OscReceiver::receiveDatagram(const char* data, std::size_t size, const std::string& senderIP) {
    receive(data, size, parseIPv4(senderIP));
    handOver();
}

void OscReceiver::receive(const char* data, std::size_t size, uint32_t sender) {
    if (size < 4 || !isSenderAccepted(sender))
        return;
    // Chunks never grow past their room, so the memory they hold is what the queue counts.
    if (filling != nullptr && filling->byteSize() + DatagramChunk::recordBytes(size) > chunkBytes)
        handOver();
    if (filling == nullptr && !spareChunks.try_dequeue(filling))
        filling = newChunk(0);
    filling->append(data, size);
}

// A chunk with room for chunkBytes, the first `touched` of them touched already.
std::unique_ptr<DatagramChunk> OscReceiver::newChunk(std::size_t touched) {
    return std::make_unique<DatagramChunk>(chunkBytes, touched);
}

// A chunk the queue gives back (its datagrams joined the newest, or it was the oldest and
// was dropped) is the next to fill.
void OscReceiver::handOver() {
    if (filling != nullptr && !filling->empty())
        filling = queue.put(std::move(filling));
}

std::unique_ptr<OscElement> OscReceiver::parsePacket(const char* data, std::size_t size, bool isBundle) {
    return std::make_unique<OscElement>(decodeOscPacket(data, size, isBundle));
}

void OscReceiver::dispatchAll(const std::function<void(const OscElement&)>& handler) {
    logNotices();
    reportDroppedDatagrams();
    // Only what was queued when the drain began: a flood cannot hold the frame.
    const std::size_t count = queue.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto chunk = queue.take();
        if (chunk == nullptr)
            break;
        chunk->forEach([&](const char* data, std::size_t size) { decode(data, size, handler); });
        chunk->clear();
        if (spareChunks.size_approx() < maxSpareChunks)
            spareChunks.enqueue(std::move(chunk));
    }
}

// Each drop is told once: a line names the datagrams dropped since the one before. While
// drops go on, a line comes at most every droppedReportInterval.
void OscReceiver::reportDroppedDatagrams() {
    const uint64_t dropped = queue.getDroppedDatagramCount();
    const double now = currentTimeSeconds();
    if (dropped == reportedDroppedDatagrams || now - lastDroppedReport < droppedReportInterval)
        return;
    lastDroppedReport = now;
    Console::write(
        ConsoleMessage(1, "OSC messages from Live came faster than they were taken in: dropped the " +
                              std::to_string(dropped - reportedDroppedDatagrams) +
                              " oldest, so the mirrored set may be incomplete until the next refresh"));
    reportedDroppedDatagrams = dropped;
}

void OscReceiver::decode(const char* data, std::size_t size,
                         const std::function<void(const OscElement&)>& handler) {
    std::optional<OscElement> element;
    try {
        element.emplace(isOscBundle(data, size) ? decodeOscPacket(data + 8, size - 8, true)
                                                : decodeOscPacket(data, size, false));
    } catch (const std::exception& error) {
        reportMalformed(error.what());
        return;
    }
    handler(*element);
}

void OscReceiver::setAcceptedRemoteAddress(const std::string& address) {
    acceptedRemoteAddress = parseIPv4(address);
}

void OscReceiver::setLocalNetwork(const std::string& address, int prefixLength) {
    localNetworkMask = prefixLength <= 0 ? 0 : ~uint32_t{0} << (32 - std::min(prefixLength, 32));
    localNetwork = ntohl(parseIPv4(address)) & localNetworkMask;
}

bool OscReceiver::isSenderAccepted(uint32_t sender) {
    const bool local = (ntohl(sender) & localNetworkMask) == localNetwork;
    if (local || (sender != 0 && sender == acceptedRemoteAddress.load()))
        return true;
    ++rejectedSenders;
    if (isRejectionLogDue(sender, monotonicSeconds()))
        leaveNotice("Ignoring OSC datagrams from " + dottedIPv4(sender) +
                    ": not an address Live is expected at");
    return false;
}

bool OscReceiver::isRejectionLogDue(uint32_t sender, double now) {
    if (const auto found = lastRejectionLog.find(sender); found != lastRejectionLog.end()) {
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
    lastRejectionLog.emplace(sender, now);
    return true;
}

void OscReceiver::reportMalformed(const char* reason) {
    ++malformedPackets;
    const double now = monotonicSeconds();
    if (now - lastMalformedLog < malformedLogInterval)
        return;
    lastMalformedLog = now;
    spdlog::warn("Dropped a malformed OSC datagram ({} so far): {}", malformedPackets.load(), reason);
}

void OscReceiver::leaveNotice(std::string text) {
    std::lock_guard guard(noticesLock);
    if (notices.size() < maxPendingNotices)
        notices.push_back(std::move(text));
}

void OscReceiver::logNotices() {
    std::vector<std::string> pending;
    {
        std::lock_guard guard(noticesLock);
        pending.swap(notices);
    }
    for (const auto& text : pending)
        spdlog::warn("{}", text);
}

} // namespace quenlark::foundation::live
