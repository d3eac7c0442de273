#include "foundation/live/osc/DatagramQueue.h"
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/util/TimeSource.h"

#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/FreePort.h"
#include "tests/foundation/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace quenlark::foundation::live;
using quenlark::foundation::ScopedTimeSource;
using quenlark::foundation::testing::waitUntil;
namespace support = quenlark::foundation::testing;

namespace {

constexpr std::size_t room = 16;

// A chunk with room for `room` bytes, holding the datagrams.
std::unique_ptr<DatagramChunk> chunkOf(std::initializer_list<std::string> datagrams) {
    auto chunk = std::make_unique<DatagramChunk>(room, 0);
    for (const auto& datagram : datagrams)
        chunk->append(datagram.data(), datagram.size());
    return chunk;
}

std::vector<std::string> contentsOf(const DatagramChunk& chunk) {
    std::vector<std::string> datagrams;
    chunk.forEach([&](const char* data, std::size_t size) { datagrams.emplace_back(data, size); });
    return datagrams;
}

// "/flood" with the index and a text, encoded by liblo.
std::vector<char> floodDatagram(int index, const std::string& text) {
    lo_message message = lo_message_new();
    lo_message_add_int32(message, index);
    lo_message_add_string(message, text.c_str());
    std::size_t size = 0;
    void* bytes = lo_message_serialise(message, "/flood", nullptr, &size);
    std::vector<char> datagram(static_cast<char*>(bytes), static_cast<char*>(bytes) + size);
    std::free(bytes);
    lo_message_free(message);
    return datagram;
}

// Sends from liblo, one datagram per message.
class LibloSender {
  public:
    explicit LibloSender(int port) : target(lo_address_new("127.0.0.1", std::to_string(port).c_str())) {}
    ~LibloSender() { lo_address_free(target); }
    LibloSender(const LibloSender&) = delete;
    LibloSender& operator=(const LibloSender&) = delete;

    void send(const char* address, int index, const std::string& text) const {
        lo_send(target, address, "is", index, text.c_str());
    }

  private:
    lo_address target;
};

// What the receiver hands over, in order: the indices of "/flood", and whether "/after" came.
struct Taken {
    std::vector<int> floodIndices;
    bool afterSeen = false;

    void takeFrom(OscReceiver& receiver) {
        receiver.dispatchAll([this](const OscElement& element) {
            if (!element.isMessage())
                return;
            const auto& message = element.getMessage();
            if (message.getAddress() == "/flood")
                floodIndices.push_back(message[0].getInt32());
            afterSeen = afterSeen || message.getAddress() == "/after";
        });
    }
};

// The counts of dropped datagrams that the console told, in order.
std::vector<std::uint64_t> droppedCountsTold(support::ConsoleRecorder& console) {
    console.deliverPending();
    const std::string lead = "came faster than they were taken in: dropped the ";
    std::vector<std::uint64_t> counts;
    for (const auto& message : console.messages)
        if (const auto at = message.text.find(lead); at != std::string::npos)
            counts.push_back(std::stoull(message.text.substr(at + lead.size())));
    return counts;
}

} // namespace

// The bound is on the memory the chunks hold: the oldest go past it, the newest stays.
TEST(DatagramQueue, ChunksJoinWhileTheNewestHasRoomAndTheOldestGoPastTheMemoryBound) {
    DatagramQueue queue(2 * room, room);
    EXPECT_EQ(queue.put(chunkOf({"aaaa"})), nullptr);
    // 8 + 8 bytes fit one chunk: the one put comes back empty for reuse.
    const auto joined = queue.put(chunkOf({"bbbb"}));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->empty());
    EXPECT_EQ(queue.put(chunkOf({"cccccccc"})), nullptr);
    EXPECT_EQ(queue.size(), 2u);

    const auto dropped = queue.put(chunkOf({"dddddddd"}));
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->empty());
    EXPECT_EQ(queue.getDroppedDatagramCount(), 2u);

    std::size_t held = 0;
    std::vector<std::string> kept;
    while (auto chunk = queue.take()) {
        held += chunk->heldBytes();
        for (const auto& datagram : contentsOf(*chunk))
            kept.push_back(datagram);
    }
    EXPECT_LE(held, 2 * room);
    EXPECT_EQ(kept, (std::vector<std::string>{"cccccccc", "dddddddd"}));
    EXPECT_EQ(queue.getHeldBytes(), 0u);

    // A chunk larger than the whole bound is kept alone: the newest datagrams are never
    // the ones dropped.
    queue.put(chunkOf({"eeee"}));
    auto large = std::make_unique<DatagramChunk>(4 * room, 0);
    large->append("ffffffffffff", 12); // too much to join the newest
    queue.put(std::move(large));
    EXPECT_EQ(queue.getDroppedDatagramCount(), 3u);
    EXPECT_EQ(contentsOf(*queue.take()), std::vector<std::string>{"ffffffffffff"});
}

