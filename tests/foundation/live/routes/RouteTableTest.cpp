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

#include <cmath>
#include <limits>

namespace quenlark::foundation::live {
namespace {

using foundation::testing::FakeLivePeer;
using foundation::testing::PeerMessage;

OscArgument i(int32_t value) {
    return OscArgument(value);
}
OscArgument f(float value) {
    return OscArgument(value);
}
OscArgument s(const std::string& value) {
    return OscArgument(value);
}

OscMessage message(const std::string& address, std::initializer_list<OscArgument> arguments) {
    OscMessage result(address);
    for (const auto& argument : arguments)
        result.addArgument(argument);
    return result;
}

// The eight routes of a connection, applied by address to a fresh set, with the
// listener calls, diagnostics and console messages recorded.
class RouteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link.start(foundation::testing::configFor(peer));
        routes.push_back(std::make_unique<TrackRoute>());
        routes.push_back(std::make_unique<ClipSlotRoute>());
        routes.push_back(std::make_unique<ClipRoute>());
        routes.push_back(std::make_unique<DeviceRoute>(*link.connection));
        routes.push_back(std::make_unique<NativeDeviceRoute>());
        routes.push_back(std::make_unique<ChainRoute>());
        routes.push_back(std::make_unique<ControlSurfaceRoute>(*link.connection));
        routes.push_back(std::make_unique<SongRoute>());
        link.diagnostics.clear();
    }

    // Offers the message to every route, as the connection does; false when none took it.
    bool apply(const OscMessage& oscMessage) {
        bool taken = false;
        for (const auto& route : routes) {
            if (route->matches(oscMessage.getAddress())) {
                route->handle(state, &link.listener, oscMessage);
                taken = true;
            }
        }
        return taken;
    }

    Transport& transport() { return state->getTransport(); }

    FakeLivePeer peer;
    foundation::testing::ConnectionHarness link;
    std::vector<std::unique_ptr<OscRoute>> routes;
    std::shared_ptr<LiveState> state = std::make_shared<LiveState>();
};

