#include "tests/foundation/live/support/RefreshBurst.h"
#include "foundation/live/Connection.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/live/osc/UDPSocket.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/LiveStateJson.h"
#include "tests/foundation/live/support/NetworkAdministration.h"
#include "tests/foundation/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::foundation {
namespace {

using testing::FakeLivePeer;
using testing::PeerOutMessage;
using testing::RefreshBurst;

// The receive buffer a stock Linux kernel allows (net.core.rmem_max).
constexpr int stockReceiveBufferCap = 212992;
// The Live side sends a refresh at about 54,000 messages a second.
constexpr std::chrono::nanoseconds liveSideInterval{1'000'000'000 / 54'000};

// Sends the datagrams as fast as the Live side sends a refresh.
void sendAtTheLiveSidesPace(const FakeLivePeer& peer, int port,
                            const std::vector<std::vector<char>>& datagrams) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < datagrams.size(); ++index) {
        const auto due = start + index * liveSideInterval;
        while (std::chrono::steady_clock::now() < due)
            std::this_thread::yield();
        peer.sendRaw(port, datagrams[index]);
    }
}

// Whether the system holds no datagram for the UDP port on any address (its receive queue,
// as /proc/net/udp shows it, is empty).
bool receiveQueueEmpty(int port) {
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        unsigned slot = 0, address = 0, localPort = 0, queued = 0;
        if (std::sscanf(line.c_str(), " %u: %x:%x %*x:%*x %*x %*x:%x", &slot, &address, &localPort,
                        &queued) == 4 &&
            static_cast<int>(localPort) == port && queued != 0)
            return false;
    }
    return true;
}

// Sends the datagrams `atOnce` at a time, each time waiting until the receive thread has read
// them all; false when it does not.
bool sendInSlices(const FakeLivePeer& peer, int port, const std::vector<std::vector<char>>& datagrams,
                  std::size_t atOnce) {
    for (std::size_t next = 0; next < datagrams.size();) {
        const auto end = next + std::min(atOnce, datagrams.size() - next);
        for (; next < end; ++next)
            peer.sendRaw(port, datagrams[next]);
        if (!testing::waitUntil([&] { return receiveQueueEmpty(port); }))
            return false;
    }
    return true;
}

// Starts the link with no more rights than an ordinary user has (the receive thread keeps
// the rights of the thread that starts it) and the receive buffer asked for, has it hear the
// peer's control surface and ask for a refresh.
void startRefreshingAsOrdinaryUser(FakeLivePeer& peer, testing::ConnectionHarness& link, int receiveBuffer,
                                   std::size_t receiveQueueBytes = live::OscReceiver::maxQueuedBytes) {
    auto config = testing::configFor(peer);
    config.receiveBufferRequest = receiveBuffer;
    config.receiveQueueBytes = receiveQueueBytes;
    {
        const testing::AsOrdinaryUser ordinaryUser;
        ASSERT_FALSE(testing::AsOrdinaryUser::held());
        link.start(config);
    }
    ASSERT_TRUE(link.hearControlSurface(peer, Connection::getVersion()));
    link.advance(Connection::refreshDelay * 2);
    link.tick();
    ASSERT_TRUE(link.connection->isRefreshing());
}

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

// What the refresh should have left in the mirror that it does not hold.
std::vector<std::string> missingFacts(const RefreshBurst& refresh, const live::LiveState& state) {
    const auto held = mirrorFacts(state);
    std::vector<std::string> missing;
    for (const auto& fact : refresh.expectedFacts())
        if (!held.contains(fact))
            missing.push_back(fact);
    return missing;
}

