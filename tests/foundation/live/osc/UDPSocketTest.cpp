/*
 * Exercises the UDP socket wrapper on loopback. It covers reading when unbound or empty, waiting
 * with a timeout, and refusing a port already taken. It also covers caching address lookups per
 * host and port, including failed lookups for a set time, and batch reads that keep each
 * datagram's sender. It ends with how far the receive buffer request may go past the system cap
 * with and without network administration rights. BoundSocket gives each test a receiver on a free
 * port, and ScopedTimeSource lets one test move the clock by hand.
 */
#include "foundation/live/osc/UDPSocket.h"
#include "foundation/util/TimeSource.h"

#include "tests/foundation/live/support/FreePort.h"
#include "tests/foundation/live/support/NetworkAdministration.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <string>
#include <vector>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;
namespace support = quenlark::foundation::testing;

namespace {

// A socket bound to a free loopback port, whose number it reports.
struct BoundSocket {
    UDPSocket socket{false, false};
    // Members are initialised in declaration order, so the socket exists before this binds it
    // through the callback.
    int port = bindFreePort([this](int candidate) { return socket.bindToPort(candidate); });
};

int millisecondsSince(std::chrono::steady_clock::time_point start) {
    using namespace std::chrono;
    // Truncates to whole milliseconds, so a 99.9 ms wait reads as 99.
    return static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

} // namespace

TEST(UDPSocket, ReadsNothingWhenUnboundOrAskedForNoBytes) {
    UDPSocket unbound(false, false);
    char buffer[16];
    // An unbound socket reports -1 rather than 0.
    EXPECT_EQ(unbound.read(buffer, sizeof(buffer)), -1);

    BoundSocket bound;
    EXPECT_EQ(bound.socket.read(buffer, 0), 0);
    // A bound socket with nothing pending returns 0 instead of blocking.
    EXPECT_EQ(bound.socket.read(buffer, sizeof(buffer)), 0) << "nothing pending reads as 0";
}

TEST(UDPSocket, WaitTimesOutOrReportsAPendingDatagram) {
    BoundSocket receiver;
    auto start = std::chrono::steady_clock::now();
    // A return of 0 means the timeout ran out; the 90 ms floor leaves room for timer slack on a
    // 100 ms wait.
    EXPECT_EQ(receiver.socket.waitUntilReady(true, 100), 0);
    EXPECT_GE(millisecondsSince(start), 90);

    UDPSocket sender(false, false);
    ASSERT_EQ(sender.write("127.0.0.1", receiver.port, "ping", 4), 4);
    // A return of 1 means a datagram is ready to read.
    EXPECT_EQ(receiver.socket.waitUntilReady(true, 5000), 1);

    char buffer[16];
    std::string senderIP;
    int senderPort = 0;
    EXPECT_EQ(receiver.socket.read(buffer, sizeof(buffer), senderIP, senderPort), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(senderIP, "127.0.0.1");
    // The sender was never bound explicitly, so this is the port the system chose for it.
    EXPECT_GT(senderPort, 0);
}

TEST(UDPSocket, BindingATakenPortFails) {
    BoundSocket first;
    UDPSocket second(false, false);
    EXPECT_FALSE(second.bindToPort(first.port));
    // A failed bind must leave the socket unbound, not half set up.
    EXPECT_FALSE(second.isBound());
}

TEST(UDPSocket, ReusesItsLookupPerHostAndPort) {
    BoundSocket receiver;
    UDPSocket sender(false, false);
    EXPECT_EQ(sender.write("127.0.0.1", receiver.port, "a", 1), 1);
    EXPECT_EQ(sender.write("127.0.0.1", receiver.port, "b", 1), 1);
    // Two writes to the same host and port cost one lookup.
    EXPECT_EQ(sender.getLookupCount(), 1);
    // Only the port differs, yet it counts as a new key; the write's result does not matter here.
    sender.write("127.0.0.1", receiver.port + 1, "c", 1);
    EXPECT_EQ(sender.getLookupCount(), 2);
}

TEST(UDPSocket, AnUnresolvableHostFailsAndIsNotLookedUpAgainAtOnce) {
    UDPSocket sender(false, false);
    // Names under .invalid never resolve, so the write fails with -1.
    EXPECT_EQ(sender.write("no-such-host.invalid", 9, "a", 1), -1);
    EXPECT_EQ(sender.write("no-such-host.invalid", 9, "a", 1), -1);
    // The second failing write reuses the cached failure instead of looking the name up again.
    EXPECT_EQ(sender.getLookupCount(), 1);
    EXPECT_EQ(sender.write("127.0.0.1", 9, "a", 1), 1) << "another host is looked up at once";
    EXPECT_EQ(sender.getLookupCount(), 2);
}

TEST(UDPSocket, LooksAFailedHostUpAgainAfterTheNegativeCacheTime) {
    double now = 1000.0;
    // Time reads come from this lambda while the scope lasts, so the test moves the clock by
    // changing now.
    ScopedTimeSource clock([&] { return now; });
    UDPSocket sender(false, false);
    sender.write("no-such-host.invalid", 9, "a", 1);
    // Still half a second short of the negative cache time, so the failure stays cached.
    now += UDPSocket::negativeCacheSeconds - 0.5;
    sender.write("no-such-host.invalid", 9, "a", 1);
    EXPECT_EQ(sender.getLookupCount(), 1);
    // Now half a second past it, so the next write looks the name up again.
    now += 1.0;
    sender.write("no-such-host.invalid", 9, "a", 1);
    EXPECT_EQ(sender.getLookupCount(), 2);
}

TEST(UDPSocket, SendsToLocalhostByName) {
    BoundSocket receiver;
    UDPSocket sender(false, false);
    EXPECT_EQ(sender.write("localhost", receiver.port, "abcd", 4), 4);
    EXPECT_EQ(receiver.socket.waitUntilReady(true, 5000), 1);
}

TEST(UDPSocket, ReadsTheWaitingDatagramsInBatchesWithTheirSenders) {
    BoundSocket receiver;
    UDPSocket sender(false, false);
    const std::string texts[] = {"a", "bb", "ccc", "dddd", "eeeee"};
    for (const auto& text : texts)
        ASSERT_EQ(sender.write("127.0.0.1", receiver.port, text.data(), static_cast<int>(text.size())),
                  static_cast<int>(text.size()));
    ASSERT_EQ(receiver.socket.waitUntilReady(true, 5000), 1);

    // A batch holds up to 3 datagrams, so the five sent are read as 3, then 2, then 0 once the
    // queue is empty.
    DatagramBatch batch(3);
    std::vector<std::string> received;
    for (int expected : {3, 2, 0}) {
        ASSERT_EQ(receiver.socket.readBatch(batch), expected);
        for (int index = 0; index < batch.size(); ++index) {
            received.emplace_back(batch.data(index), batch.length(index));
            // The sender address comes back in network byte order, hence htonl on the loopback
            // constant.
            EXPECT_EQ(batch.senderAddress(index), htonl(INADDR_LOOPBACK));
        }
    }
    // Datagrams arrive in the order sent, even across batch boundaries.
    EXPECT_EQ(received, std::vector<std::string>(std::begin(texts), std::end(texts)));

    UDPSocket unbound(false, false);
    EXPECT_EQ(unbound.readBatch(batch), -1);
}

// Past the system's cap only where the process may administer the network.
TEST(UDPSocket, AsksForItsReceiveBufferPastTheSystemCapWhereAllowed) {
    const int cap = support::systemReceiveBufferCap();
    const int request = cap + 65536;
    // The part above the cap is tested only when the process still holds the right to administer
    // the network.
    if (support::WithoutNetworkAdministration::held()) {
        UDPSocket socket(false, false);
        socket.requestReceiveBuffer(request);
        EXPECT_EQ(socket.getReceiveBufferSize(), request);
    }
    support::WithoutNetworkAdministration ordinaryUser;
    UDPSocket socket(false, false);
    socket.requestReceiveBuffer(request);
    // Without the right, a request past the cap is granted only up to the cap.
    EXPECT_EQ(socket.getReceiveBufferSize(), cap);
    socket.requestReceiveBuffer(cap / 2);
    // A request below the cap is granted as asked.
    EXPECT_EQ(socket.getReceiveBufferSize(), cap / 2);
}