TEST_F(RouteTest, AddressesMatchExactlyWithATrailingSlashAllowed) {
    const char* addresses[] = {"/quenlark/track",          "/quenlark/clip_slot",     "/quenlark/clip",
                               "/quenlark/device",         "/quenlark/native_device", "/quenlark/chain",
                               "/quenlark/controlsurface", "/quenlark/song"};
    for (std::size_t index = 0; index < routes.size(); ++index) {
        EXPECT_EQ(routes[index]->getAddress(), addresses[index]);
        EXPECT_TRUE(routes[index]->matches(std::string(addresses[index]) + "/"));
    }
    EXPECT_FALSE(apply(message("/quenlark/Song", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_FALSE(apply(message("/quenlark/*", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_FALSE(apply(message("/quenlark/songs", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_TRUE(apply(message("/quenlark/song/", {f(0), f(0), s("tracks"), i(3)})));
    EXPECT_EQ(state->getTrackList().size(), 1u);
}

TEST_F(RouteTest, SongListsTracksAndKeepsTheTransport) {
    apply(message("/quenlark/song", {f(0), f(0), s("tracks"), i(3), i(0), i(5)}));
    apply(message("/quenlark/song", {f(0), f(0), s("return_tracks"), i(8), i(9)}));
    apply(message("/quenlark/song", {f(0), f(0), s("master_track"), i(10)}));
    apply(message("/quenlark/song", {f(0), f(2.5f), s("time0"), i(7)}));
    apply(message("/quenlark/song", {f(0), f(0), s("signature"), i(3), i(8)}));
    apply(message("/quenlark/song", {f(0), f(0), s("clip_trigger_quantization"), s("q_quarter_triplet")}));
    apply(message("/quenlark/song", {f(0), f(0), s("loop"), i(1), f(4.0f)}));

    ASSERT_EQ(state->getTrackList().size(), 1u);
    EXPECT_EQ(state->getTrackList()[0]->getId(), 3u);
    ASSERT_EQ(state->getReturnTracks().size(), 2u);
    EXPECT_EQ(state->getReturnTracks()[1]->getType(), TrackTypeReturn);
    EXPECT_EQ(state->getMasterTrack()->getType(), TrackTypeMaster);
    EXPECT_EQ(transport().getBeatAtStop(), 2.5f);
    EXPECT_EQ(transport().getSignatureNumerator(), 3);
    EXPECT_EQ(transport().getSignatureDenominator(), 8);
    EXPECT_EQ(transport().getLaunchQuantization(), 0.75f);
    EXPECT_TRUE(transport().getLoop());
    EXPECT_EQ(transport().getStartTime(), 4.0);
}

TEST_F(RouteTest, PlayingStartsAndStopsOnceWithTheSnapshotBeforeTheChange) {
    apply(message("/quenlark/song", {f(0), f(1), s("is_playing"), i(1), f(10.0f)}));
    apply(message("/quenlark/song", {f(0), f(1), s("is_playing"), i(1), f(10.0f)}));
    ASSERT_EQ(link.listener.calls.size(), 1u);
    EXPECT_EQ(link.listener.calls[0].name, "started");
    EXPECT_FALSE(link.listener.calls[0].state.isPlaying());
    EXPECT_TRUE(transport().isPlaying());
    EXPECT_EQ(transport().getStartTime(), 10.0);

    apply(message("/quenlark/song", {f(0), f(6), s("is_playing"), i(0), f(10.0f)}));
    ASSERT_EQ(link.listener.calls.size(), 2u);
    EXPECT_EQ(link.listener.calls[1].name, "stopped");
    EXPECT_TRUE(link.listener.calls[1].state.isPlaying());
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_EQ(transport().getBeatAtStop(), 6.0f);
}

TEST_F(RouteTest, TempoKeepsUnwarpedClipsInPlaceInSeconds) {
    const auto plain = state->getOrCreateClip(1);
    const auto warped = state->getOrCreateClip(2);
    const auto arranged = state->getOrCreateClip(3);
    for (const auto& clip : {plain, warped, arranged})
        clip->setStartTime(4.0f);
    warped->setWarping(true);
    arranged->setIsArrangementClip(true);

    apply(message("/quenlark/song", {f(0), f(8), s("tempo"), f(60), f(3.0f)}));
    EXPECT_FLOAT_EQ(plain->getStartTime(), 6.0f);
    EXPECT_FLOAT_EQ(warped->getStartTime(), 4.0f);
    EXPECT_FLOAT_EQ(arranged->getStartTime(), 4.0f);
    EXPECT_EQ(transport().getTempo(), 60.0);
    EXPECT_EQ(transport().getStartTime(), 3.0);
    ASSERT_EQ(link.listener.count("tempo"), 1);
    EXPECT_EQ(link.listener.calls[0].state.getTempo(), 60.0f);
}

TEST_F(RouteTest, ATempoThatIsNotAPositiveNumberChangesNothing) {
    const auto clip = state->getOrCreateClip(1);
    clip->setStartTime(4.0f);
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
    apply(message("/quenlark/controlsurface", {s("time"), f(1.0f)}));
    apply(message("/quenlark/song", {f(0), f(3), s("time0"), f(2.0f)}));
    const auto clip = state->getOrCreateClip(1);
    clip->setStartTime(4.0f);
    link.listener.calls.clear();
    const double offset = transport().getClockOffset();
    const double start = transport().getStartTime();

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
    EXPECT_EQ(transport().getBeatAtStop(), 3.0f);
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_FALSE(transport().getLoop());
    EXPECT_EQ(transport().getTempo(), 120.0);
    EXPECT_EQ(clip->getStartTime(), 4.0f);
    EXPECT_TRUE(link.listener.calls.empty());
    EXPECT_TRUE(link.connection->isControlSurfaceAlive()) << "the heartbeat still counts";

    apply(message("/quenlark/song", {f(0), f(0), s("is_playing"), i(1), f(0.0f)}));
    apply(message("/quenlark/song", {f(0), f(nan), s("is_playing"), i(0), f(0.0f)}));
    EXPECT_TRUE(transport().isPlaying()) << "a stop at a beat that is no number";
}

TEST_F(RouteTest, JumpsReportTheOldStartThenMove) {
    link.listener.observe = [this] { return std::to_string(transport().getStartTime()); };
    apply(message("/quenlark/song", {f(0), f(0), s("is_playing"), i(1), f(990.0f)}));
    apply(message("/quenlark/song", {f(0), f(0), s("transportjumpedback"), f(995.0f)}));
    apply(message("/quenlark/song", {f(0), f(0), s("transportjumpedforward"), f(998.0f)}));
    ASSERT_EQ(link.listener.count("jumped"), 2);
    const auto& back = link.listener.calls[1];
    const auto& forward = link.listener.calls[2];
    EXPECT_EQ(back.observed, std::to_string(990.0)) << "told before the start moves";
    EXPECT_NEAR(back.state.getBeat(), (link.now - 0.01 - 990.0) * 2.0, 1e-4) << "the beat before the jump";
    EXPECT_EQ(forward.observed, std::to_string(995.0));
    EXPECT_NEAR(forward.state.getBeat(), (link.now - 0.01 - 995.0) * 2.0, 1e-4);
    EXPECT_EQ(transport().getStartTime(), 998.0);
}

TEST_F(RouteTest, TracksTakeEveryField) {
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("name"), s("Video")}));
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("name"), s("Video")}));
    EXPECT_EQ(link.listener.count("trackNames"), 2);
    const auto track = state->getOrCreateTrack(0);
    EXPECT_EQ(track->getName(), juce::String("Video"));

    apply(message("/quenlark/track", {f(0), f(0), i(0), s("send"), i(11), f(0.5f)}));
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("send"), i(12), f(0.7f)}));
    EXPECT_EQ(track->getSends()[11], 0.5f);
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("mute"), i(2)}));
    EXPECT_FALSE(track->getMute());
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("mute"), i(1)}));
    EXPECT_TRUE(track->getMute());
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("output_routing_type"), i(-4), i(5)}));
    EXPECT_EQ(track->getOutputRoutingTrack(), -4);
    EXPECT_EQ(track->getOutputRoutingType(), 5);
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("input_routing_channel"), s("Pre FX")}));
    EXPECT_EQ(track->getInputRoutingChannel(), "Pre FX"_sym);
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("clip_slots"), i(21), i(22)}));
    EXPECT_EQ(track->getClipSlots().size(), 2u);
    apply(message("/quenlark/track", {f(0), f(0), i(0), s("volume"), f(0.85f)}));
    EXPECT_EQ(track->getVolume(), 0.85f);
}

