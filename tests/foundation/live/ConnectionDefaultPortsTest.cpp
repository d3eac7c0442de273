// The connection on the program's own ports. These tests run alone (they bind fixed ports).

#include "foundation/live/Connection.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/FakeLivePeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quenlark::foundation {
namespace {

using testing::ConnectionHarness;
using testing::FakeLivePeer;
using testing::PeerMessage;
using testing::PeerOutMessage;

// Takes the port on every address, so the connection cannot bind it. The caller closes the
// returned handle.
int bindUdp(int port) {
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    EXPECT_EQ(::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << "port " << port;
    return handle;
}

TEST(ConnectionDefaultPorts, TheFirstFreePortFrom30001IsTaken) {
    // With 30001 to 30003 held, the connection moves past each busy port and takes 30004.
    const int taken[] = {bindUdp(30001), bindUdp(30002), bindUdp(30003)};
    ConnectionHarness link;
    link.start(ConnectionConfig{});
    EXPECT_EQ(link.connection->getReceivePort(), 30004);
    EXPECT_TRUE(link.sawDiagnostic("Listening on UDP port 30004\n"));
    EXPECT_TRUE(link.sawDiagnostic("Sending to Live at 127.0.0.1\n"));
    // Releases the ports so later tests can bind them.
    for (int handle : taken)
        ::close(handle);
}

TEST(ConnectionDefaultPorts, TheHandshakeRunsOnTheLivePorts) {
    // The fake peer listens on the three given ports, which the default config sends to.
    FakeLivePeer peer({34000, 35000, 35001});
    ConnectionHarness link;
    link.start(ConnectionConfig{});
    link.tick();
    const auto registration = peer.waitForAddress("/quenlark/register");
    ASSERT_TRUE(registration);
    // The registration carries the connection's receive port as its first int, so the peer knows
    // where to reply.
    EXPECT_EQ(registration->intAt(0), link.connection->getReceivePort());

    ASSERT_TRUE(link.hearControlSurface(peer, "2.3.2"));
    link.advance(0.2);
    link.tick();
    ASSERT_TRUE(peer.waitForAddress("/quenlark/refresh"));
    // The peer answers "refreshdone" at the receive port, and frames run until the connection
    // stops refreshing.
    peer.send(link.connection->getReceivePort(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil([&] { return !link.connection->isRefreshing(); }));
    // One frame 1.1 s later brings the status to Connected.
    link.advance(1.1);
    link.tick();
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::Connected);

    link.connection->sendToDevice(3, "used", 1);
    ASSERT_TRUE(peer.waitFor([&](const PeerMessage&) {
        const auto replies = peer.receivedWithAddress("/quenlark/response");
        return replies.size() >= 2;
    }));
    const auto replies = peer.receivedWithAddress("/quenlark/response");
    // Among the peer's ports, only one reply on 35000 and one on 35001 add up to this sum, so the
    // responses used both ports.
    EXPECT_EQ(replies[0].receivedOnPort + replies[1].receivedOnPort, 35000 + 35001);
}

} // namespace
} // namespace quenlark::foundation
