/*
 * Exercises the eight OSC routes of a Live connection. Each test builds messages in the shapes the
 * routes read and offers them to every route whose address matches. It then checks what lands in
 * the LiveState and its Transport, in the listener's recorded calls, in the diagnostics and
 * console, and at the fake peer. The fixture starts a ConnectionHarness against a FakeLivePeer, so
 * the device and control surface routes can answer over a live connection. Most field tests are
 * tables run by applyEach, which gives each case a fresh LiveState so cases never see one
 * another's objects. Most messages carry a header of two floats (the second is the beat) then an
 * int id, while control surface messages start directly with the field name.
 */
#include "foundation/live/model/LiveState.h"
#include "foundation/live/routes/ChainRoute.h"
#include "foundation/live/routes/ClipRoute.h"
#include "foundation/live/routes/ClipSlotRoute.h"
#include "foundation/live/routes/ControlSurfaceRoute.h"
#include "foundation/live/routes/DeviceRoute.h"
#include "foundation/live/routes/NativeDeviceRoute.h"
#include "foundation/live/routes/SongRoute.h"
#include "foundation/live/routes/TrackRoute.h"
#include "tests/foundation/live/support/ConnectionHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace quenlark::foundation::live {
namespace {

using foundation::testing::FakeLivePeer;
using foundation::testing::PeerMessage;

// Each helper wraps one value with its OSC type fixed by the C++ overload, so an int and a float
// of equal value are different arguments; the routes check these types, as the wrongly typed
// header test shows.
OscArgument i(int32_t value) {
    return OscArgument(value);
}
OscArgument f(float value) {
    return OscArgument(value);
}
OscArgument s(const std::string& value) {
    return OscArgument(value);
}

// Arguments are added in the order listed, which is the order the routes read them.
OscMessage message(const std::string& address, std::initializer_list<OscArgument> arguments) {
    OscMessage result(address);
    for (const auto& argument : arguments)
        result.addArgument(argument);
    return result;
}

// A route's message for one field: its header, the field name, then the values.
OscMessage fieldMessage(const std::string& address, std::initializer_list<OscArgument> header,
                        const char* field, std::initializer_list<OscArgument> values) {
    OscMessage result = message(address, header);
    // The field name always travels as a string argument right after the header, whatever the
    // route.
    result.addArgument(s(field));
    for (const auto& value : values)
        result.addArgument(value);
    return result;
}

// The eight routes of a connection, applied by address to a fresh set, with the
// listener calls, diagnostics and console messages recorded.
class RouteTest : public ::testing::Test {
  protected:
    // The order of pushes is the order of the address table in the first test, which compares by
    // index, so a change here must be made there too.
    void SetUp() override {
        link.start(foundation::testing::configFor(peer));
        routes.push_back(std::make_unique<TrackRoute>());
        routes.push_back(std::make_unique<ClipSlotRoute>());
        routes.push_back(std::make_unique<ClipRoute>());
        // DeviceRoute and ControlSurfaceRoute are the only routes built on the harness's
        // connection; the tests that wait for replies at the peer or read the connection's control
        // surface state go through these two.
        routes.push_back(std::make_unique<DeviceRoute>(*link.connection));
        routes.push_back(std::make_unique<NativeDeviceRoute>());
        routes.push_back(std::make_unique<ChainRoute>());
        routes.push_back(std::make_unique<ControlSurfaceRoute>(*link.connection));
        routes.push_back(std::make_unique<SongRoute>());
        // Cleared after the routes are built so anything logged while starting the link is not
        // counted against a test's expected diagnostics.
        link.diagnostics.clear();
    }

    // Offers the message to every route, as the connection does; false when none took it.
    bool apply(const OscMessage& oscMessage) {
        bool taken = false;
        // The loop does not stop at the first match: each route whose address matches handles the
        // message, and taken only records that at least one did.
        for (const auto& route : routes) {
            if (route->matches(oscMessage.getAddress())) {
                // Routes write into whatever the state pointer holds at the time, so a set swapped
                // in by applyEach is the one that changes.
                route->handle(state, &link.listener, oscMessage);
                taken = true;
            }
        }
        return taken;
    }

    // Reads through the current state pointer, so after applyEach swaps in a fresh LiveState it
    // reports that set's transport.
    Transport& transport() { return state->getTransport(); }

    // The messages of one field, applied in order to a fresh set, and what they must do.
    struct FieldCase {
        // Used only as the SCOPED_TRACE label, so a failure names its case.
        std::string field;
        std::vector<OscMessage> messages;
        // Runs once, after every message of the case has been applied.
        std::function<void()> check;
    };

    // Replaces the state and clears listener calls and diagnostics before each case, but leaves
    // the console, the peer and the connection as earlier cases left them; console checks
    // therefore count one exact text instead of expecting emptiness.
    void applyEach(const std::vector<FieldCase>& cases) {
        for (const auto& fieldCase : cases) {
            SCOPED_TRACE(fieldCase.field);
            state = std::make_shared<LiveState>();
            link.listener.calls.clear();
            link.diagnostics.clear();
            for (const auto& fieldMessage : fieldCase.messages)
                EXPECT_TRUE(apply(fieldMessage));
            fieldCase.check();
        }
    }

    void expectDiagnostics(const std::vector<std::string>& expected) const {
        EXPECT_EQ(link.diagnostics, expected);
    }
    // Keeps only the names, in call order, so table checks compare the sequence of events without
    // their state snapshots.
    std::vector<std::string> listenerCalls() const {
        std::vector<std::string> names;
        for (const auto& call : link.listener.calls)
            names.push_back(call.name);
        return names;
    }
    // These helpers go through getOrCreate, so a check that calls them makes the object if the
    // routes did not; checks that must see whether a route created something use state->getTrack
    // or a count of live objects instead.
    std::shared_ptr<Track> track(uint64_t id) { return state->getOrCreateTrack(id); }
    std::shared_ptr<Clip> clip(uint64_t id) { return state->getOrCreateClip(id); }
    std::shared_ptr<AbletonDeviceRepresentation> device(uint64_t id) { return state->getOrCreateDevice(id); }
    std::shared_ptr<Chain> chain(uint64_t id) { return state->getOrCreateChain(id); }

