/*
 * Exercises Connection end to end by running it through ConnectionHarness against a FakeLivePeer
 * that exchanges OSC-style messages with it over UDP, with simulated time moved by link.advance
 * and processed by link.tick. The fixture starts a listening connection in SetUp, and the helpers
 * build on each other: requestRefreshFrom drives the handshake into refreshing, connect finishes
 * it to Connected, and sendAndApply waits until one message has been applied. The tests cover
 * registration, the version gate, refresh retries and stale answers, the deferred mirror swap,
 * shutdown, message errors, device replies, host changes, LiveEngineBase lifetime, receive-port
 * search and status text.
 */
#include "foundation/live/Connection.h"
#include "foundation/live/LiveEngineBase.h"
#include "foundation/live/model/LiveState.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/live/support/SpyPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <functional>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace quenlark::foundation {
namespace {

using testing::configFor;
using testing::ConnectionHarness;
using testing::FakeLivePeer;
using testing::PeerMessage;
using testing::PeerOutMessage;

class ConnectionTest : public ::testing::Test {
  protected:
    // Every fixture test therefore begins with a connection that is already listening and pointed
    // at the peer's ports, but with no handshake done.
    void SetUp() override { link.start(configFor(peer)); }

    // The connection's receive port is where the peer sends. It is -1 when no free port was found,
    // as the port test shows.
    int port() const { return link.connection->getReceivePort(); }

    // Hears the control surface and waits the refresh delay: the refresh goes out.
    void requestRefreshFrom(const std::string& version) {
        ASSERT_TRUE(link.hearControlSurface(peer, version));
        // The refresh request needs more than 0.1 s after the control surface is heard, as the
        // handshake test pins down, so 0.2 s is safely past it.
        link.advance(0.2);
        link.tick();
    }

    // The whole handshake up to the connected state.
    void connect() {
        requestRefreshFrom("2.3.2");
        ASSERT_TRUE(link.connection->isRefreshing());
        // Tracks 3 and 4 give the new mirror two tracks, as the handshake test checks.
        peer.send(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3).i(4));
        peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
        // Seeing "Refresh done." only means the answer arrived. The swap itself happens on the
        // following tick.
        ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("Refresh done."); }));
        link.tick();
        // Waiting past a second lets the status move from Connecting to Connected, as in the
        // handshake test.
        link.advance(1.1);
        link.tick();
        ASSERT_EQ(link.connection->getStatus(), ConnectionStatus::Connected);
    }

    // Sends the message and waits until the connection has applied it.
    void sendAndApply(const PeerOutMessage& part) {
        peer.send(port(), part);
        // The counter keeps each marker unique, so a marker left over from an earlier call cannot
        // satisfy this wait.
        const std::string marker = "applied " + std::to_string(++markers);
        // The log message follows the real one, so seeing its marker means the earlier message was
        // handled too. This relies on the connection handling the peer's messages in the order
        // they were sent.
        peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("log").s(marker));
        ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic(marker); }));
    }

    long refreshRequests() const {
        // Each refresh request logs this exact line, trailing newline included, so the count
        // equals the number of requests sent.
        return std::count(link.diagnostics.begin(), link.diagnostics.end(),
                          "Requesting refresh from control surface\n");
    }

    // Has the listener note which mirror is current while it is called.
    void observeMirror() {
        // The listener runs this callback while it is being notified and stores the result with
        // the call. That lets a test tell whether a reset was announced before or after the mirror
        // changed.
        link.listener.observe = [this] { return mirrorName(link.connection->getLiveState().get()); };
    }
    // The state's address serves as its identity: two names match only when they come from the
    // same LiveState object.
    static std::string mirrorName(const live::LiveState* state) {
        std::ostringstream name;
        name << state;
        return name.str();
    }

    // Declared before link, so the peer outlives the connection, which members tear down in
    // reverse order.
    FakeLivePeer peer;
    ConnectionHarness link;
    // Running count of the markers used by sendAndApply.
    int markers = 0;
};

