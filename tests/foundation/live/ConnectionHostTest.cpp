#include "foundation/diagnostics/Console.h"
#include "foundation/live/Connection.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/live/support/TableResolver.h"
#include "tests/foundation/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace quenlark::foundation {
namespace {

using testing::configFor;
using testing::ConnectionHarness;
using testing::FakeLivePeer;
using testing::PeerOutMessage;
using testing::TableResolver;

// The Live computer as the link finds it: by a dotted address or by a name, looked up in the
// test's own table, on a second loopback address (only 127.0.0.1 counts as this computer
// here, so that 127.0.0.2 and 127.0.0.3 play others).
class ConnectionHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto config = configFor(peer);
        config.localNetwork = "127.0.0.1";
        config.localNetworkPrefixLength = 32;
        config.resolveHost = names.function();
        link.start(config);
    }

    int port() const { return link.connection->getReceivePort(); }

    // The next frame, that many seconds after the last.
    void frameAfter(double seconds) {
        link.advance(seconds);
        link.tick();
    }

    // Sends the heartbeat from the stranger, then a marker from the local peer, and
    // waits for the marker: the heartbeat, sent first, has been dealt with by then.
    bool heartbeatFromStrangerIsHeard() {
        stranger.send(port(), PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
        EXPECT_TRUE(isHeard(peer));
        return link.connection->isControlSurfaceAlive();
    }

    // Whether a datagram from the peer reaches the link.
    bool isHeard(const FakeLivePeer& from) {
        const std::string marker = "marker " + std::to_string(++markers);
        from.send(port(), PeerOutMessage("/quenlark/controlsurface").s("log").s(marker));
        return link.tickUntil([&] { return link.sawDiagnostic(marker); });
    }

    // Frames until the answer to the lookup under way has been followed.
    bool lookupFollowed() {
        return link.tickUntil([&] { return !link.connection->isLookingUpHost(); });
    }

    // Whether the link has registered with the Live computer: it sends there.
    bool registersWith(FakeLivePeer& live) {
        frameAfter(1.1);
        return live.waitForAddress("/quenlark/register").has_value();
    }

    static std::size_t goodbyes(FakeLivePeer& live) {
        live.collect(); // loopback delivers a datagram before its send returns
        return live.receivedWithAddress("/quenlark/shutdown").size();
    }

    FakeLivePeer peer;
    FakeLivePeer stranger{peer.ports(), "127.0.0.2"};
    TableResolver names;
    ConnectionHarness link;
    int markers = 0;
};

TEST_F(ConnectionHostTest, DatagramsFromAnotherComputerAreDroppedAndCounted) {
    EXPECT_FALSE(heartbeatFromStrangerIsHeard());
    EXPECT_EQ(link.connection->getRejectedSenderCount(), 1u);
}

TEST_F(ConnectionHostTest, TheRemoteLiveHostIsHeard) {
    link.connection->setHost("127.0.0.2");
    EXPECT_FALSE(link.connection->isLookingUpHost()) << "a dotted address is taken at once";
    EXPECT_TRUE(heartbeatFromStrangerIsHeard());
    EXPECT_EQ(link.connection->getRejectedSenderCount(), 0u);
}

// The Live computer is named, and its name is looked up each time it is named again: the
// link follows the name to a new address, and is left alone while the address stays.
TEST_F(ConnectionHostTest, AHostNamedAgainIsFollowedToANewAddressOnly) {
    FakeLivePeer after(peer.ports(), "127.0.0.3");
    names.answer("live.studio", "127.0.0.2");
    link.connection->setHost("live.studio");
    ASSERT_TRUE(lookupFollowed());
    ASSERT_TRUE(link.hearControlSurface(stranger, "2.3.2"));

    link.connection->updateHost("live.studio");
    ASSERT_TRUE(lookupFollowed());
    EXPECT_TRUE(link.connection->isControlSurfaceAlive());
    EXPECT_EQ(goodbyes(stranger), 0u);

    names.answer("live.studio", "127.0.0.3");
    link.connection->updateHost("live.studio");
    ASSERT_TRUE(lookupFollowed());
    EXPECT_EQ(goodbyes(stranger), 1u);
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::NotConnected);
    EXPECT_FALSE(link.connection->isControlSurfaceAlive());
    ASSERT_TRUE(link.hearControlSurface(after, "2.3.2"));
    EXPECT_TRUE(registersWith(after));
    EXPECT_EQ(link.connection->getRejectedSenderCount(), 0u);
}