    // The far end of the connection; tests read what the routes sent through it.
    FakeLivePeer peer;
    foundation::testing::ConnectionHarness link;
    std::vector<std::unique_ptr<OscRoute>> routes;
    // Initialised here so tests that do not use applyEach have a set to write into from the start.
    std::shared_ptr<LiveState> state = std::make_shared<LiveState>();
};

TEST_F(RouteTest, AddressesMatchExactlyWithATrailingSlashAllowed) {
    // In the order SetUp pushes the routes.
    const char* addresses[] = {"/quenlark/track",          "/quenlark/clip_slot",     "/quenlark/clip",
                               "/quenlark/device",         "/quenlark/native_device", "/quenlark/chain",
                               "/quenlark/controlsurface", "/quenlark/song"};
    for (std::size_t index = 0; index < routes.size(); ++index) {
        EXPECT_EQ(routes[index]->getAddress(), addresses[index]);
        // Besides the bare address, the same address with one trailing slash must match.
        EXPECT_TRUE(routes[index]->matches(std::string(addresses[index]) + "/"));
    }
    // Matching is case sensitive, takes no wildcard and needs the whole address, so none of these
    // three reaches a route and apply returns false.
    EXPECT_FALSE(apply(message("/quenlark/Song", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_FALSE(apply(message("/quenlark/*", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_FALSE(apply(message("/quenlark/songs", {f(0), f(0), s("tracks"), i(3)})));
    // The trailing slash form reaches the song route, and its tracks list holding the one id 3
    // gives exactly one track.
    EXPECT_TRUE(apply(message("/quenlark/song/", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_EQ(state->getTrackList().size(), 1u);
}

TEST_F(RouteTest, PlayingStartsAndStopsOnceWithTheSnapshotBeforeTheChange) {
    // Header beat 1, playing flag 1 at time 10; the repeat is identical and must not report a
    // second start.
    apply(message("/quenlark/song", {f(0), f(1), s("is_playing"), i(1), f(10.0f)}));
    apply(message("/quenlark/song", {f(0), f(1), s("is_playing"), i(1), f(10.0f)}));
    ASSERT_EQ(link.listener.calls.size(), 1u);
    EXPECT_EQ(link.listener.calls[0].name, "started");
    // The snapshot the listener gets is the transport before the change: not playing at the start,
    // still playing at the stop.
    EXPECT_FALSE(link.listener.calls[0].state.isPlaying());
    EXPECT_TRUE(transport().isPlaying());
    EXPECT_EQ(transport().getStartTime(), 10.0);

    // Stopping at header beat 6 records 6 as the beat at stop.
    apply(message("/quenlark/song", {f(0), f(6), s("is_playing"), i(0), f(10.0f)}));
    ASSERT_EQ(link.listener.calls.size(), 2u);
    EXPECT_EQ(link.listener.calls[1].name, "stopped");
    EXPECT_TRUE(link.listener.calls[1].state.isPlaying());
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_EQ(transport().getBeatAtStop(), 6.0f);
}

TEST_F(RouteTest, TempoKeepsUnwarpedClipsInPlaceInSeconds) {
    // Three clips at start time 4 that differ only in warping and in being an arrangement clip.
    const auto plain = state->getOrCreateClip(1);
    const auto warped = state->getOrCreateClip(2);
    const auto arranged = state->getOrCreateClip(3);
    for (const auto& clip : {plain, warped, arranged})
        clip->setStartTime(4.0f);
    warped->setWarping(true);
    arranged->setIsArrangementClip(true);

    // Tempo 60 from the default 120 with a new start time of 3 s; only the unwarped session clip
    // is moved, from 4 to 6, while the warped clip and the arrangement clip keep 4.
    apply(message("/quenlark/song", {f(0), f(8), s("tempo"), f(60), f(3.0f)}));
    EXPECT_FLOAT_EQ(plain->getStartTime(), 6.0f);
    EXPECT_FLOAT_EQ(warped->getStartTime(), 4.0f);
    EXPECT_FLOAT_EQ(arranged->getStartTime(), 4.0f);
    EXPECT_EQ(transport().getTempo(), 60.0);
    EXPECT_EQ(transport().getStartTime(), 3.0);
    // The tempo listener is told once and its snapshot already shows the new tempo, unlike the
    // started and stopped calls, which see the state before the change.
    ASSERT_EQ(link.listener.count("tempo"), 1);
    EXPECT_EQ(link.listener.calls[0].state.getTempo(), 60.0f);
}

TEST_F(RouteTest, ATempoThatIsNotAPositiveNumberChangesNothing) {
    const auto clip = state->getOrCreateClip(1);
    clip->setStartTime(4.0f);
    // Zero, a negative, NaN and infinity are each rejected: the tempo stays at the default 120,
    // the clip is not moved and no tempo call is made.
    for (float tempo :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        apply(message("/quenlark/song", {f(0), f(8), s("tempo"), f(tempo), f(3.0f)}));
    EXPECT_EQ(transport().getTempo(), 120.0);
    EXPECT_EQ(clip->getStartTime(), 4.0f);
    EXPECT_EQ(link.listener.count("tempo"), 0);
}

// A time or beat that is not a finite number would poison the clock offset or the start
// time, and with them every beat after: such a message changes nothing.
TEST_F(RouteTest, TimesThatAreNotFiniteNumbersChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A first heartbeat at Live time 1 and a time0 at header beat 3 set a known clock offset,
    // start time and beat at stop to compare against.
    apply(message("/quenlark/controlsurface", {s("time"), f(1.0f)}));
    apply(message("/quenlark/song", {f(0), f(3), s("time0"), f(2.0f)}));
    const auto clip = state->getOrCreateClip(1);
    clip->setStartTime(4.0f);
    // Clears the calls these setup messages caused so the final check sees only what the bad
    // values did.
    link.listener.calls.clear();
    const double offset = transport().getClockOffset();
    const double start = transport().getStartTime();

    // Each bad value is tried in every slot that holds a time or a beat: the heartbeat time,
    // time0's value and its header beat, the times of is_playing, tempo, loop and both jumps, and
    // tempo's header beat.
    for (float bad : {nan, inf, -inf}) {
        apply(message("/quenlark/controlsurface", {s("time"), f(bad)}));
        apply(message("/quenlark/song", {f(0), f(0), s("time0"), f(bad)}));
        apply(message("/quenlark/song", {f(0), f(bad), s("time0"), f(5.0f)}));
        apply(message("/quenlark/song", {f(0), f(0), s("is_playing"), i(1), f(bad)}));
        apply(message("/quenlark/song", {f(0), f(0), s("tempo"), f(60), f(bad)}));
        apply(message("/quenlark/song", {f(0), f(bad), s("tempo"), f(60), f(5.0f)}));
        apply(message("/quenlark/song", {f(0), f(0), s("loop"), i(1), f(bad)}));
        apply(message("/quenlark/song", {f(0), f(0), s("transportjumpedback"), f(bad)}));
        apply(message("/quenlark/song", {f(0), f(0), s("transportjumpedforward"), f(bad)}));
    }
    EXPECT_EQ(transport().getClockOffset(), offset);
    EXPECT_EQ(transport().getStartTime(), start);
    // Still the 3 from setup, so the bad header beat sent with time0 did not replace it.
    EXPECT_EQ(transport().getBeatAtStop(), 3.0f);
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_FALSE(transport().getLoop());
    EXPECT_EQ(transport().getTempo(), 120.0);
    EXPECT_EQ(clip->getStartTime(), 4.0f);
    EXPECT_TRUE(link.listener.calls.empty());
    // A heartbeat with a bad time still counts for liveness even though it leaves the clock offset
    // alone.
    EXPECT_TRUE(link.connection->isControlSurfaceAlive()) << "the heartbeat still counts";

    // A valid start at time 0, then a stop whose header beat is NaN: the stop is dropped whole, so
    // the transport stays playing.
    apply(message("/quenlark/song", {f(0), f(0), s("is_playing"), i(1), f(0.0f)}));
    apply(message("/quenlark/song", {f(0), f(nan), s("is_playing"), i(0), f(0.0f)}));
    EXPECT_TRUE(transport().isPlaying()) << "a stop at a beat that is no number";
}

// A song time that comes before the control surface's first heartbeat was taken on a clock
// not set yet: that heartbeat (Live's clock reads 1 s at the application's `now`) moves beat 0
// to where Live meant it, Live's 2 s; later heartbeats leave it there.
TEST_F(RouteTest, ASongTimeBeforeTheFirstHeartbeatMovesToWhereLiveMeantIt) {
    // Every song message here has header beat 0.
    const auto song = [](const char* name, std::initializer_list<OscArgument> values) {
        return fieldMessage("/quenlark/song", {f(0), f(0)}, name, values);
    };
    // Live's clock reads 1 s at the harness's now.
    const OscMessage heartbeat = fieldMessage("/quenlark/controlsurface", {}, "time", {f(1.0f)});
    // The heartbeat sets the clock offset to now − 1, so Live's 2 s lands at (now − 1) + 2 = now +
    // 1 on the application's clock.
    const auto startsAtLiveTwoSeconds = [&] { EXPECT_DOUBLE_EQ(transport().getStartTime(), link.now + 1.0); };
    // Each case sends its field's time before the heartbeat; the is_playing case adds a second
    // heartbeat that must not move the start again, and the last case sends the heartbeat first,
    // so the time is mapped on arrival.
    applyEach({
        {"is_playing", {song("is_playing", {i(1), f(2.0f)}), heartbeat, heartbeat}, startsAtLiveTwoSeconds},
        {"tempo", {song("tempo", {f(90), f(2.0f)}), heartbeat}, startsAtLiveTwoSeconds},
        {"time0", {song("time0", {f(2.0f)}), heartbeat}, startsAtLiveTwoSeconds},
        {"loop", {song("loop", {i(1), f(2.0f)}), heartbeat}, startsAtLiveTwoSeconds},
        {"transportjumpedback", {song("transportjumpedback", {f(2.0f)}), heartbeat}, startsAtLiveTwoSeconds},
        {"after the heartbeat",
         {heartbeat, song("is_playing", {i(1), f(2.0f)}), heartbeat},
         startsAtLiveTwoSeconds},
    });
}

TEST_F(RouteTest, JumpsReportTheOldStartThenMove) {
    // Records the start time at the moment of each listener call, so the test can see whether the
    // start has moved yet.
    link.listener.observe = [this] { return std::to_string(transport().getStartTime()); };
    // Starting at 990 makes calls[0] the started call, so the two jumps are calls[1] and calls[2].
    apply(message("/quenlark/song", {f(0), f(0), s("is_playing"), i(1), f(990.0f)}));
    apply(message("/quenlark/song", {f(0), f(0), s("transportjumpedback"), f(995.0f)}));
    apply(message("/quenlark/song", {f(0), f(0), s("transportjumpedforward"), f(998.0f)}));
    ASSERT_EQ(link.listener.count("jumped"), 2);
    const auto& back = link.listener.calls[1];
    const auto& forward = link.listener.calls[2];
    EXPECT_EQ(back.observed, std::to_string(990.0)) << "told before the start moves";
    // At the default tempo of 120 the beat advances two per second, here counted from 990, the
    // start before the jump.
    EXPECT_NEAR(back.state.getBeat(), (link.now - 0.01 - 990.0) * 2.0, 1e-4) << "the beat before the jump";
    EXPECT_EQ(forward.observed, std::to_string(995.0));
    EXPECT_NEAR(forward.state.getBeat(), (link.now - 0.01 - 995.0) * 2.0, 1e-4);
    // After both jumps the start is the forward jump's 998.
    EXPECT_EQ(transport().getStartTime(), 998.0);
}

TEST_F(RouteTest, WronglyTypedHeadersAreReportedAndDropped) {
    // Each message has one header slot of the wrong type: an int first value for song and device,
    // a float id for track, a string id for chain and native device; each is still taken by its
    // route, and none creates an object.
    EXPECT_TRUE(apply(message("/quenlark/song", {i(0), f(0), s("tracks"), i(3)})));
    EXPECT_TRUE(apply(message("/quenlark/track", {f(0), f(0), f(3), s("mute"), i(1)})));
    EXPECT_TRUE(apply(message("/quenlark/chain", {f(0), f(0), s("x"), s("mute"), i(1)})));
    EXPECT_TRUE(apply(message("/quenlark/device", {i(0), f(1), i(9), s("version"), i(3)})));
    EXPECT_TRUE(apply(message("/quenlark/native_device", {f(0), f(0), s("9"), s("name"), s("x")})));
    EXPECT_TRUE(state->getTracks().empty());
    EXPECT_TRUE(state->getChains().empty());
    EXPECT_TRUE(state->getDevices().empty());
    // Four entries for five messages, as the native device message is dropped without one; track
    // and chain share the song wording with the full message appended, while the device text
    // carries neither the message nor a newline.
    const std::vector<std::string> expected{
        "Invalid message types for song message: needs time, field name and value: /quenlark/song 0 0.000000 "
        "tracks 3\n",
        "Invalid message types for song message: needs time, field name and value: /quenlark/track 0.000000 "
        "0.000000 "
        "3.000000 mute 1\n",
        "Invalid message types for song message: needs time, field name and value: /quenlark/chain 0.000000 "
        "0.000000 x "
        "mute 1\n",
        "Invalid message types for device message: needs time, id, field name and optional value"};
    EXPECT_EQ(link.diagnostics, expected);
}

// A field whose values are missing changes nothing, not even by creating its object.
TEST_F(RouteTest, MessagesShortOfTheirValuesChangeNothing) {
    // Each message stops short of what its field needs, or ends before the field name: a send
    // index without its level, a note without its second value, an error without its port, a
    // modulator name without a parameter.
    const std::vector<OscMessage> shortMessages{
        message("/quenlark/song", {f(0), f(0), s("master_track")}),
        message("/quenlark/song", {f(0), f(0), s("is_playing"), i(1)}),
        message("/quenlark/song", {f(0), f(0), s("tempo"), f(60)}),
        message("/quenlark/song", {f(0), f(0), s("signature"), i(3)}),
        message("/quenlark/track", {f(0), f(0), i(4), s("mute")}),
        message("/quenlark/track", {f(0), f(0), i(4), s("send"), i(1)}),
        message("/quenlark/clip_slot", {f(0), f(0), i(4), s("clip")}),
        message("/quenlark/clip_slot", {f(0), f(0), i(4)}),
        message("/quenlark/clip", {f(0), f(0), i(4), s("name")}),
        message("/quenlark/clip", {f(0), f(0), i(4)}),
        message("/quenlark/device", {f(0), f(0), i(4), s("notes"), i(60)}),
        message("/quenlark/device", {f(0), f(0), i(4), s("error"), s("MFL_RECEIVE_PORT_FAILED")}),
        message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m")}),
        message("/quenlark/device", {f(0), f(0), i(4), s("class")}),
        message("/quenlark/native_device", {f(0), f(0), i(4), s("is_active")}),
        message("/quenlark/chain", {f(0), f(0), i(4), s("volume")}),
        message("/quenlark/controlsurface", {s("time")}),
        message("/quenlark/controlsurface", {s("version")}),
        message("/quenlark/controlsurface", {s("error"), s("CS_RECEIVE_SOCKET_FAILED")}),
    };
    // All are still taken, so apply returns true; only their effect is empty.
    for (const auto& shortMessage : shortMessages)
        EXPECT_TRUE(apply(shortMessage));
    EXPECT_TRUE(state->getTracks().empty());
    EXPECT_TRUE(state->getClips().empty());
    EXPECT_TRUE(state->getClipSlots().empty());
    EXPECT_TRUE(state->getDevices().empty());
    EXPECT_TRUE(state->getChains().empty());
    EXPECT_EQ(transport().getTempo(), 120.0);
    EXPECT_FALSE(transport().isPlaying());
    // A heartbeat with no time does not count for liveness, unlike one with a bad time in the
    // earlier test.
    EXPECT_FALSE(link.connection->isControlSurfaceAlive());
    EXPECT_TRUE(link.listener.calls.empty());
    // Console messages are queued; delivering them first makes the empty check cover anything
    // these messages queued.
    link.console.deliverPending();
    EXPECT_TRUE(link.console.messages.empty());
}

TEST_F(RouteTest, WarpMarkersNeedFourValues) {
    // The name lets the warning name the clip, and warping is turned on before markers are sent.
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("name"), s("Loop")}));
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("warping"), i(1)}));
    // Four values give markers under which beat 1 maps to 0.5 s.
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("warp_markers"), f(0), f(0), f(1), f(2)}));
    const auto clip = state->getOrCreateClip(7);
    ASSERT_NE(clip->getWarpMarkers(), nullptr);
    // Three values are rejected with one level 2 console warning, and the earlier markers stay,
    // since beat 1 still maps to 0.5 s.
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("warp_markers"), f(0), f(0), f(5)}));
    EXPECT_EQ(link.console.count(2, "Invalid Warp Markers for clip Loop. Press Save in Clip View."), 1);
    EXPECT_FLOAT_EQ(clip->getWarpMarkers()->beatToTime(1.0f).seconds, 0.5f);
}