TEST_F(RouteTest, WronglyTypedHeadersAreReportedAndDropped) {
    EXPECT_TRUE(apply(message("/quenlark/song", {i(0), f(0), s("tracks"), i(3)})));
    EXPECT_TRUE(apply(message("/quenlark/track", {f(0), f(0), f(3), s("mute"), i(1)})));
    EXPECT_TRUE(apply(message("/quenlark/chain", {f(0), f(0), s("x"), s("mute"), i(1)})));
    EXPECT_TRUE(apply(message("/quenlark/device", {i(0), f(1), i(9), s("version"), i(3)})));
    EXPECT_TRUE(apply(message("/quenlark/native_device", {f(0), f(0), s("9"), s("name"), s("x")})));
    EXPECT_TRUE(state->getTracks().empty());
    EXPECT_TRUE(state->getChains().empty());
    EXPECT_TRUE(state->getDevices().empty());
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
    for (const auto& shortMessage : shortMessages)
        EXPECT_TRUE(apply(shortMessage));
    EXPECT_TRUE(state->getTracks().empty());
    EXPECT_TRUE(state->getClips().empty());
    EXPECT_TRUE(state->getClipSlots().empty());
    EXPECT_TRUE(state->getDevices().empty());
    EXPECT_TRUE(state->getChains().empty());
    EXPECT_EQ(transport().getTempo(), 120.0);
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_FALSE(link.connection->isControlSurfaceAlive());
    EXPECT_TRUE(link.listener.calls.empty());
    link.console.deliverPending();
    EXPECT_TRUE(link.console.messages.empty());
}