TEST_F(ConnectionTest, WithoutPeerTheControlSurfaceIsLostAndRegistrationGoesOutOnceASecond) {
    link.tick();
    // With no peer answering, the very first tick already reports the control surface as lost.
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::ControlSurfaceLost);
    link.advance(0.5);
    link.tick();
    link.advance(0.6);
    link.tick();
    link.advance(0.5);
    link.tick();

    // The ticks fall at 0, 1.1 and 1.6 s. A once-a-second registration goes out at 0 and 1.1 s,
    // but not at 1.6 s, which is only 0.5 s after the last one, so exactly two are expected.
    ASSERT_TRUE(peer.waitFor(
        [&](const PeerMessage&) { return peer.receivedWithAddress("/quenlark/register").size() >= 2; }));
    const auto registrations = peer.receivedWithAddress("/quenlark/register");
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[0].typeTags, "i");
    // The registration carries only the connection's receive port, so the peer knows where to
    // reply.
    EXPECT_EQ(registrations[0].intAt(0), port());
    EXPECT_EQ(registrations[0].receivedOnPort, peer.ports().controlSurface);
    // Although several ticks ran, the listener saw just one status change.
    EXPECT_EQ(link.statuses, std::vector<ConnectionStatus>{ConnectionStatus::ControlSurfaceLost});
}

TEST_F(ConnectionTest, HandshakeRefreshesSwapsOnTheNextTickAndAnnouncesOnce) {
    ASSERT_TRUE(link.hearControlSurface(peer, "2.3.2"));
    // At 0.09 s the delay has not passed. At 0.11 s it has, so the threshold lies strictly above
    // 0.1 s.
    link.advance(0.09);
    link.tick();
    EXPECT_FALSE(link.connection->isRefreshing()) << "not before more than 0.1 s";
    link.advance(0.02);
    link.tick();
    ASSERT_TRUE(link.connection->isRefreshing());
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::Connecting);
    const auto refresh = peer.waitForAddress("/quenlark/refresh");
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->typeTags, "i");
    // The first refresh request carries the integer 1.
    EXPECT_EQ(refresh->intAt(0), 1);

    const auto before = link.connection->getLiveState();
    observeMirror();
    peer.send(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3).i(4));
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil(
        [&] { return link.sawDiagnostic("Refresh done. Waiting until next frame to finalize.\n"); }));
    EXPECT_EQ(link.connection->getLiveState(), before) << "the swap waits for the next tick";
    EXPECT_EQ(link.listener.count("reset"), 0);

    link.tick();
    ASSERT_EQ(link.listener.count("reset"), 1);
    // The observed name is the old mirror, so listeners are reset while the old state is still
    // current and only then see the new one.
    EXPECT_EQ(link.listener.calls.back().observed, mirrorName(before.get())) << "told before the switch";
    EXPECT_NE(link.connection->getLiveState(), before);
    EXPECT_EQ(link.connection->getLiveState()->getTrackList().size(), 2u);
    EXPECT_TRUE(link.sawDiagnostic("Refresh complete. Switching to livestate "));

    link.advance(1.1);
    link.tick();
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::Connected);
    link.advance(1.1);
    link.tick();
    // After two more status periods the "connected" line has still appeared only once at console
    // level 0.
    EXPECT_EQ(link.console.count(0, "Now connected to Live on this computer"), 1);
}

// One row of the version table: the version the control surface reports, the status expected a
// second later, and whether a refresh starts.
struct VersionCase {
    std::string version;
    ConnectionStatus status;
    bool refreshes;
};

// Names the case by its version in the test list.
void PrintTo(const VersionCase& versionCase, std::ostream* out) {
    *out << "version \"" << versionCase.version << "\"";
}

// Reuses the fixture's helpers, so each version runs the same handshake path.
class ConnectionVersionTest : public ConnectionTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ConnectionVersionTest, TheControlSurfaceVersionDecidesRefreshAndStatus) {
    const VersionCase& expected = GetParam();
    requestRefreshFrom(expected.version);
    EXPECT_EQ(link.connection->isRefreshing(), expected.refreshes);
    link.advance(1.1);
    link.tick();
    EXPECT_EQ(link.connection->getStatus(), expected.status);
    const int warnings =
        link.console.count(1, "Connecting Control Surface does not match this application's version");
    // The level-1 mismatch warning appears exactly when the status is ControlSurfaceMismatch, and
    // no other status prints it.
    EXPECT_EQ(warnings > 0, expected.status == ConnectionStatus::ControlSurfaceMismatch);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ConnectionVersionTest,
    ::testing::Values(VersionCase{"2.4.0", ConnectionStatus::Connecting, true},
                      VersionCase{"2.4", ConnectionStatus::Connecting, true},
                      VersionCase{"2.3.2", ConnectionStatus::Connecting, true},
                      VersionCase{"2.3", ConnectionStatus::ControlSurfaceMismatch, false},
                      VersionCase{"2.3.1", ConnectionStatus::ControlSurfaceMismatch, false},
                      VersionCase{"3.0.0", ConnectionStatus::ControlSurfaceMismatch, false},
                      VersionCase{"", ConnectionStatus::ControlSurfaceMismatch, false},
                      VersionCase{"0.0.0", ConnectionStatus::ControlSurfaceLost, false}));