TEST_F(RouteTest, AClassAnnouncementIsAnsweredEveryTime) {
    // The same class is announced twice with a parameter in between.
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("class"), s("blur")}));
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("params"), s("amount"), f(0.5f)}));
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("class"), s("blur")}));
    const auto device = state->getOrCreateDevice(4);
    // The second announcement keeps the parameter yet still marks the class as changed and reports
    // it, so a repeat is not ignored.
    EXPECT_EQ(device->getParams().size(), 1u);
    EXPECT_TRUE(device->hasClassChanged());
    EXPECT_EQ(link.listener.count("deviceClass"), 2);
    // Waits for at least four messages at /quenlark/response; the first carries the device id as
    // an int and then a string.
    ASSERT_TRUE(peer.waitFor(
        [&](const PeerMessage&) { return peer.receivedWithAddress("/quenlark/response").size() >= 4; }));
    const auto reply = peer.receivedWithAddress("/quenlark/response")[0];
    EXPECT_EQ(reply.typeTags, "is");
    EXPECT_EQ(reply.intAt(0), 4);
    EXPECT_EQ(reply.stringAt(1), "engineConnected");
}

TEST_F(RouteTest, AnUnknownModulatorTypeFails) {
    // A type field with no type word leaves the device without modulators.
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("type")}));
    EXPECT_TRUE(state->getOrCreateDevice(4)->getModulators().empty()) << "a type without its word";
    // A parameter for a name not yet seen creates modulator m holding that one parameter.
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("attack"), f(0.2f)}));
    const auto modulator = state->getOrCreateDevice(4)->getOrCreateModulator("m"_sym);
    EXPECT_EQ(modulator->getParams().size(), 1u);
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("type"), s("lfo")}));
    EXPECT_EQ(modulator->getType(), DeviceModulator::LfoType);
    // An unknown type word throws out of handle and apply does not catch it, so the error reaches
    // the test with the word in its message.
    try {
        apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("type"), s("foo")}));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown Device Modulator type foo");
    }
}