// A big set's refresh, sent as fast as the Live side sends it, to a receiver with no more
// than an ordinary user has: the receive socket's buffer as a stock kernel caps it, no
// real-time priority, no processor of its own. Whatever the system drops on the way, the link
// asks again and never takes part of the set for the whole: the mirror ends up holding all of
// it. How much a loaded machine drops is osc_refresh_loss_benchmark's to measure: here the
// answer the link would take as it came, after answers that all lost messages, comes in
// slices the socket holds, so that it is whole on any machine.
TEST(RefreshBurst, TheMirrorHoldsAWholeRefreshAtTheLiveSidesPace) {
    FakeLivePeer peer;
    testing::ConnectionHarness link;
    startRefreshingAsOrdinaryUser(peer, link, stockReceiveBufferCap);
    if (::testing::Test::HasFatalFailure())
        return;

    const RefreshBurst refresh(200);
    ASSERT_EQ(refresh.datagrams().size(), 1u + 200u * RefreshBurst::messagesPerTrack);
    const int port = link.connection->getReceivePort();
    const auto requests = [&] {
        peer.collect();
        return peer.receivedWithAddress("/quenlark/refresh").size();
    };
    // The control surface answers every request, as often as the link asks.
    for (std::size_t answered = 0;; ++answered) {
        if (answered < Connection::maxRequestsAfterLoss)
            sendAtTheLiveSidesPace(peer, port, refresh.datagrams());
        else
            ASSERT_TRUE(sendInSlices(peer, port, refresh.datagrams(), 100)); // a fifth of the buffer
        // The end of the refresh comes once the receive thread has read it, so that it is not
        // lost itself.
        ASSERT_TRUE(testing::waitUntil([&] { return receiveQueueEmpty(port); }));
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
        ASSERT_TRUE(link.tickUntil([&] {
            return link.sawDiagnostic("Refresh done. Waiting") || requests() > answered + 1;
        })) << "the end of the refresh was not taken in";
        if (link.sawDiagnostic("Refresh done. Waiting"))
            break;
    }
    link.tick();

    const auto missing = missingFacts(refresh, *link.connection->getLiveState());
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

// Where a refresh loses part of itself: in the system (sent without pause to a receive buffer
// of a few datagrams), or in the receive queue (room for one chunk while the frame is held
// up; sent in slices that the system's buffer holds, so that all of it reaches the queue),
// and what the warning advises.
struct LossCase {
    const char* name;
    int receiveBuffer;
    std::size_t receiveQueueBytes;
    std::size_t sentAtOnce;
    // The messages lost so far where this case loses them, counting on.
    std::uint64_t (*lostSoFar)(const Connection&);
    const char* advice;
};

class RefreshLossTest : public ::testing::TestWithParam<LossCase> {};

// The link asks again a few times, then takes the refresh as it came and says so.
TEST_P(RefreshLossTest, ARefreshThatKeepsLosingMessagesIsTakenAsItCameWithAWarning) {
    FakeLivePeer peer;
    testing::ConnectionHarness link;
    startRefreshingAsOrdinaryUser(peer, link, GetParam().receiveBuffer, GetParam().receiveQueueBytes);
    if (::testing::Test::HasFatalFailure())
        return;

    const RefreshBurst refresh(20);
    const int port = link.connection->getReceivePort();
    std::size_t answered = 0;
    const auto requests = [&] {
        peer.collect();
        return peer.receivedWithAddress("/quenlark/refresh").size();
    };
    while (!link.sawDiagnostic("Refresh done. Waiting") && answered <= Connection::maxRequestsAfterLoss) {
        // No frame comes until the receive thread has read the whole refresh and part of it
        // is lost: a frame taking the receive queue in meanwhile could leave room for all of
        // it. The end of the refresh comes after, so that it is not lost itself.
        const auto lostBefore = GetParam().lostSoFar(*link.connection);
        ASSERT_TRUE(sendInSlices(peer, port, refresh.datagrams(), GetParam().sentAtOnce));
        ASSERT_TRUE(testing::waitUntil([&] { return GetParam().lostSoFar(*link.connection) != lostBefore; }))
            << "nothing of the refresh was lost";
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
        ++answered;
        ASSERT_TRUE(link.tickUntil(
            [&] { return link.sawDiagnostic("Refresh done. Waiting") || requests() > answered; }));
    }
    EXPECT_EQ(answered, 1u + Connection::maxRequestsAfterLoss);
    EXPECT_TRUE(link.sawDiagnostic("Refresh done. Waiting"));
    link.console.deliverPending();
    const auto warning = "arrived incomplete " + std::to_string(answered) + " times in a row";
    EXPECT_TRUE(
        std::any_of(link.console.messages.begin(), link.console.messages.end(), [&](const auto& message) {
            return message.level == 1 && message.text.find(warning) != std::string::npos &&
                   message.text.find(GetParam().advice) != std::string::npos;
        }));
}

INSTANTIATE_TEST_SUITE_P(
    RefreshBurst, RefreshLossTest,
    ::testing::Values(
        LossCase{"InTheSystem", 1, live::OscReceiver::maxQueuedBytes, std::numeric_limits<std::size_t>::max(),
                 [](const Connection& link) -> std::uint64_t { return link.getSystemDropCount(); },
                 "sudo sysctl -w"},
        LossCase{"InTheReceiveQueue", live::UDPSocket::receiveBufferRequest, live::OscReceiver::chunkBytes,
                 100, [](const Connection& link) { return link.getReceiveQueueDropCount(); },
                 "held up too long"}),
    [](const ::testing::TestParamInfo<LossCase>& lossCase) { return std::string(lossCase.param.name); });

// Sends the refresh while the frames go on taking it in, then its end.
void answerWhileServed(const FakeLivePeer& peer, testing::ConnectionHarness& link,
                       const std::vector<std::vector<char>>& datagrams) {
    const int port = link.connection->getReceivePort();
    for (std::size_t index = 0; index < datagrams.size(); ++index) {
        peer.sendRaw(port, datagrams[index]);
        if (index % 100 == 0)
            link.tick();
    }
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
}

// The frame is held up while a refresh bigger than the receive queue comes: the queue keeps
// the newest and drops the oldest, the track list first. The link does not take what is left
// as the set: it asks again, keeps showing the mirror it had, and the next answer, taken in
// while the frames go on, makes the mirror whole.
TEST(RefreshBurst, ARefreshCutShortInTheReceiveQueueIsAskedForAgainAndTheMirrorStaysWhole) {
    FakeLivePeer peer;
    testing::ConnectionHarness link;
    auto config = testing::configFor(peer);
    config.receiveQueueBytes = 2 * live::OscReceiver::chunkBytes;
    link.start(config);
    ASSERT_TRUE(link.hearControlSurface(peer, Connection::getVersion()));
    link.advance(Connection::refreshDelay * 2);
    link.tick();
    ASSERT_TRUE(link.connection->isRefreshing());
    const int port = link.connection->getReceivePort();
    const auto requests = [&] {
        peer.collect();
        return peer.receivedWithAddress("/quenlark/refresh").size();
    };
    const auto diagnosticCount = [&](const std::string& text) {
        return std::count_if(link.diagnostics.begin(), link.diagnostics.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };

    const RefreshBurst refresh(50); // some 5,000 messages: several times what the queue holds
    // Answers every request while the frames take the answer in, until a refresh completes.
    const auto refreshWhileServed = [&] {
        for (bool done = false; !done;) {
            const auto asked = requests();
            answerWhileServed(peer, link, refresh.datagrams());
            ASSERT_TRUE(
                link.tickUntil([&] { return !link.connection->isRefreshing() || requests() > asked; }));
            done = !link.connection->isRefreshing();
        }
    };
    refreshWhileServed();
    ASSERT_TRUE(missingFacts(refresh, *link.connection->getLiveState()).empty());

    // Live asks for a refresh; the frame is held up while its answer comes.
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshneeded"));
    ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("Control surface says refresh is needed"); }));
    link.advance(Connection::refreshDelay * 2);
    const auto askedBefore = requests();
    const auto refreshesDone = diagnosticCount("Refresh done. Waiting");
    link.tick();
    ASSERT_EQ(requests(), askedBefore + 1);
    for (const auto& datagram : refresh.datagrams())
        peer.sendRaw(port, datagram);
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(testing::waitUntil([&] { return receiveQueueEmpty(port); }));

    ASSERT_TRUE(link.tickUntil([&] {
        return requests() > askedBefore + 1 || diagnosticCount("Refresh done. Waiting") > refreshesDone;
    }));
    EXPECT_EQ(requests(), askedBefore + 2);
    EXPECT_EQ(diagnosticCount("Refresh done. Waiting"), refreshesDone);
    EXPECT_TRUE(link.sawDiagnostic("messages of the refresh were lost"));
    EXPECT_TRUE(link.connection->isRefreshing());
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::Connecting);
    EXPECT_TRUE(missingFacts(refresh, *link.connection->getLiveState()).empty());

    refreshWhileServed();
    const auto missing = missingFacts(refresh, *link.connection->getLiveState());
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

} // namespace
} // namespace quenlark::foundation