TEST_F(RouteTest, ClipsAndSlotsFollowTheirFields) {
    apply(message("/quenlark/clip", {f(0), f(16.5f), i(7), s("playing_mode"), i(2)}));
    const auto clip = state->getOrCreateClip(7);
    EXPECT_EQ(clip->getStatus(), ClipStatusPlaying);
    EXPECT_EQ(clip->getStatusBeat(), 16.5f);
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("playing_mode"), i(7)}));
    EXPECT_EQ(clip->getStatus(), ClipStatusNotSet);
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("looping"), i(2)}));
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("muted"), i(2)}));
    EXPECT_TRUE(clip->getLooping());
    EXPECT_FALSE(clip->getMuted());
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("file_path"), s("/media/a.mov")}));
    EXPECT_EQ(clip->getFilePath(), "/media/a.mov");
    apply(message("/quenlark/clip", {f(0), f(0), i(8), s("clear")}));
    EXPECT_EQ(state->getLiveClips().size(), 2u);

    apply(message("/quenlark/clip_slot", {f(0), f(0), i(30), s("clip"), i(7)}));
    const auto slot = state->getOrCreateClipSlot(30);
    EXPECT_EQ(slot->getClip(), clip);
    apply(message("/quenlark/clip_slot", {f(0), f(0), i(30), s("has_clip"), i(1)}));
    EXPECT_TRUE(slot->hasClip());
    apply(message("/quenlark/clip_slot", {f(0), f(0), i(30), s("has_clip"), i(0)}));
    EXPECT_FALSE(slot->hasClip());
}

TEST_F(RouteTest, WarpMarkersNeedFourValues) {
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("name"), s("Loop")}));
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("warping"), i(1)}));
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("warp_markers"), f(0), f(0), f(1), f(2)}));
    const auto clip = state->getOrCreateClip(7);
    ASSERT_NE(clip->getWarpMarkers(), nullptr);
    apply(message("/quenlark/clip", {f(0), f(0), i(7), s("warp_markers"), f(0), f(0), f(5)}));
    EXPECT_EQ(link.console.count(2, "Invalid Warp Markers for clip Loop. Press Save in Clip View."), 1);
    EXPECT_FLOAT_EQ(clip->getWarpMarkers()->beatToTime(1.0f).seconds, 0.5f);
}