TEST_F(RouteTest, ADeviceAskingForARefreshIsPassedOn) {
    // A device's refreshneeded is logged and passed on as messages at /quenlark/dummy; the test
    // waits for two and checks the first has no arguments.
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("refreshneeded")}));
    EXPECT_EQ(link.diagnostics.back(), "** A MFL device says refresh is needed\n");
    ASSERT_TRUE(peer.waitFor(
        [&](const PeerMessage&) { return peer.receivedWithAddress("/quenlark/dummy").size() >= 2; }));
    EXPECT_EQ(peer.receivedWithAddress("/quenlark/dummy")[0].typeTags, "");
}

TEST_F(RouteTest, TheFirstActiveClassedDeviceBecomesTheArbiter) {
    // Track 1 and chain 1 put device 5 on a chain; the device then gets a class from the device
    // route and is made active twice through the native device route.
    apply(message("/quenlark/song", {f(0), f(0), s("tracks"), i(1)}));
    apply(message("/quenlark/chain", {f(0), f(0), i(1), s("devices"), i(5)}));
    apply(message("/quenlark/device", {f(0), f(0), i(5), s("class"), s("blur")}));
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("is_active"), i(1)}));
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("is_active"), i(1)}));
    ASSERT_TRUE(peer.waitForAddress("/quenlark/arbiterId"));
    // A wait whose condition never holds, used as a 50 ms pause so a second announcement would
    // have time to arrive before counting.
    peer.waitFor([](const PeerMessage&) { return false; }, std::chrono::milliseconds(50));
    const auto announcements = peer.receivedWithAddress("/quenlark/arbiterId");
    // Only one arbiterId announcement, for device 5, though is_active arrived twice.
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].intAt(0), 5);
}

