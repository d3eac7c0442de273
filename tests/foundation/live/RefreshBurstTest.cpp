#include "tests/foundation/live/support/RefreshBurst.h"
#include "foundation/live/Connection.h"
#include "foundation/live/model/LiveState.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/LiveStateJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <set>

namespace quenlark::foundation {
namespace {

using testing::FakeLivePeer;
using testing::PeerOutMessage;
using testing::RefreshBurst;

// The receive buffer a stock Linux kernel allows (net.core.rmem_max).
constexpr int stockReceiveBufferCap = 212992;

// What the mirror holds, in the form RefreshBurst::expectedFacts lists it.
std::set<std::string> mirrorFacts(const live::LiveState& state) {
    const auto mirror = testing::liveStateToJson(state);
    std::set<std::string> facts;
    for (const auto& track : mirror["tracks"])
        facts.insert("track " + track["name"].get<std::string>());
    for (const auto& clip : mirror["clips"])
        facts.insert("clip " + std::to_string(clip["id"].get<int>()) + " " + clip["name"].get<std::string>() +
                     " " + clip["file"].get<std::string>());
    for (const auto& device : mirror["devices"])
        for (const auto& [name, values] : device["params"].items())
            facts.insert("param " + std::to_string(device["id"].get<int>()) + " " + name);
    return facts;
}

// Keeps the sending test thread off the processor the receive thread runs on, as the Live
// side runs in a process of its own: a thread started while the guard stands (the
// receiver's) gets the last allowed processor to itself, and the test thread then leaves
// it. With a single processor allowed, nothing is pinned.
class SeparateReceiverProcessor {
  public:
    SeparateReceiverProcessor() {
        pthread_getaffinity_np(pthread_self(), sizeof(allowed), &allowed);
        receiverCpu = lastCpu(allowed);
        if (CPU_COUNT(&allowed) < 2 || receiverCpu < 0)
            return;
        cpu_set_t receiverOnly;
        CPU_ZERO(&receiverOnly);
        CPU_SET(receiverCpu, &receiverOnly);
        pinned = pthread_setaffinity_np(pthread_self(), sizeof(receiverOnly), &receiverOnly) == 0;
    }

    // Called once the receive thread has started: the test thread moves to the others.
    void leaveReceiverProcessor() {
        if (!pinned)
            return;
        cpu_set_t others = allowed;
        CPU_CLR(receiverCpu, &others);
        pthread_setaffinity_np(pthread_self(), sizeof(others), &others);
    }

    ~SeparateReceiverProcessor() {
        if (pinned)
            pthread_setaffinity_np(pthread_self(), sizeof(allowed), &allowed);
    }

    SeparateReceiverProcessor(const SeparateReceiverProcessor&) = delete;
    SeparateReceiverProcessor& operator=(const SeparateReceiverProcessor&) = delete;

  private:
    static int lastCpu(const cpu_set_t& set) {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &set))
                return cpu;
        return -1;
    }

    cpu_set_t allowed{};
    int receiverCpu = -1;
    bool pinned = false;
};

// A big set's refresh, sent by the Live side as fast as it can, while the system lets the
// receive socket buffer no more than a stock kernel does: the receive thread must keep up.
TEST(RefreshBurst, TheMirrorHoldsAWholeRefreshSentAsFastAsPossible) {
    FakeLivePeer peer;
    testing::ConnectionHarness link;
    auto config = testing::configFor(peer);
    config.receiveBufferRequest = stockReceiveBufferCap;
    SeparateReceiverProcessor processors;
    link.start(config);
    processors.leaveReceiverProcessor();
    ASSERT_TRUE(link.hearControlSurface(peer, Connection::getVersion()));
    link.advance(Connection::refreshDelay * 2);
    link.tick();
    ASSERT_TRUE(link.connection->isRefreshing());

    const RefreshBurst refresh(200);
    ASSERT_EQ(refresh.datagrams().size(), 1u + 200u * RefreshBurst::messagesPerTrack);
    const int port = link.connection->getReceivePort();
    for (const auto& datagram : refresh.datagrams())
        peer.sendRaw(port, datagram);
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("Refresh done."); }))
        << "the end of the refresh was lost";
    link.tick();

    const auto held = mirrorFacts(*link.connection->getLiveState());
    std::vector<std::string> missing;
    for (const auto& fact : refresh.expectedFacts())
        if (!held.contains(fact))
            missing.push_back(fact);
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

} // namespace
} // namespace quenlark::foundation
