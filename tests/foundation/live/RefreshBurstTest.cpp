#include "tests/foundation/live/support/RefreshBurst.h"
#include "foundation/live/Connection.h"
#include "foundation/live/model/LiveState.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/LiveStateJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// A big set's refresh, sent by the Live side as fast as it can, while the system lets the
// receive socket buffer no more than a stock kernel does: the receive thread must keep up.
TEST(RefreshBurst, TheMirrorHoldsAWholeRefreshSentAsFastAsPossible) {
    FakeLivePeer peer;
    testing::ConnectionHarness link;
    auto config = testing::configFor(peer);
    config.receiveBufferRequest = stockReceiveBufferCap;
    link.start(config);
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