// Every field of each route, one table per route.

TEST_F(RouteTest, SongFields) {
    // The header beat is a parameter because time0 stores it as the beat at stop.
    const auto song = [](float beat, const char* field, std::initializer_list<OscArgument> values) {
        return fieldMessage("/quenlark/song", {f(0), f(beat)}, field, values);
    };
    applyEach({
        {"tracks",
         {song(0, "tracks", {i(3), i(0), i(5)})},
         [&] {
             // Of the ids 3, 0, 5 only 3 is kept: an id of 0 ends the list, as in the clip slot,
             // chain and device lists further down.
             ASSERT_EQ(state->getTrackList().size(), 1u);
             EXPECT_EQ(state->getTrackList()[0]->getId(), 3u);
         }},
        {"return_tracks",
         {song(0, "return_tracks", {i(8), i(9)})},
         [&] {
             ASSERT_EQ(state->getReturnTracks().size(), 2u);
             // Both return ids become tracks typed as returns.
             EXPECT_EQ(state->getReturnTracks()[1]->getType(), TrackTypeReturn);
         }},
        {"master_track",
         {song(0, "master_track", {i(10)})},
         [&] {
             // The master id becomes a track typed as master.
             EXPECT_EQ(state->getMasterTrack()->getId(), 10u);
             EXPECT_EQ(state->getMasterTrack()->getType(), TrackTypeMaster);
         }},
        {"time0 as an int",
         {song(2.5f, "time0", {i(7)})},
         [&] {
             // time0 takes an int as well as a float, sets the start time and stores the header
             // beat 2.5 as the beat at stop.
             EXPECT_EQ(transport().getStartTime(), 7.0);
             EXPECT_EQ(transport().getBeatAtStop(), 2.5f);
         }},
        {"time0 as a float",
         {song(0, "time0", {f(7.5f)})},
         [&] { EXPECT_EQ(transport().getStartTime(), 7.5); }},
        {"signature",
         {song(0, "signature", {i(3), i(8)})},
         [&] {
             // Two ints, read as numerator then denominator.
             EXPECT_EQ(transport().getSignatureNumerator(), 3);
             EXPECT_EQ(transport().getSignatureDenominator(), 8);
         }},
        {"clip_trigger_quantization",
         {song(0, "clip_trigger_quantization", {s("q_quarter_triplet")})},
         [&] { EXPECT_EQ(transport().getLaunchQuantization(), 0.75f); }},
        {"clip_trigger_quantization unknown",
         {song(0, "clip_trigger_quantization", {s("q_none")})},
         [&] { EXPECT_EQ(transport().getLaunchQuantization(), 0.0f); }},
        {"is_playing",
         {song(0, "is_playing", {i(1), f(10.0f)})},
         [&] {
             // Starting from a fresh set reports started and nothing else.
             EXPECT_TRUE(transport().isPlaying());
             EXPECT_EQ(transport().getStartTime(), 10.0);
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"started"});
         }},
        {"tempo",
         {song(0, "tempo", {f(60), f(3.0f)})},
         [&] {
             // The tempo's time becomes the start time, and the change is reported once.
             EXPECT_EQ(transport().getTempo(), 60.0);
             EXPECT_EQ(transport().getStartTime(), 3.0);
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"tempo"});
         }},
        {"loop",
         {song(0, "loop", {i(1), f(4.0f)})},
         [&] {
             // loop sets the flag and also moves the start to its time, 4.
             EXPECT_TRUE(transport().getLoop());
             EXPECT_EQ(transport().getStartTime(), 4.0);
         }},
        {"transportjumpedback",
         {song(0, "transportjumpedback", {f(5.0f)})},
         [&] {
             // Either jump moves the start to the sent time and reports one jumped call.
             EXPECT_EQ(transport().getStartTime(), 5.0);
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"jumped"});
         }},
        {"transportjumpedforward",
         {song(0, "transportjumpedforward", {f(6.0f)})},
         [&] {
             EXPECT_EQ(transport().getStartTime(), 6.0);
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"jumped"});
         }},
    });
}