// A song message that carries a Live-side time, with the values after its name.
struct SongTimeCase {
    // The song property name placed after the two leading floats of the message.
    std::string field;
    // Appends the property's values. In every case the last one is a Live-side time of 12.0.
    std::function<void(PeerOutMessage&)> addValues;
};

void PrintTo(const SongTimeCase& songTimeCase, std::ostream* out) {
    *out << songTimeCase.field;
}

// Each case is one song property that carries a Live-side time.
class ConnectionSongTimeTest : public ConnectionTest, public ::testing::WithParamInterface<SongTimeCase> {};

// The heartbeat heard before the refresh (Live's clock at 12 s when the application's read
// 1000 s) still sets the Live-side clock after the switch to the new mirror: a song time that
// comes before the next heartbeat puts beat 0 at the application's 1000 s.
TEST_P(ConnectionSongTimeTest, ARefreshKeepsTheLiveSideClockOfTheHeartbeatsBeforeIt) {
    connect();
    PeerOutMessage message("/quenlark/song");
    message.f(0).f(0).s(GetParam().field);
    GetParam().addValues(message);
    sendAndApply(message);
    const auto& transport = link.connection->getLiveState()->getTransport();
    // The offset is 1000 − 12 = 988. The song time 12 then maps to 12 + 988 = 1000, which becomes
    // the transport's start time.
    EXPECT_DOUBLE_EQ(transport.getClockOffset(), 988.0);
    EXPECT_DOUBLE_EQ(transport.getStartTime(), 1000.0);
}

INSTANTIATE_TEST_SUITE_P(
    SongTimes, ConnectionSongTimeTest,
    ::testing::Values(SongTimeCase{"is_playing", [](PeerOutMessage& m) { m.i(1).f(12.0f); }},
                      SongTimeCase{"tempo", [](PeerOutMessage& m) { m.f(120.0f).f(12.0f); }},
                      SongTimeCase{"time0", [](PeerOutMessage& m) { m.f(12.0f); }},
                      SongTimeCase{"loop", [](PeerOutMessage& m) { m.i(1).f(12.0f); }},
                      SongTimeCase{"transportjumpedforward", [](PeerOutMessage& m) { m.f(12.0f); }}));

TEST_F(ConnectionTest, AnIntegerVersionReadsAsAnOldOne) {
    // An integer version is read as a patch number under 1.0, so 5 becomes "1.0.5", which is below
    // the compatible range.
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("version").i(5));
    // Only the time heartbeat makes the control surface count as alive, so it follows the version.
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
    ASSERT_TRUE(link.tickUntil([&] { return link.connection->isControlSurfaceAlive(); }));
    EXPECT_EQ(link.connection->getControlSurfaceVersion(), "1.0.5");
    EXPECT_FALSE(link.connection->isControlSurfaceVersionCompatible());
}

TEST_F(ConnectionTest, AVersionThatComesLateStillGetsItsRefresh) {
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
    ASSERT_TRUE(link.tickUntil([&] { return link.connection->isControlSurfaceAlive(); }));
    // With a heartbeat but no version, 1.2 s passes and no refresh starts: the version is what
    // triggers it.
    link.advance(0.2);
    link.tick();
    link.advance(1.0);
    link.tick();
    EXPECT_FALSE(link.connection->isRefreshing());

    // Once the version arrives, the refresh follows without any further heartbeat.
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("version").s("2.3.2"));
    ASSERT_TRUE(link.tickUntil([&] { return link.connection->isRefreshing(); }));
}

