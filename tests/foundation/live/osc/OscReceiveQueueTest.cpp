#include "foundation/live/osc/DatagramQueue.h"
#include "foundation/live/osc/OscReceiver.h"

#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/FreePort.h"
#include "tests/foundation/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace quenlark::foundation::live;
using quenlark::foundation::testing::waitUntil;
namespace support = quenlark::foundation::testing;

namespace {

std::unique_ptr<DatagramChunk> chunkOf(std::initializer_list<std::string> datagrams) {
    auto chunk = std::make_unique<DatagramChunk>();
    for (const auto& datagram : datagrams)
        chunk->append(datagram.data(), datagram.size());
    return chunk;
}

std::vector<std::string> contentsOf(const DatagramChunk& chunk) {
    std::vector<std::string> datagrams;
    chunk.forEach([&](const char* data, std::size_t size) { datagrams.emplace_back(data, size); });
    return datagrams;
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

} // namespace

TEST(DatagramQueue, ChunksJoinWhileTheNewestHasRoomAndTheOldestGoWhenFull) {
    DatagramQueue queue(2, 16);
    EXPECT_EQ(queue.put(chunkOf({"aaaa"})), nullptr);
    // 8 + 8 bytes fit one chunk: the one put comes back empty for reuse.
    const auto joined = queue.put(chunkOf({"bbbb"}));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->empty());
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.put(chunkOf({"cccccccc"})), nullptr);
    EXPECT_EQ(queue.size(), 2u);

    const auto dropped = queue.put(chunkOf({"dddddddd"}));
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->empty());
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.getDroppedDatagramCount(), 2u);

    EXPECT_EQ(contentsOf(*queue.take()), std::vector<std::string>{"cccccccc"});
    EXPECT_EQ(contentsOf(*queue.take()), std::vector<std::string>{"dddddddd"});
    EXPECT_EQ(queue.take(), nullptr);
}

// Live's devices go on sending while nothing takes their datagrams in (no window ticks, or
// the message thread is held up): the receiver keeps the newest within its bound, says once
// on the console what it dropped, and takes in what comes once it is served again.
TEST(OscReceiveQueue, AFloodWhileNothingTakesItInStaysWithinTheBoundAndKeepsTheNewest) {
    support::ConsoleRecorder console;
    OscReceiver receiver;
    const int port = bindFreePort([&](int candidate) { return receiver.start(candidate); });
    ASSERT_GT(port, 0);
    const LibloSender peer(port);
    // 100,000 datagrams of about 420 bytes: more than twice what the queue holds.
    const std::string padding(400, 'x');
    constexpr int flood = 100000;
    const auto sendFlood = [&] {
        std::size_t mostQueued = 0;
        for (int index = 0; index < flood; ++index) {
            peer.send("/flood", index, padding);
            if (index % 100 == 0)
                mostQueued = std::max(mostQueued, receiver.getQueuedChunkCount());
        }
        return mostQueued;
    };

    EXPECT_LE(sendFlood(), OscReceiver::maxQueuedChunks);
    ASSERT_TRUE(waitUntil([&] { return receiver.getDroppedDatagramCount() > 0; }));
    EXPECT_LE(receiver.getQueuedChunkCount(), OscReceiver::maxQueuedChunks);

    // What is left is the newest, in order: the oldest went.
    peer.send("/after", 0, "");
    std::vector<int> floodIndices;
    bool afterSeen = false;
    const auto take = [&] {
        receiver.dispatchAll([&](const OscElement& element) {
            if (!element.isMessage())
                return;
            const auto& message = element.getMessage();
            if (message.getAddress() == "/flood")
                floodIndices.push_back(message[0].getInt32());
            afterSeen = afterSeen || message.getAddress() == "/after";
        });
    };
    ASSERT_TRUE(waitUntil([&] { return take(), afterSeen; }));
    ASSERT_FALSE(floodIndices.empty());
    EXPECT_GT(floodIndices.front(), 0);
    EXPECT_TRUE(std::is_sorted(floodIndices.begin(), floodIndices.end()));
    EXPECT_LE(floodIndices.size() + receiver.getDroppedDatagramCount(), static_cast<std::size_t>(flood));

    // A second flood is counted but not said again.
    const auto droppedBefore = receiver.getDroppedDatagramCount();
    sendFlood();
    ASSERT_TRUE(waitUntil([&] { return receiver.getDroppedDatagramCount() > droppedBefore; }));
    afterSeen = false;
    peer.send("/after", 1, "");
    ASSERT_TRUE(waitUntil([&] { return take(), afterSeen; }));
    console.deliverPending();
    const auto& said = console.messages;
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const auto& message) {
                                return message.text.find("came faster than they were taken in") !=
                                       std::string::npos;
                            }),
              1);
}