TEST_F(RouteTest, DevicesTakeBothHeadersAndTheirFields) {
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("version"), i(3)}));
    apply(message("/quenlark/device", {f(0), i(5), s("version"), i(3)}));
    EXPECT_EQ(state->getOrCreateDevice(4)->getVersion(), 3);
    EXPECT_EQ(state->getOrCreateDevice(5)->getVersion(), 3);

    apply(message("/quenlark/device", {f(0), f(0), i(4), s("params"), s("amount")}));
    EXPECT_TRUE(state->getOrCreateDevice(4)->getParams().empty());
    EXPECT_EQ(link.diagnostics.back(),
              "Error receiving device parameter amount for plugin . No values received.\n");
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("params"), s("amount"), i(1), f(0.5f), s("x")}));
    const auto& values = state->getOrCreateDevice(4)->getParams().at(0)->getValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(std::get<int32_t>(values[0]), 1);
    EXPECT_EQ(std::get<float>(values[1]), 0.5f);
    EXPECT_EQ(std::get<Symbol>(values[2]), "x"_sym);

    apply(message("/quenlark/device", {f(0), f(0), i(4), s("notes"), i(60), i(100)}));
    ASSERT_EQ(state->getOrCreateDevice(4)->getNoteBuffer().size(), 1u);
    EXPECT_EQ(state->getOrCreateDevice(4)->getNoteBuffer()[0]->getNote(), 60);

    apply(message("/quenlark/device", {f(0), f(0), i(4), s("role"), s("buddy")}));
    EXPECT_EQ(state->getOrCreateDevice(4)->getRole(), RoleBuddy);
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("role"), s("buddy")}));
    EXPECT_EQ(state->getOrCreateDevice(5)->getRole(), RoleNotSet);
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("role"), s("audio_effect")}));
    EXPECT_EQ(state->getOrCreateDevice(5)->getRole(), RoleEffect);
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("delete")}));
    EXPECT_EQ(state->getOrCreateDevice(4)->getRole(), RoleNotSet);

    apply(message("/quenlark/device", {f(0), f(2.0f), i(4), s("colour"), i(1)}));
    EXPECT_EQ(link.diagnostics.back(), "Device: unknown field colour sent at beat 2.000000");
}

TEST_F(RouteTest, AClassAnnouncementIsAnsweredEveryTime) {
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("class"), s("blur")}));
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("params"), s("amount"), f(0.5f)}));
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("class"), s("blur")}));
    const auto device = state->getOrCreateDevice(4);
    EXPECT_EQ(device->getParams().size(), 1u);
    EXPECT_TRUE(device->hasClassChanged());
    EXPECT_EQ(link.listener.count("deviceClass"), 2);
    ASSERT_TRUE(peer.waitFor(
        [&](const PeerMessage&) { return peer.receivedWithAddress("/quenlark/response").size() >= 4; }));
    const auto reply = peer.receivedWithAddress("/quenlark/response")[0];
    EXPECT_EQ(reply.typeTags, "is");
    EXPECT_EQ(reply.intAt(0), 4);
    EXPECT_EQ(reply.stringAt(1), "engineConnected");
}

TEST_F(RouteTest, AnUnknownModulatorTypeFails) {
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("type")}));
    EXPECT_TRUE(state->getOrCreateDevice(4)->getModulators().empty()) << "a type without its word";
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("attack"), f(0.2f)}));
    const auto modulator = state->getOrCreateDevice(4)->getOrCreateModulator("m"_sym);
    EXPECT_EQ(modulator->getParams().size(), 1u);
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("type"), s("lfo")}));
    EXPECT_EQ(modulator->getType(), DeviceModulator::LfoType);
    try {
        apply(message("/quenlark/device", {f(0), f(0), i(4), s("modulators"), s("m"), s("type"), s("foo")}));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown Device Modulator type foo");
    }
}

TEST_F(RouteTest, ADeviceAskingForARefreshIsPassedOn) {
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("refreshneeded")}));
    EXPECT_EQ(link.diagnostics.back(), "** A MFL device says refresh is needed\n");
    ASSERT_TRUE(peer.waitFor(
        [&](const PeerMessage&) { return peer.receivedWithAddress("/quenlark/dummy").size() >= 2; }));
    EXPECT_EQ(peer.receivedWithAddress("/quenlark/dummy")[0].typeTags, "");
}

TEST_F(RouteTest, ChainsAndRacksListTheirParts) {
    apply(message("/quenlark/chain", {f(0), f(0), i(1), s("devices"), i(5), i(0), i(7)}));
    EXPECT_EQ(state->getOrCreateChain(1)->getDevices().size(), 1u);
    EXPECT_EQ(link.listener.count("chainDevices"), 1);
    apply(message("/quenlark/chain", {f(0), f(0), i(1), s("solo"), i(1)}));
    EXPECT_TRUE(state->getOrCreateChain(1)->getSolo());
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("is_rack"), i(1)}));
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("chains"), i(2), i(3)}));
    EXPECT_TRUE(state->getOrCreateDevice(5)->getIsRack());
    EXPECT_EQ(state->getOrCreateDevice(5)->getChains().size(), 2u);
    EXPECT_EQ(state->getLiveChains().size(), 3u);
    EXPECT_EQ(state->getLiveDevices().size(), 1u) << "the list ends at its first 0";
}