TEST_F(ConnectionTest, ARefreshWithoutAnswerIsRequestedAgainAfterTenSeconds) {
    const auto requests = [&] { return refreshRequests(); };
    requestRefreshFrom("2.3.2");
    ASSERT_EQ(requests(), 1);
    ASSERT_TRUE(peer.waitForAddress("/quenlark/refresh"));
    peer.clearReceived();
    // At 9.9 s after the request there is still no retry. At 10.1 s one goes out, so the retry
    // comes just after ten seconds.
    link.advance(9.9);
    link.tick();
    EXPECT_EQ(requests(), 1) << "not within ten seconds";
    link.advance(0.2);
    link.tick();
    EXPECT_EQ(requests(), 2);
    EXPECT_TRUE(link.connection->isRefreshing());
    EXPECT_TRUE(peer.waitForAddress("/quenlark/refresh"));

    // The first request was lost: the one answer there is completes the refresh.
    peer.send(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3));
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil([&] { return !link.connection->isRefreshing(); }));
    EXPECT_EQ(link.connection->getLiveState()->getTrackList().size(), 1u);
}

TEST_F(ConnectionTest, ARefreshThatIsStillComingIsNotRequestedAgain) {
    requestRefreshFrom("2.3.2");
    link.advance(6.0);
    // Six seconds after the request, part of the answer arrives, which restarts the ten-second
    // wait.
    sendAndApply(PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3));
    link.advance(6.0);
    sendAndApply(PeerOutMessage("/quenlark/controlsurface").s("time").f(30.0f));
    link.tick();
    // Twelve seconds from the request but only six from the last part, so no retry is sent.
    EXPECT_EQ(refreshRequests(), 1) << "twelve seconds since the request, six since the set last came";
    link.advance(4.1);
    link.tick();
    // 10.1 s after the last song part a retry goes out, because the heartbeat did not restart the
    // wait.
    EXPECT_EQ(refreshRequests(), 2) << "the heartbeat does not count as part of the set";
}

TEST_F(ConnectionTest, TheRefreshDoneOfARequestAskedAgainDoesNotSwitch) {
    requestRefreshFrom("2.3.2");
    sendAndApply(PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3).i(4));
    // Only one part arrived, and 10.1 s of silence follows, so a second request is sent.
    link.advance(10.1);
    link.tick();
    ASSERT_EQ(refreshRequests(), 2);

    // The first answer finishes late; its first part went into the buffer asked again for.
    sendAndApply(PeerOutMessage("/quenlark/track").f(0).f(0).i(4).s("name").s("Late"));
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    // The refreshdone is matched to the earlier request, so the connection stays refreshing and no
    // reset is sent.
    ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("Refresh done for an earlier request."); }));
    link.tick();
    EXPECT_TRUE(link.connection->isRefreshing());
    EXPECT_EQ(link.listener.count("reset"), 0);

    // The answer to the latest request.
    peer.send(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3).i(4));
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil([&] { return !link.connection->isRefreshing(); }));
    EXPECT_EQ(link.listener.count("reset"), 1);
    // The latest answer brings two tracks and a single reset.
    EXPECT_EQ(link.connection->getLiveState()->getTrackList().size(), 2u);
}

TEST_F(ConnectionTest, ARefreshDoneFromTheOldHostIsNotSwitchedToAfterAHostChange) {
    requestRefreshFrom("2.3.2");
    peer.send(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3));
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("Refresh done."); }));
    const auto current = link.connection->getLiveState();
    // Changing the host between "Refresh done" and the next tick discards the pending swap.
    link.connection->setHost("127.0.0.2");
    link.tick();
    EXPECT_EQ(link.connection->getLiveState(), current);
    EXPECT_EQ(link.listener.count("reset"), 0);
}

TEST_F(ConnectionTest, ANewRefreshRequestForgetsAnUnfinishedSwap) {
    requestRefreshFrom("2.3.2");
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("Refresh done."); }));
    // A new request between "Refresh done" and the next tick likewise drops the armed swap, even
    // though no song parts were sent.
    link.connection->requestRefresh();
    const auto current = link.connection->getLiveState();
    link.tick();
    EXPECT_EQ(link.listener.count("reset"), 0);
    EXPECT_EQ(link.connection->getLiveState(), current);
}

TEST_F(ConnectionTest, RefreshDoneWhileNotRefreshingChangesNothing) {
    // A refreshdone with no refresh running is only logged.
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    ASSERT_TRUE(link.tickUntil(
        [&] { return link.sawDiagnostic("Received control surface refresh done while not refreshing.\n"); }));
    link.tick();
    EXPECT_EQ(link.listener.count("reset"), 0);
}