// How the Live computer's name reaches the link: set at start-up, or committed in the address
// field, again or in place of another name found before.
struct NamingCase {
    const char* description;
    const char* earlierName; // "" for none
    const char* name;
    bool committed;
};

void PrintTo(const NamingCase& naming, std::ostream* out) {
    *out << naming.description;
}

class ConnectionNamingTest : public ConnectionHostTest, public ::testing::WithParamInterface<NamingCase> {};

// A name slow to resolve (a ".local" name that no responder answers, a DNS server out of
// reach) holds up no frame: the lookup waits beside them, and the link follows its answer.
TEST_P(ConnectionNamingTest, FramesGoOnWhileTheNameIsLookedUp) {
    const NamingCase& naming = GetParam();
    FakeLivePeer found(peer.ports(), "127.0.0.3");
    if (*naming.earlierName != '\0') {
        names.answer(naming.earlierName, "127.0.0.2");
        link.connection->setHost(naming.earlierName);
        ASSERT_TRUE(lookupFollowed());
    }
    names.answer(naming.name, "127.0.0.3");
    names.hold(naming.name);

    if (naming.committed)
        link.connection->updateHost(naming.name);
    else
        link.connection->setHost(naming.name);
    ASSERT_TRUE(names.waitUntilHeld(naming.name)) << "the call returned while the lookup waits";
    for (int frame = 0; frame < 3; ++frame)
        frameAfter(0.5);
    EXPECT_TRUE(names.isHeld(naming.name)) << "the frames came while the lookup waited";
    EXPECT_TRUE(link.connection->isLookingUpHost());

    names.release(naming.name);
    ASSERT_TRUE(lookupFollowed());
    EXPECT_TRUE(registersWith(found));
}

INSTANTIATE_TEST_SUITE_P(Namings, ConnectionNamingTest,
                         ::testing::Values(NamingCase{"set at start-up", "", "live.studio", false},
                                           NamingCase{"committed again", "live.studio", "live.studio", true},
                                           NamingCase{"committed in place of another name", "live.stage",
                                                      "live.studio", true}));

// A lookup that fails on an unchanged commit (the DNS server out of reach for a moment) says
// so, and the link with Live goes on as it was.
TEST_F(ConnectionHostTest, ANameNotFoundAgainLeavesTheLinkAsItIs) {
    names.answer("live.studio", "127.0.0.2");
    link.connection->setHost("live.studio");
    ASSERT_TRUE(lookupFollowed());
    ASSERT_TRUE(link.connectTo(stranger));
    goodbyes(stranger);
    stranger.clearReceived();

    names.answer("live.studio", "");
    link.connection->updateHost("live.studio");
    ASSERT_TRUE(lookupFollowed());
    EXPECT_EQ(link.console.count(1, "Could not look up \"live.studio\": the link to Live stays at 127.0.0.2"),
              1);
    EXPECT_EQ(goodbyes(stranger), 0u);
    EXPECT_TRUE(isHeard(stranger));
    frameAfter(1.1);
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::Connected);
    EXPECT_TRUE(registersWith(stranger));
    EXPECT_EQ(link.connection->getRejectedSenderCount(), 0u);
}

// A name not found (the Live computer not up yet) is looked up again every ten seconds,
// quietly, and the link follows it once it is found.
TEST_F(ConnectionHostTest, ANameNotFoundIsLookedUpAgainUntilFound) {
    const std::string notFound = "Could not look up \"live.studio\": looking again every 10 seconds";
    link.connection->updateHost("live.studio");
    ASSERT_TRUE(lookupFollowed());
    EXPECT_EQ(link.console.count(1, notFound), 1);
    Console::forgetRecentMessages(); // so that the console would show the same line again

    frameAfter(9.9);
    EXPECT_FALSE(link.connection->isLookingUpHost()) << "not within ten seconds";
    frameAfter(0.2);
    EXPECT_TRUE(link.connection->isLookingUpHost());
    ASSERT_TRUE(lookupFollowed());

    names.answer("live.studio", "127.0.0.2");
    frameAfter(10.1);
    ASSERT_TRUE(lookupFollowed());
    EXPECT_TRUE(registersWith(stranger));
    EXPECT_EQ(link.console.count(1, notFound), 1) << "the retries fail quietly";
}