TEST_F(RouteTest, TrackFields) {
    // Every track message here addresses track 4.
    const auto field = [](const char* name, std::initializer_list<OscArgument> values) {
        return fieldMessage("/quenlark/track", {f(0), f(0), i(4)}, name, values);
    };
    applyEach({
        {"name",
         {field("name", {s("Video")}), field("name", {s("Video")})},
         [&] {
             // The same name sent twice is reported both times; the route does not skip a repeat.
             EXPECT_EQ(track(4)->getName(), juce::String("Video"));
             EXPECT_EQ(listenerCalls(), (std::vector<std::string>{"trackNames", "trackNames"}));
         }},
        {"mute", {field("mute", {i(1)})}, [&] { EXPECT_TRUE(track(4)->getMute()); }},
        {"mute other than 1", {field("mute", {i(2)})}, [&] { EXPECT_FALSE(track(4)->getMute()); }},
        {"type", {field("type", {i(3)})}, [&] { EXPECT_EQ(track(4)->getType(), TrackTypeGroup); }},
        {"solo", {field("solo", {i(1)})}, [&] { EXPECT_TRUE(track(4)->getSolo()); }},
        {"muted_via_solo",
         {field("muted_via_solo", {i(1)})},
         [&] { EXPECT_TRUE(track(4)->getMutedViaSolo()); }},
        {"volume", {field("volume", {f(0.85f)})}, [&] { EXPECT_EQ(track(4)->getVolume(), 0.85f); }},
        {"panning",
         {field("panning", {f(0.3f)})},
         [&] {
             // panning is taken and creates the track but leaves volume at its default 1.0;
             // getTrack is used so the check sees the route's creation, not the helper's.
             EXPECT_NE(state->getTrack(4), nullptr);
             EXPECT_EQ(track(4)->getVolume(), 1.0f);
         }},
        {"send",
         {field("send", {i(11), f(0.5f)}), field("send", {i(12), f(0.7f)})},
         [&] {
             // Index 11 takes 0.5 while index 12 leaves the array as it was, so every other send
             // stays 0.
             std::array<float, Track::sendCount> expected{};
             expected[11] = 0.5f;
             EXPECT_EQ(track(4)->getSends(), expected) << "return L is the last";
         }},
        {"is_grouped", {field("is_grouped", {i(1)})}, [&] { EXPECT_TRUE(track(4)->getIsGrouped()); }},
        {"group_track", {field("group_track", {i(2)})}, [&] { EXPECT_EQ(track(4)->getGroupTrack(), 2); }},
        {"crossfader",
         {field("crossfader", {f(0.25f)})},
         [&] { EXPECT_EQ(track(4)->getCrossfader(), 0.25f); }},
        {"crossfade_assign",
         {field("crossfade_assign", {i(2)})},
         [&] { EXPECT_EQ(track(4)->getCrossfadeAssign(), 2); }},
        {"clip_slots",
         {field("clip_slots", {i(21), i(22), i(0), i(23)})},
         [&] {
             // Of 21, 22, 0, 23 the 0 ends the list, leaving two slots.
             ASSERT_EQ(track(4)->getClipSlots().size(), 2u);
             EXPECT_EQ(track(4)->getClipSlots()[1]->getId(), 22u);
         }},
        {"arrangement_clips",
         {field("arrangement_clips", {i(31), i(32)})},
         [&] {
             ASSERT_EQ(track(4)->getArrangementClips().size(), 2u);
             // Arrangement clip entries are the same objects as the state's clips of those ids.
             EXPECT_EQ(track(4)->getArrangementClips()[0], clip(31));
         }},
        {"playing_slot_index",
         {field("playing_slot_index", {i(3)})},
         [&] { EXPECT_EQ(track(4)->getPlayingSlotIndex(), 3); }},
        {"arm", {field("arm", {i(1)})}, [&] { EXPECT_TRUE(track(4)->getArm()); }},
        {"current_monitoring_state",
         {field("current_monitoring_state", {i(0)})},
         [&] { EXPECT_EQ(track(4)->getMonitoringState(), 0); }},
        {"input_routing_type",
         {field("input_routing_type", {i(-4), i(5)})},
         [&] {
             // Two ints, read as routing track then routing type, with the negative track kept as
             // sent.
             EXPECT_EQ(track(4)->getInputRoutingTrack(), -4);
             EXPECT_EQ(track(4)->getInputRoutingType(), 5);
         }},
        {"input_routing_channel",
         {field("input_routing_channel", {s("Pre FX")})},
         [&] { EXPECT_EQ(track(4)->getInputRoutingChannel(), "Pre FX"_sym); }},
        {"output_routing_type",
         {field("output_routing_type", {i(-4), i(5)})},
         [&] {
             EXPECT_EQ(track(4)->getOutputRoutingTrack(), -4);
             EXPECT_EQ(track(4)->getOutputRoutingType(), 5);
         }},
        {"output_routing_channel",
         {field("output_routing_channel", {s("Post FX")})},
         [&] { EXPECT_EQ(track(4)->getOutputRoutingChannel(), "Post FX"_sym); }},
        {"an unknown field", {field("colour", {i(1)})}, [&] { EXPECT_NE(state->getTrack(4), nullptr); }},
    });
}

TEST_F(RouteTest, ControlSurfaceFields) {
    const auto field = [](const char* name, std::initializer_list<OscArgument> values) {
        // Control surface messages have no header; the field name comes first.
        return fieldMessage("/quenlark/controlsurface", {}, name, values);
    };
    // A copy of the connection's state pointer taken before the cases; the startup case must leave
    // a different one.
    const auto mirrorBefore = link.connection->getLiveState();
    // An int version n is formatted as 1.0.n, so 5 reads 1.0.5.
    applyEach({
        {"version",
         {field("version", {s("2.4.0")})},
         [&] { EXPECT_EQ(link.connection->getControlSurfaceVersion(), "2.4.0"); }},
        {"version as an int",
         {field("version", {i(5)})},
         [&] { EXPECT_EQ(link.connection->getControlSurfaceVersion(), "1.0.5"); }},
        {"registered", {field("registered", {})}, [&] { expectDiagnostics({}); }},
        {"startup",
         {field("startup", {})},
         [&] {
             // startup replaces the connection's state without any listener call.
             EXPECT_NE(link.connection->getLiveState(), mirrorBefore);
             EXPECT_TRUE(link.listener.calls.empty());
         }},
        {"time",
         {field("time", {f(1.0f)})},
         [&] {
             // Live time 1 at the harness's now gives an offset of now − 1.
             EXPECT_TRUE(link.connection->isControlSurfaceAlive());
             EXPECT_EQ(transport().getClockOffset(), link.now - 1.0);
         }},
        {"shutdown",
         {field("shutdown", {})},
         [&] {
             // shutdown ends liveness and reports one reset.
             EXPECT_FALSE(link.connection->isControlSurfaceAlive());
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"reset"});
         }},
        {"refreshdone",
         {field("refreshdone", {})},
         [&] { expectDiagnostics({"Received control surface refresh done while not refreshing.\n"}); }},
        {"refreshneeded",
         {field("refreshneeded", {})},
         [&] { expectDiagnostics({"** Control surface says refresh is needed"}); }},
        {"error",
         {field("error", {s("CS_RECEIVE_SOCKET_FAILED"), i(34000)})},
         [&] {
             // A receive socket failure is a level 2 console message quoting the port sent, 34000.
             EXPECT_EQ(link.console.count(2, "Control surface unable to connect, UDP port 34000 might be in "
                                             "use. Please fix and reload song"),
                       1);
         }},
        {"error of the version file",
         {field("error", {s("CS_VERSION_FILE_NOT_FOUND"), s("/v")})},
         [&] { EXPECT_EQ(link.console.count(2, "Control surface couldn't find version file at /v"), 1); }},
        {"error unknown",
         {field("error", {s("OTHER"), i(0)})},
         [&] { EXPECT_EQ(link.console.count(1, "Unknown control surface error OTHER"), 1); }},
        {"log", {field("log", {s("hello")})}, [&] { expectDiagnostics({"++ Control surface: hello\n"}); }},
        {"an unknown field",
         {field("dance", {})},
         [&] { expectDiagnostics({"Control surface: unknown message dance\n"}); }},
    });
}

TEST_F(RouteTest, ClipSlotFields) {
    // Each clip slot message addresses slot 30 and carries one int.
    const auto field = [](const char* name, int32_t value) {
        return message("/quenlark/clip_slot", {f(0), f(0), i(30), s(name), i(value)});
    };
    // clip 7 links the slot to the state's clip 7; has_clip then reads true for 1 and false for 0.
    applyEach({
        {"clip", {field("clip", 7)}, [&] { EXPECT_EQ(state->getOrCreateClipSlot(30)->getClip(), clip(7)); }},
        {"has_clip",
         {field("clip", 7), field("has_clip", 1)},
         [&] { EXPECT_TRUE(state->getOrCreateClipSlot(30)->hasClip()); }},
        {"has_clip other than 1",
         {field("clip", 7), field("has_clip", 0)},
         [&] { EXPECT_FALSE(state->getOrCreateClipSlot(30)->hasClip()); }},
    });
}