TEST_F(ConnectionTest, ControlSurfaceShutdownEmptiesTheMirrorAndLosesTheControlSurface) {
    connect();
    const auto connected = link.connection->getLiveState();
    ASSERT_FALSE(connected->getTrackList().empty());
    const int resetsBefore = link.listener.count("reset");
    observeMirror();
    peer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("shutdown"));
    // Shutdown replaces the mirror with an empty one rather than keeping the connected tracks.
    ASSERT_TRUE(link.tickUntil([&] { return link.connection->getLiveState()->getTrackList().empty(); }));
    ASSERT_EQ(link.listener.count("reset"), resetsBefore + 1);
    // Unlike the refresh swap, the listener here already sees the empty mirror when it is
    // notified.
    EXPECT_EQ(link.listener.calls.back().observed, mirrorName(link.connection->getLiveState().get()))
        << "told once the mirror is empty";
    EXPECT_FALSE(link.connection->isControlSurfaceAlive());
    // After the next status period the status falls to ControlSurfaceLost.
    link.advance(1.1);
    link.tick();
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::ControlSurfaceLost);
}

TEST_F(ConnectionTest, ABundleIsReportedAndNotApplied) {
    // The same song message, wrapped in a bundle, is rejected with an "OSC Error" diagnostic and
    // leaves the mirror empty.
    peer.sendRaw(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3).encodeAsBundle());
    ASSERT_TRUE(link.tickUntil([&] { return link.sawDiagnostic("OSC Error: "); }));
    EXPECT_TRUE(link.connection->getLiveState()->getTrackList().empty());
}

TEST_F(ConnectionTest, OneFailingMessageDoesNotStopTheOthers) {
    // An unknown modulator type makes this message fail.
    peer.send(port(),
              PeerOutMessage("/quenlark/device").f(0).f(0).i(9).s("modulators").s("m").s("type").s("foo"));
    peer.send(port(), PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3));
    // The following song message is still applied, and the failure appears only as a diagnostic.
    ASSERT_TRUE(link.tickUntil([&] { return !link.connection->getLiveState()->getTrackList().empty(); }));
    EXPECT_TRUE(link.sawDiagnostic("OSC Error: Unknown Device Modulator type foo"));
}

TEST_F(ConnectionTest, DeviceRepliesGoToBothDevicePorts) {
    // Device id -2, an address and a float go out as one "isf" response.
    link.connection->sendToDevice(-2, "fps", 60.0f);
    ASSERT_TRUE(peer.waitFor(
        [&](const PeerMessage&) { return peer.receivedWithAddress("/quenlark/response").size() >= 2; }));
    const auto replies = peer.receivedWithAddress("/quenlark/response");
    EXPECT_EQ(replies[0].typeTags, "isf");
    EXPECT_EQ(replies[0].intAt(0), -2);
    EXPECT_EQ(replies[0].stringAt(1), "fps");
    EXPECT_FLOAT_EQ(replies[0].floatAt(2), 60.0f);
    // The peer heard the reply on two different ports, one for each device port.
    EXPECT_NE(replies[0].receivedOnPort, replies[1].receivedOnPort);
}

TEST_F(ConnectionTest, ChangingTheHostSaysGoodbyeAndStartsOver) {
    connect();
    FakeLivePeer remotePeer(peer.ports(), "127.0.0.2");
    // Clearing the old peer's messages makes sure the shutdown found below was sent by setHost.
    peer.clearReceived();

    link.connection->setHost("127.0.0.2");
    // setHost resets the state immediately, without waiting for a tick.
    EXPECT_EQ(link.connection->getStatus(), ConnectionStatus::NotConnected);
    EXPECT_FALSE(link.connection->isControlSurfaceAlive());
    EXPECT_EQ(link.connection->getControlSurfaceVersion(), "");
    const auto goodbye = peer.waitForAddress("/quenlark/shutdown");
    ASSERT_TRUE(goodbye);
    // The goodbye goes to the old host and carries the receive port, so that host can forget this
    // application.
    EXPECT_EQ(goodbye->intAt(0), port());

    // The control surface there answers the registration.
    remotePeer.send(port(), PeerOutMessage("/quenlark/controlsurface").s("registered"));
    EXPECT_TRUE(link.connectTo(remotePeer));
    // A host other than the local one is announced as another computer, with its address.
    EXPECT_EQ(link.console.count(0, "Now connected to Live on another computer at 127.0.0.2"), 1);
}