// The Live computer the link leaves for a name that has no address yet, the one it left named
// as an address or by a name of its own.
struct UnaddressedNameCase {
    const char* description;
    const char* earlierHost;
    bool lookupHangs; // the name slow to resolve, rather than not found
};

void PrintTo(const UnaddressedNameCase& naming, std::ostream* out) {
    *out << naming.description;
}

class ConnectionUnaddressedNameTest : public ConnectionHostTest,
                                      public ::testing::WithParamInterface<UnaddressedNameCase> {};

// The link has left the Live on this computer for a name it cannot send to yet; that Live
// goes on beating. Nothing says which version answers at the name: the link is not connected,
// and the control surface is not taken for one that does not match.
TEST_P(ConnectionUnaddressedNameTest, TheLinkIsNotConnectedWhileTheNameHasNoAddress) {
    const UnaddressedNameCase& naming = GetParam();
    names.answer("live.stage", "127.0.0.1");
    link.connection->setHost(naming.earlierHost);
    ASSERT_TRUE(lookupFollowed());
    ASSERT_TRUE(link.connectTo(peer));
    if (naming.lookupHangs)
        names.hold("live.studio");

    link.connection->updateHost("live.studio");
    if (naming.lookupHangs)
        ASSERT_TRUE(names.waitUntilHeld("live.studio"));
    else
        ASSERT_TRUE(lookupFollowed());
    for (int second = 0; second < 12; ++second) { // past the next lookup of a name not found
        peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
        ASSERT_TRUE(isHeard(peer));
        frameAfter(1.01);
        EXPECT_EQ(Connection::statusToString(link.connection->getStatus()), "Not Connected")
            << "after " << second << " s";
    }
    EXPECT_EQ(link.console.count(1, "Connecting Control Surface does not match this application's version"),
              0);
    names.release("live.studio");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConnectionUnaddressedNameTest,
    ::testing::Values(
        UnaddressedNameCase{"not found, after this computer's address", "127.0.0.1", false},
        UnaddressedNameCase{"not found, after a name found on this computer", "live.stage", false},
        UnaddressedNameCase{"slow to resolve, after this computer's address", "127.0.0.1", true}));

// The address field committed with one name, then with another before the first is found:
// the link follows the latest, and the earlier lookup's answer is dropped when it comes.
TEST_F(ConnectionHostTest, AnotherNameCommittedSupersedesTheLookupUnderWay) {
    FakeLivePeer stage(peer.ports(), "127.0.0.3");
    names.answer("live.studio", "127.0.0.2");
    names.answer("live.stage", "127.0.0.3");
    names.hold("live.studio");
    link.connection->updateHost("live.studio");
    ASSERT_TRUE(names.waitUntilHeld("live.studio"));

    link.connection->updateHost("live.stage");
    ASSERT_TRUE(lookupFollowed());
    names.release("live.studio");
    ASSERT_TRUE(testing::waitUntil([&] { return !names.isHeld("live.studio"); }));
    EXPECT_TRUE(isHeard(stage));
    EXPECT_TRUE(registersWith(stage));
    EXPECT_EQ(link.connection->getHost(), "live.stage");
    EXPECT_EQ(goodbyes(stage), 0u);
    EXPECT_FALSE(heartbeatFromStrangerIsHeard()) << "never pointed at the first name's address";
}

// Quitting while a lookup hangs: the connection goes at once, and the lookup, let go of,
// ends on its own later without touching it.
TEST_F(ConnectionHostTest, GoingAwayWaitsForNoLookup) {
    names.answer("live.studio", "127.0.0.2");
    names.hold("live.studio");
    link.connection->setHost("live.studio");
    ASSERT_TRUE(names.waitUntilHeld("live.studio"));

    link.connection.reset();
    EXPECT_TRUE(names.isHeld("live.studio")) << "gone while the lookup still waits";

    const auto resolverInUse = names.lifetime();
    names.release("live.studio");
    names = TableResolver();
    EXPECT_TRUE(testing::waitUntil([&] { return resolverInUse.expired(); })) << "the lookup ended";
}

} // namespace
} // namespace quenlark::foundation