TEST_F(RouteTest, TheFirstActiveClassedDeviceBecomesTheArbiter) {
    apply(message("/quenlark/song", {f(0), f(0), s("tracks"), i(1)}));
    apply(message("/quenlark/chain", {f(0), f(0), i(1), s("devices"), i(5)}));
    apply(message("/quenlark/device", {f(0), f(0), i(5), s("class"), s("blur")}));
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("is_active"), i(1)}));
    apply(message("/quenlark/native_device", {f(0), f(0), i(5), s("is_active"), i(1)}));
    ASSERT_TRUE(peer.waitForAddress("/quenlark/arbiterId"));
    peer.waitFor([](const PeerMessage&) { return false; }, std::chrono::milliseconds(50));
    const auto announcements = peer.receivedWithAddress("/quenlark/arbiterId");
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].intAt(0), 5);
}

TEST_F(RouteTest, TheControlSurfaceDrivesTheHandshake) {
    apply(message("/quenlark/controlsurface", {s("version"), i(5)}));
    EXPECT_EQ(link.connection->getControlSurfaceVersion(), "1.0.5");
    apply(message("/quenlark/controlsurface", {s("time"), f(1.0f)}));
    EXPECT_TRUE(link.connection->isControlSurfaceAlive());
    EXPECT_EQ(transport().getClockOffset(), link.now - 1.0);
    apply(message("/quenlark/controlsurface", {s("log"), s("hello")}));
    apply(message("/quenlark/controlsurface", {s("refreshneeded")}));
    apply(message("/quenlark/controlsurface", {s("dance")}));
    EXPECT_EQ(link.diagnostics, (std::vector<std::string>{"++ Control surface: hello\n",
                                                          "** Control surface says refresh is needed",
                                                          "Control surface: unknown message dance\n"}));
    apply(message("/quenlark/controlsurface", {s("error"), s("CS_RECEIVE_SOCKET_FAILED"), i(34000)}));
    apply(message("/quenlark/controlsurface", {s("error"), s("CS_VERSION_FILE_NOT_FOUND"), s("/v")}));
    apply(message("/quenlark/controlsurface", {s("error"), s("OTHER"), i(0)}));
    EXPECT_EQ(
        link.console.count(
            2,
            "Control surface unable to connect, UDP port 34000 might be in use. Please fix and reload song"),
        1);
    EXPECT_EQ(link.console.count(2, "Control surface couldn't find version file at /v"), 1);
    EXPECT_EQ(link.console.count(1, "Unknown control surface error OTHER"), 1);
}

TEST_F(RouteTest, DeviceErrorsReachTheConsoleOrTheDiagnostics) {
    apply(
        message("/quenlark/device", {f(0), f(0), i(4), s("error"), s("MFL_RECEIVE_PORT_FAILED"), i(35000)}));
    EXPECT_EQ(link.console.count(2, "Quenlark plugins unable to receive, UDP port 35000 is in use by another "
                                    "application. Please fix (close Max?)"),
              1);
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("error"), s("OTHER"), i(1)}));
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("maxversion"), i(255)}));
    apply(message("/quenlark/device", {f(0), f(0), i(4), s("role"), s("dancer")}));
    EXPECT_EQ(link.diagnostics, (std::vector<std::string>{"Unknown plugin error OTHER", "Max version is 0xff",
                                                          "Unknown device role dancer"}));
}

} // namespace
} // namespace quenlark::foundation::live