TEST_F(RouteTest, ClipFields) {
    // The beat is a parameter because playing_mode stamps the header beat on the clip.
    const auto field = [](float beat, const char* name, std::initializer_list<OscArgument> values) {
        return fieldMessage("/quenlark/clip", {f(0), f(beat), i(7)}, name, values);
    };
    // In these cases muted is true only for 1, while looping and warping take any non-zero value;
    // grid_quantization is taken but leaves the name at its default "no name".
    applyEach({
        {"clear", {field(0, "clear", {})}, [&] { EXPECT_EQ(state->getLiveClips().size(), 1u); }},
        {"start_time",
         {field(0, "start_time", {f(4.0f)})},
         [&] { EXPECT_EQ(clip(7)->getStartTime(), 4.0f); }},
        {"end_time", {field(0, "end_time", {f(8.0f)})}, [&] { EXPECT_EQ(clip(7)->getEndTime(), 8.0f); }},
        {"loop_start",
         {field(0, "loop_start", {f(1.0f)})},
         [&] { EXPECT_EQ(clip(7)->getLoopStart(), 1.0f); }},
        {"loop_end", {field(0, "loop_end", {f(2.0f)})}, [&] { EXPECT_EQ(clip(7)->getLoopEnd(), 2.0f); }},
        {"start_marker",
         {field(0, "start_marker", {f(0.5f)})},
         [&] { EXPECT_EQ(clip(7)->getStartMarker(), 0.5f); }},
        {"is_arrangement_clip",
         {field(0, "is_arrangement_clip", {i(1)})},
         [&] { EXPECT_TRUE(clip(7)->getIsArrangementClip()); }},
        {"muted", {field(0, "muted", {i(1)})}, [&] { EXPECT_TRUE(clip(7)->getMuted()); }},
        {"muted other than 1", {field(0, "muted", {i(2)})}, [&] { EXPECT_FALSE(clip(7)->getMuted()); }},
        {"looping any non-zero", {field(0, "looping", {i(2)})}, [&] { EXPECT_TRUE(clip(7)->getLooping()); }},
        {"warping any non-zero", {field(0, "warping", {i(2)})}, [&] { EXPECT_TRUE(clip(7)->getWarping()); }},
        {"playing_mode",
         {field(16.5f, "playing_mode", {i(2)})},
         [&] {
             // Mode 2 gives playing with the header beat 16.5 as status beat; the unknown mode 7
             // leaves the status not set.
             EXPECT_EQ(clip(7)->getStatus(), ClipStatusPlaying);
             EXPECT_EQ(clip(7)->getStatusBeat(), 16.5f);
         }},
        {"playing_mode unknown",
         {field(0, "playing_mode", {i(7)})},
         [&] { EXPECT_EQ(clip(7)->getStatus(), ClipStatusNotSet); }},
        {"name", {field(0, "name", {s("Loop")})}, [&] { EXPECT_EQ(clip(7)->getName(), "Loop"); }},
        {"file_path",
         {field(0, "file_path", {s("/media/a.mov")})},
         [&] { EXPECT_EQ(clip(7)->getFilePath(), "/media/a.mov"); }},
        {"grid_quantization",
         {field(0, "grid_quantization", {i(3)})},
         [&] { EXPECT_EQ(clip(7)->getName(), "no name"); }},
        {"warp_markers",
         {field(0, "warping", {i(1)}), field(0, "warp_markers", {f(0), f(0), f(1), f(2)})},
         [&] {
             // Warping goes on first, then four marker values, as in the warp marker test.
             ASSERT_NE(clip(7)->getWarpMarkers(), nullptr);
             EXPECT_FLOAT_EQ(clip(7)->getWarpMarkers()->beatToTime(1.0f).seconds, 0.5f);
         }},
    });
}