TEST(LiveEngineBase, ReachesItsConnectionWhileItLivesAndSaysGoodbye) {
    FakeLivePeer peer;
    testing::ConsoleRecorder console;
    auto state = std::make_shared<live::LiveState>();
    const auto device = state->getOrCreateDevice(12);
    // The plugin is tied to device 12, which is the id its replies carry.
    testing::SpyPlugin plugin(device);
    int receivePort = 0;
    {
        // While the engine exists it is the global instance, and its connection can be reached
        // statically.
        LiveEngineBase engine({0, 1}, configFor(peer));
        ASSERT_EQ(LiveEngineBase::getInstance(), &engine);
        ASSERT_NE(LiveEngineBase::getConnection(), nullptr);
        receivePort = LiveEngineBase::getConnection()->getReceivePort();
        plugin.sendToDevice("state", std::string("ready"));
        const auto reply = peer.waitForAddress("/quenlark/response");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->typeTags, "iss");
        EXPECT_EQ(reply->intAt(0), 12);
        // The reply is "iss": the device id, then the address, then the string value.
        EXPECT_EQ(reply->stringAt(2), "ready");
    }
    // Leaving the scope destroys the engine, which clears the global instance and sends the
    // goodbye with the port it used.
    EXPECT_EQ(LiveEngineBase::getInstance(), nullptr);
    const auto goodbye = peer.waitForAddress("/quenlark/shutdown");
    ASSERT_TRUE(goodbye);
    EXPECT_EQ(goodbye->intAt(0), receivePort);
    plugin.sendToDevice("state"); // without an engine, nothing is sent and nothing fails
}

// Holds the first `count` ports of a range with sockets of its own.
class PortBlocker {
  public:
    // Binds a UDP socket on every address at each port, so the connection cannot bind any of those
    // ports. A failed bind is recorded as a test failure, not an exception.
    PortBlocker(int first, int count) {
        for (int port = first; port < first + count; ++port) {
            const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_ANY);
            EXPECT_EQ(::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            handles.push_back(handle);
        }
    }
    // Closing the sockets frees the ports again.
    ~PortBlocker() {
        for (int handle : handles)
            ::close(handle);
    }

  private:
    std::vector<int> handles;
};

TEST(ConnectionPorts, BusyPortsAreSkippedAndAllBusyIsReported) {
    FakeLivePeer peer;
    auto config = configFor(peer);
    {
        PortBlocker blocker(config.firstReceivePort, 3);
        ConnectionHarness link;
        link.start(config);
        // Ports first to first+2 are taken, so the search moves on to the fourth one.
        EXPECT_EQ(link.connection->getReceivePort(), config.firstReceivePort + 3);
        EXPECT_TRUE(link.sawDiagnostic("Listening on UDP port " +
                                       std::to_string(config.firstReceivePort + 3) + "\n"));
    }
    PortBlocker blocker(config.firstReceivePort, 10);
    ConnectionHarness link;
    link.start(config);
    // With ten ports taken the result is -1, so the search covers at most the ten ports starting
    // at the first one.
    EXPECT_EQ(link.connection->getReceivePort(), -1);
    // The level-2 error names the first port and first+10 as the bounds of the search.
    EXPECT_EQ(link.console.count(2, "Unable to find free UDP port on this computer between " +
                                        std::to_string(config.firstReceivePort) + " and " +
                                        std::to_string(config.firstReceivePort + 10) +
                                        ". Are they all in use?"),
              1);
}

TEST(ConnectionStatusText, EveryStatusHasItsText) {
    EXPECT_EQ(Connection::statusToString(ConnectionStatus::NotConnected), "Not Connected");
    EXPECT_EQ(Connection::statusToString(ConnectionStatus::Connecting), "Connecting");
    EXPECT_EQ(Connection::statusToString(ConnectionStatus::Connected), "Connected");
    // A lost control surface reads the same as not connected.
    EXPECT_EQ(Connection::statusToString(ConnectionStatus::ControlSurfaceLost), "Not Connected");
    EXPECT_EQ(Connection::statusToString(ConnectionStatus::ControlSurfaceMismatch),
              "Control Surface Mismatch");
    // A value outside the enum falls back to "Unknown status".
    EXPECT_EQ(Connection::statusToString(static_cast<ConnectionStatus>(9)), "Unknown status");
    // This is the same version used as the compatible one in the handshake tests.
    EXPECT_EQ(Connection::getVersion(), "2.3.2");
}

} // namespace
} // namespace quenlark::foundation