// While nothing takes the link's datagrams in (no window ticks, or the message thread is
// held up), the receiver keeps the newest, in order, within the memory bound, drops exactly
// the oldest, and the console tells every drop: the first overflow at once, a later one
// within the report interval.
TEST(OscReceiveQueue, AFloodWhileNothingTakesItInKeepsTheNewestWithinTheBoundAndTellsEveryDrop) {
    double now = 1000.0;
    const ScopedTimeSource clock([&now] { return now; });
    support::ConsoleRecorder console;
    OscReceiver receiver; // fed directly, as the receive thread feeds it
    const std::string padding(400, 'x');
    int sent = 0;
    const auto flood = [&](int count) {
        for (const int last = sent + count; sent < last; ++sent) {
            const auto datagram = floodDatagram(sent, padding);
            receiver.receiveDatagram(datagram.data(), datagram.size(), "127.0.0.1");
        }
    };

    // More than twice what the bound holds.
    flood(100000);
    EXPECT_LE(receiver.getQueuedBytes(), OscReceiver::maxQueuedBytes);
    Taken first;
    first.takeFrom(receiver);
    ASSERT_FALSE(first.floodIndices.empty());
    const int oldestKept = first.floodIndices.front();
    EXPECT_GT(oldestKept, 0);
    EXPECT_EQ(first.floodIndices.back(), sent - 1);
    EXPECT_EQ(first.floodIndices.size(), static_cast<std::size_t>(sent - oldestKept)); // none missing
    EXPECT_TRUE(std::is_sorted(first.floodIndices.begin(), first.floodIndices.end()));
    EXPECT_EQ(receiver.getDroppedDatagramCount(), static_cast<std::uint64_t>(oldestKept));
    // What was kept fills the bound, give or take the room left at the ends of chunks.
    const std::size_t keptBytes =
        first.floodIndices.size() * DatagramChunk::recordBytes(floodDatagram(0, padding).size());
    EXPECT_LE(keptBytes, OscReceiver::maxQueuedBytes);
    EXPECT_GE(keptBytes, OscReceiver::maxQueuedBytes - 4 * OscReceiver::chunkBytes);
    EXPECT_EQ(droppedCountsTold(console), std::vector<std::uint64_t>{receiver.getDroppedDatagramCount()});

    // A second overflow soon after: told once the interval has passed, never lost.
    now += 1.0;
    flood(50000); // more than the bound holds again
    Taken second;
    second.takeFrom(receiver);
    EXPECT_EQ(droppedCountsTold(console).size(), 1u);
    now += OscReceiver::droppedReportInterval;
    second.takeFrom(receiver);
    const auto told = droppedCountsTold(console);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0] + told[1], receiver.getDroppedDatagramCount());
    EXPECT_EQ(second.floodIndices.back(), sent - 1);
}

// The same over the network, from a peer whose datagrams liblo encodes: the receive thread
// keeps the newest within the bound and in order, and takes in what comes once it is
// served again.
TEST(OscReceiveQueue, AFloodFromAPeerWhileNothingTakesItInKeepsTheNewestInOrder) {
    double now = 1000.0;
    const ScopedTimeSource clock([&now] { return now; });
    support::ConsoleRecorder console;
    OscReceiver receiver;
    const int port = bindFreePort([&](int candidate) { return receiver.start(candidate); });
    ASSERT_GT(port, 0);
    const LibloSender peer(port);
    // 100,000 datagrams of about 420 bytes: more than twice what the queue holds.
    const std::string padding(400, 'x');
    constexpr int flood = 100000;
    for (int index = 0; index < flood; ++index)
        peer.send("/flood", index, padding);
    ASSERT_TRUE(waitUntil([&] { return receiver.getDroppedDatagramCount() > 0; }));

    peer.send("/after", 0, "");
    Taken taken;
    ASSERT_TRUE(waitUntil([&] { return taken.takeFrom(receiver), taken.afterSeen; }));
    ASSERT_FALSE(taken.floodIndices.empty());
    EXPECT_GT(taken.floodIndices.front(), 0);
    EXPECT_TRUE(std::is_sorted(taken.floodIndices.begin(), taken.floodIndices.end()));
    EXPECT_LE(taken.floodIndices.size() + receiver.getDroppedDatagramCount(),
              static_cast<std::size_t>(flood));
    // Drops after the first line, while the flood was still coming in, are told once the
    // report interval has passed.
    now += OscReceiver::droppedReportInterval;
    taken.takeFrom(receiver);
    const auto told = droppedCountsTold(console);
    EXPECT_EQ(std::accumulate(told.begin(), told.end(), std::uint64_t{0}),
              receiver.getDroppedDatagramCount());
}