TEST_F(RouteTest, DeviceFields) {
    const auto field = [](float beat, const char* name, std::initializer_list<OscArgument> values) {
        // Each device message addresses device 4.
        return fieldMessage("/quenlark/device", {f(0), f(beat), i(4)}, name, values);
    };
    // version is also accepted with the three-part header that has no beat; maxversion logs its
    // value in hex, 255 as 0xff; the unknown field's diagnostic quotes its header beat, 2 here.
    applyEach({
        {"notes",
         {field(0, "notes", {i(60), i(100)})},
         [&] {
             // The values 60 and 100 make one buffered note, 60.
             ASSERT_EQ(device(4)->getNoteBuffer().size(), 1u);
             EXPECT_EQ(device(4)->getNoteBuffer()[0]->getNote(), 60);
         }},
        {"params",
         {field(0, "params", {s("amount"), i(1), f(0.5f), s("x")})},
         [&] {
             // A parameter name followed by values of mixed types, stored in order with their
             // types kept: int 1, float 0.5, symbol x.
             ASSERT_EQ(device(4)->getParams().size(), 1u);
             const auto& values = device(4)->getParams()[0]->getValues();
             ASSERT_EQ(values.size(), 3u);
             EXPECT_EQ(std::get<int32_t>(values[0]), 1);
             EXPECT_EQ(std::get<float>(values[1]), 0.5f);
             EXPECT_EQ(std::get<Symbol>(values[2]), "x"_sym);
         }},
        {"params without values",
         {field(0, "params", {s("amount")})},
         [&] {
             // A name with no values stores nothing and is logged instead.
             EXPECT_TRUE(device(4)->getParams().empty());
             expectDiagnostics(
                 {"Error receiving device parameter amount for plugin . No values received.\n"});
         }},
        {"modulators",
         {field(0, "modulators", {s("m"), s("attack"), f(0.2f)})},
         [&] { EXPECT_EQ(device(4)->getOrCreateModulator("m"_sym)->getParams().size(), 1u); }},
        {"modulators type",
         {field(0, "modulators", {s("m"), s("type"), s("lfo")})},
         [&] { EXPECT_EQ(device(4)->getOrCreateModulator("m"_sym)->getType(), DeviceModulator::LfoType); }},
        {"role",
         {field(0, "role", {s("instrument")})},
         [&] { EXPECT_EQ(device(4)->getRole(), RoleInstrument); }},
        {"role buddy", {field(0, "role", {s("buddy")})}, [&] { EXPECT_EQ(device(4)->getRole(), RoleBuddy); }},
        {"role midi_effect",
         {field(0, "role", {s("effect")}), field(0, "role", {s("midi_effect")})},
         [&] {
             // midi_effect after effect leaves the role at effect without a diagnostic, while an
             // unknown word leaves it not set and is logged.
             EXPECT_EQ(device(4)->getRole(), RoleEffect);
             expectDiagnostics({});
         }},
        {"role unknown",
         {field(0, "role", {s("dancer")})},
         [&] {
             EXPECT_EQ(device(4)->getRole(), RoleNotSet);
             expectDiagnostics({"Unknown device role dancer"});
         }},
        {"class",
         {field(0, "class", {s("blur")})},
         [&] {
             // A class marks the class known, stores its name, flags a change and reports one
             // deviceClass call.
             EXPECT_TRUE(device(4)->isClassKnown());
             EXPECT_EQ(device(4)->getClassName(), "blur"_sym);
             EXPECT_TRUE(device(4)->hasClassChanged());
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"deviceClass"});
         }},
        {"app", {field(0, "app", {i(1)})}, [&] { EXPECT_EQ(device(4)->getAppId(), 1); }},
        {"version", {field(0, "version", {i(3)})}, [&] { EXPECT_EQ(device(4)->getVersion(), 3); }},
        {"version with the three-part header",
         {message("/quenlark/device", {f(0), i(4), s("version"), i(3)})},
         [&] { EXPECT_EQ(device(4)->getVersion(), 3); }},
        {"time",
         {field(0, "time", {f(1.0f)})},
         [&] {
             // time is taken without changing the role or logging anything.
             EXPECT_EQ(device(4)->getRole(), RoleNotSet);
             expectDiagnostics({});
         }},
        {"path", {field(0, "path", {s("/p")})}, [&] { EXPECT_EQ(device(4)->getPath(), juce::String("/p")); }},
        {"clear",
         {field(0, "role", {s("effect")}), field(0, "class", {s("blur")}), field(0, "clear", {})},
         [&] {
             // clear resets the role but keeps the class; delete also forgets the class.
             EXPECT_EQ(device(4)->getRole(), RoleNotSet);
             EXPECT_TRUE(device(4)->isClassKnown());
         }},
        {"delete",
         {field(0, "role", {s("effect")}), field(0, "class", {s("blur")}), field(0, "delete", {})},
         [&] {
             EXPECT_EQ(device(4)->getRole(), RoleNotSet);
             EXPECT_FALSE(device(4)->isClassKnown());
         }},
        {"error",
         {field(0, "error", {s("MFL_RECEIVE_PORT_FAILED"), i(35000)})},
         [&] {
             // A receive port failure is a level 2 console message quoting the port sent, 35000.
             EXPECT_EQ(link.console.count(2,
                                          "Quenlark plugins unable to receive, UDP port 35000 is in use by "
                                          "another application. Please fix (close Max?)"),
                       1);
         }},
        {"error unknown",
         {field(0, "error", {s("OTHER"), i(1)})},
         [&] { expectDiagnostics({"Unknown plugin error OTHER"}); }},
        {"refreshneeded",
         {field(0, "refreshneeded", {})},
         [&] { expectDiagnostics({"** A MFL device says refresh is needed\n"}); }},
        {"maxversion",
         {field(0, "maxversion", {i(255)})},
         [&] { expectDiagnostics({"Max version is 0xff"}); }},
        {"an unknown field",
         {field(2.0f, "colour", {i(1)})},
         [&] { expectDiagnostics({"Device: unknown field colour sent at beat 2.000000"}); }},
    });
}

TEST_F(RouteTest, NativeDeviceFields) {
    const auto field = [](const char* name, std::initializer_list<OscArgument> values) {
        // Each native device message addresses device 5.
        return fieldMessage("/quenlark/native_device", {f(0), f(0), i(5)}, name, values);
    };
    // The native route maps audio_effect to the effect role but, unlike the device route, leaves
    // buddy as not set; type only creates the device.
    applyEach({
        {"is_rack", {field("is_rack", {i(1)})}, [&] { EXPECT_TRUE(device(5)->getIsRack()); }},
        {"is_drum_rack", {field("is_drum_rack", {i(1)})}, [&] { EXPECT_TRUE(device(5)->getIsDrumRack()); }},
        {"is_active", {field("is_active", {i(1)})}, [&] { EXPECT_TRUE(device(5)->isActive()); }},
        {"role", {field("role", {s("audio_effect")})}, [&] { EXPECT_EQ(device(5)->getRole(), RoleEffect); }},
        {"role buddy", {field("role", {s("buddy")})}, [&] { EXPECT_EQ(device(5)->getRole(), RoleNotSet); }},
        {"name",
         {field("name", {s("Rack")})},
         [&] { EXPECT_EQ(device(5)->getName(), juce::String("Rack")); }},
        {"chains",
         {field("chains", {i(2), i(3), i(0), i(4)})},
         [&] {
             // Of 2, 3, 0, 4 the 0 ends the list, leaving chains 2 and 3.
             ASSERT_EQ(device(5)->getChains().size(), 2u);
             EXPECT_EQ(device(5)->getChains()[1], chain(3));
         }},
        {"type", {field("type", {i(1)})}, [&] { EXPECT_EQ(state->getLiveDevices().size(), 1u); }},
    });
}

TEST_F(RouteTest, ChainFields) {
    const auto field = [](const char* name, std::initializer_list<OscArgument> values) {
        // Each chain message addresses chain 1.
        return fieldMessage("/quenlark/chain", {f(0), f(0), i(1)}, name, values);
    };
    // panning leaves volume at 1.0 and name only creates the chain; neither sets a field these
    // checks read.
    applyEach({
        {"devices",
         {field("devices", {i(5), i(0), i(7)})},
         [&] {
             // Of 5, 0, 7 only device 5 is kept, and one chainDevices call is made.
             ASSERT_EQ(chain(1)->getDevices().size(), 1u);
             EXPECT_EQ(chain(1)->getDevices()[0], device(5));
             EXPECT_EQ(listenerCalls(), std::vector<std::string>{"chainDevices"});
         }},
        {"mute", {field("mute", {i(1)})}, [&] { EXPECT_TRUE(chain(1)->getMute()); }},
        {"solo", {field("solo", {i(1)})}, [&] { EXPECT_TRUE(chain(1)->getSolo()); }},
        {"muted_via_solo",
         {field("muted_via_solo", {i(1)})},
         [&] { EXPECT_TRUE(chain(1)->getMutedViaSolo()); }},
        {"volume", {field("volume", {f(0.5f)})}, [&] { EXPECT_EQ(chain(1)->getVolume(), 0.5f); }},
        {"panning", {field("panning", {f(0.3f)})}, [&] { EXPECT_EQ(chain(1)->getVolume(), 1.0f); }},
        {"name", {field("name", {s("Chain")})}, [&] { EXPECT_EQ(state->getLiveChains().size(), 1u); }},
    });
}

} // namespace
} // namespace quenlark::foundation::live
