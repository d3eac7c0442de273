/*
 * Tests the external-input instrument against a fake Live peer, a fake capture backend and a
 * frame-sharing writer, inside a GL test fixture. Each test builds an InstrumentHarness for the
 * "externalIn" class at a given version, sets parameters as device messages would, renders frames
 * and then checks the chosen input, the replies sent to the peer, the captured log or the target's
 * pixels. The reply helpers filter the peer's "/quenlark/response" messages down to one device on
 * the first device port, and waitForReplies blocks until enough have arrived. Camera lookups that
 * miss are checked by counting the backend's listings while a replaced clock is moved by hand.
 */
#include "plugins/instruments/external/ExternalIn.h"
#include "foundation/live/LiveEngineBase.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/util/TimeSource.h"
#include "media/inputs/InputResourceManager.h"
#include "platform/framesharing/FrameWriter.h"
#include "plugins/instruments/external/CaptureLabel.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/media/inputs/FakeCaptureBackend.h"
#include "tests/platform/framesharing/ChildProcess.h"
#include "tests/plugins/instruments/support/InstrumentHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using instruments_testing::InstrumentHarness;
using quenlark::foundation::LiveEngineBase;
using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;
using quenlark::foundation::testing::FakeLivePeer;
using quenlark::foundation::testing::MessageLoop;
using quenlark::foundation::testing::PeerMessage;
using quenlark::lumatrope::InputResourceManager;
using quenlark::lumatrope::testing::FakeCaptureBackend;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::LogCapture;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;
using quenlark::platform::capture::testing::FakeCaptureDevice;
using quenlark::platform::framesharing::FrameWriter;
using quenlark::platform::framesharing::testing::uniqueSenderName;

using ExternalInOnMesa = GlTest;

// Two cameras of one name and a third, each with its own ID text. (IDs that differ only in
// their last character would share the first 8 digits of their hashes.)
const std::vector<quenlark::platform::capture::CaptureDeviceInfo> cameras = {
    {"Twin Cam", "/dev/v4l/by-id/usb-Twin_Cam_1-video-index0", "/dev/video0"},
    {"Twin Cam", "/dev/v4l/by-id/usb-Twin_Cam_2-video-index0", "/dev/video1"},
    {"Desk", "a", "/dev/video2"},
};

// Reaches ExternalIn's own accessors; the reference dynamic_cast throws std::bad_cast if the
// harness made another type.
ExternalIn& externalIn(InstrumentHarness& rig) {
    return dynamic_cast<ExternalIn&>(rig.instrument());
}

// Renders into a fresh 8 x 4 target with a default transport state and drops it, so callers use it
// only for what a frame does to the instrument.
void renderFrame(InstrumentHarness& rig, const SidechainTextures& sidechains = {}) {
    rig.renderFrame(makeFbo({8, 4}), {}, sidechains);
}

// The device's replies as the Live side's first device port receives them: the field, then
// the values, each with its OSC type.
struct Reply {
    // The response's second argument.
    std::string field;
    // Type tags of the values only: the first two tags, for the device ID and the field, are cut
    // off.
    std::string valueTypes;
    // Every argument from the third on, read as text.
    std::vector<std::string> values;
};

// Rebuilt from every response the peer has received so far, so each call also returns earlier
// replies and indexes count from the first reply ever sent.
std::vector<Reply> repliesTo(FakeLivePeer& peer, std::int32_t deviceId) {
    std::vector<Reply> replies;
    for (const auto& message : peer.receivedWithAddress("/quenlark/response")) {
        // Responses on another port or for another device are skipped.
        if (message.receivedOnPort != peer.ports().deviceA || message.intAt(0) != deviceId)
            continue;
        // substr(2) drops the tags of the ID and field arguments, leaving one tag per value.
        Reply reply{message.stringAt(1), message.typeTags.substr(2), {}};
        for (std::size_t index = 2; index < message.arguments.size(); ++index)
            reply.values.push_back(message.stringAt(index));
        replies.push_back(reply);
    }
    return replies;
}

// Returns all replies once at least count exist, which may be more than count if more arrived.
std::vector<Reply> waitForReplies(FakeLivePeer& peer, std::int32_t deviceId, std::size_t count) {
    peer.waitFor([&](const PeerMessage&) { return repliesTo(peer, deviceId).size() >= count; });
    return repliesTo(peer, deviceId);
}

std::vector<std::string> fieldsOf(const std::vector<Reply>& replies) {
    std::vector<std::string> fields;
    for (const auto& reply : replies)
        fields.push_back(reply.field);
    return fields;
}

// rfind(start, 0) only tests position 0, so text matching later in a line does not count.
int linesStartingWith(const LogCapture& log, const std::string& start) {
    std::istringstream lines(log.text());
    int found = 0;
    for (std::string line; std::getline(lines, line);)
        found += line.rfind(start, 0) == 0 ? 1 : 0;
    return found;
}

// The lists go out at construction, on reset and on every change the discoverer broadcasts;
// a version-2 device holding a plain name gets the devices of that name listed by it, until
// it chooses a labelled entry.
TEST_F(ExternalInOnMesa, SendsTheDeviceAndSenderListsInOrderWithTheirTypes) {
    // The loop is pumped with runPending after the discoverer broadcasts a change.
    MessageLoop loop;
    FakeLivePeer peer;
    // The engine is configured for the fake peer, so the instrument's replies reach it.
    LiveEngineBase engine({0, 1}, quenlark::foundation::testing::configFor(peer));
    // The backend lists the three cameras with delivery turned off in its script.
    FakeCaptureBackend backend(cameras, {.delivers = false});
    const auto senderName = uniqueSenderName("externalIn");
    FrameWriter writer(senderName);
    // A unique sender publishes one 1 x 1 pixel, so its name appears in the sender list.
    const std::uint8_t pixel[] = {1, 2, 3, 255};
    ASSERT_TRUE(writer.publish(pixel, 1, 1, 4, false));
    const auto manager = InputResourceManager::getInstance();

    // Version 2, the version at which a plain device name triggers the name-only list described
    // above.
    InstrumentHarness rig("externalIn", 2);
    ASSERT_TRUE(rig.exists());
    // Replies carry the device ID as an int32, so it is narrowed to compare with intAt(0).
    const auto id = static_cast<std::int32_t>(rig.instrument().getDevice()->getId());
    // Construction sends two lists: capture devices first, then senders.
    auto replies = waitForReplies(peer, id, 2);
    ASSERT_EQ(fieldsOf(replies), (std::vector<std::string>{"captureDevices", "syphonServers"}));
    // The twins get labels with different digits; the lone camera's label is given as literal
    // expected text.
    const std::vector<std::string> labels = {captureLabel("Twin Cam", cameras[0].id),
                                             captureLabel("Twin Cam", cameras[1].id), "Desk (ID 97)"};
    EXPECT_NE(labels[0], labels[1]);
    EXPECT_EQ(replies[0].valueTypes, "sss");
    EXPECT_EQ(replies[0].values, labels);
    const auto& senders = replies[1].values;
    // Every sender value is a string.
    ASSERT_EQ(replies[1].valueTypes, std::string(senders.size(), 's'));
    // Senders come in pairs: a first entry the test expects to be a single space, then the
    // sender's name.
    ASSERT_EQ(senders.size() % 2, 0u);
    bool listed = false;
    for (std::size_t index = 0; index < senders.size(); index += 2) {
        EXPECT_EQ(senders[index], " ");
        listed = listed || senders[index + 1] == senderName;
    }
    EXPECT_TRUE(listed);

    // At version 2 input 0 is the capture-device kind (see the version test below).
    rig.set("input", {0});
    // A plain name both twins share: the first listed camera is opened, and the devices of that
    // name are listed by it (replies[2]).
    rig.set("captureDevice", {Symbol("Twin Cam")});
    renderFrame(rig);
    renderFrame(rig); // the name is already held: nothing is sent again
    EXPECT_EQ(externalIn(rig).getInput(), manager->getDeviceInputResource(cameras[0].id));
    // Choosing a labelled entry ends the plain-name listing, so the labelled list goes out again
    // (replies[3]).
    rig.set("captureDevice", {Symbol(labels[1])});
    renderFrame(rig);
    EXPECT_EQ(externalIn(rig).getInput(), manager->getDeviceInputResource(cameras[1].id));
    // Reset sends both lists again, which makes six replies in all.
    rig.instrument().reset();
    replies = waitForReplies(peer, id, 6);
    EXPECT_EQ(fieldsOf(replies),
              (std::vector<std::string>{"captureDevices", "syphonServers", "captureDevices", "captureDevices",
                                        "captureDevices", "syphonServers"}));
    // Both twins appear by their plain name, while the lone camera keeps its label.
    EXPECT_EQ(replies[2].values, (std::vector<std::string>{"Twin Cam", "Twin Cam", "Desk (ID 97)"}));
    EXPECT_EQ(replies[3].values, labels);

    // The broadcast, delivered by runPending, sends both lists once more, as replies 6 and 7.
    manager->getDiscoverer()->sendChangeMessage();
    loop.runPending();
    replies = waitForReplies(peer, id, 8);
    ASSERT_GE(replies.size(), 8u);
    EXPECT_EQ(replies[6].field, "captureDevices");
    EXPECT_EQ(replies[7].field, "syphonServers");
}

TEST_F(ExternalInOnMesa, OpensTheDeviceWhoseDigitsMatchAndLogsEachFailureOnce) {
    MessageLoop loop;
    FakeCaptureBackend backend(cameras, {.delivers = false});
    const auto manager = InputResourceManager::getInstance();
    // Version 4.
    InstrumentHarness rig("externalIn", 4);
    rig.set("input", {0});
    // The name in the label does not count: only the digits choose the device.
    rig.set("captureDevice", {Symbol("Renamed (ID " + captureIdDigits(cameras[1].id) + ")")});
    renderFrame(rig);
    EXPECT_EQ(externalIn(rig).getInput(), manager->getDeviceInputResource(cameras[1].id));
    // With "Off" the instrument holds no input.
    rig.set("captureDevice", {Symbol("Off")});
    renderFrame(rig);
    EXPECT_EQ(externalIn(rig).getInput(), nullptr);

    // The capture starts here, so only lines from the missing lookups below are counted.
    LogCapture log;
    // Each missing value is rendered for three frames; an ID label is reported by its digits, a
    // plain name by the name, and each only once.
    for (const std::string missing : {"Twin Cam (ID 999)", "Nobody"}) {
        rig.set("captureDevice", {Symbol(missing)});
        for (int frame = 0; frame < 3; ++frame)
            renderFrame(rig);
    }
    EXPECT_EQ(log.count("Device not found: ID '999'"), 1);
    EXPECT_EQ(log.count("Device not found: device name 'Nobody'"), 1);
    EXPECT_EQ(externalIn(rig).getInput(), nullptr);
}

TEST_F(ExternalInOnMesa, ADeviceThatWillNotOpenIsLoggedOnceWithItsShortenedId) {
    MessageLoop loop;
    // Every device fails at its Open step.
    FakeCaptureBackend backend(cameras, {.failing = FakeCaptureDevice::Step::Open});
    InstrumentHarness rig("externalIn", 4);
    rig.set("input", {0});
    rig.set("captureDevice", {Symbol(captureLabel("Twin Cam", cameras[0].id))});
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        renderFrame(rig);
    // The ID is cut after its first eight characters and followed by "...", and over three frames
    // the line appears only once.
    EXPECT_EQ(
        linesStartingWith(log, "Failed to open device \"Twin Cam\" (ID: /dev/v4l...): Failed to create"), 1)
        << log.text();
    EXPECT_EQ(externalIn(rig).getInput(), nullptr);
}

// A device that is missing or will not open is looked for again once a second, or at once
// when the discoverer reports a change, rather than on every frame.
TEST_F(ExternalInOnMesa, AMissingOrFailingDeviceIsLookedForOnceASecondOrOnANotice) {
    struct Case {
        const char* what;
        FakeCaptureDevice::Script script;
        std::string value;
    };
    const Case cases[] = {
        {"will not open",
         {.failing = FakeCaptureDevice::Step::Open},
         captureLabel("Twin Cam", cameras[0].id)},
        {"missing", {.delivers = false}, "Twin Cam (ID 999)"},
    };
    // Each case gets its own loop, clock, backend and instrument, so nothing carries over between
    // cases.
    for (const auto& each : cases) {
        MessageLoop loop;
        double now = 50.0;
        // The time source reads now, so the test moves the clock by hand, starting at 50 seconds.
        quenlark::foundation::ScopedTimeSource clock([&] { return now; });
        FakeCaptureBackend backend(cameras, each.script);
        InstrumentHarness rig("externalIn", 4);
        rig.set("input", {0});
        rig.set("captureDevice", {Symbol(each.value)});
        // The instrument's own scans: each device it opens lists the devices once more.
        const auto scansOver = [&](int frames) {
            const int before = backend.listed - backend.opened;
            // The clock advances 1/60 s per frame, so 60 frames run from 50.0 to about 50.983.
            for (int frame = 0; frame < frames; ++frame, now += 1.0 / 60.0)
                renderFrame(rig);
            return backend.listed - backend.opened - before;
        };
        // The frame at 50.0 scans; the other 59 frames fall within the same second.
        EXPECT_EQ(scansOver(60), 1) << each.what << ": the first frame looks, the rest of the second not";
        // Set to exactly one second after the first scan, so the next frame scans again.
        now = 51.0;
        EXPECT_EQ(scansOver(1), 1) << each.what << ": a second later";
        // The notice makes the next frame scan at once, though the clock is only just past 51.
        InputResourceManager::getInstance()->getDiscoverer()->sendChangeMessage();
        loop.runPending();
        EXPECT_EQ(scansOver(1), 1) << each.what << ": after a notice";
        // Without a new notice the next 30 frames, half a second, do not scan.
        EXPECT_EQ(scansOver(30), 0) << each.what;
        EXPECT_EQ(externalIn(rig).getInput(), nullptr) << each.what;
    }
}

TEST_F(ExternalInOnMesa, KindsAndQuarterTurnsFollowTheDeviceVersion) {
    struct Case {
        int version;
        const char* parameter;
        int value;
        int kind;
        int turns;
    };
    // Version 1 maps input 0, 1 and 2 to track, shared frames and capture device, and any other
    // value to no input; version 4 keeps an unknown kind 7 as given. Quarter turns pass through at
    // version 3, while version 4 subtracts 2 (3 gives 1, 0 gives -2).
    const Case cases[] = {
        {1, "input", 0, ExternalIn::Track, 0},
        {1, "input", 1, ExternalIn::SharedFrames, 0},
        {1, "input", 2, ExternalIn::CaptureDevice, 0},
        {1, "input", 3, ExternalIn::NoInput, 0},
        {1, "input", 7, ExternalIn::NoInput, 0},
        {2, "input", 0, ExternalIn::CaptureDevice, 0},
        {4, "input", 7, 7, 0},
        {3, "quarterTurns", 3, ExternalIn::NoInput, 3},
        {4, "quarterTurns", 3, ExternalIn::NoInput, 1},
        {4, "quarterTurns", 0, ExternalIn::NoInput, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.parameter << " " << c.value);
        // A fresh instrument for each case; parameters left unset give kind NoInput and 0 turns.
        InstrumentHarness rig("externalIn", c.version);
        rig.set(c.parameter, {c.value});
        renderFrame(rig);
        EXPECT_EQ(externalIn(rig).getInputKind(), c.kind);
        EXPECT_EQ(externalIn(rig).getQuarterTurns(), c.turns);
    }
}

// A 2 x 2 picture from another program: red top left, green top right, blue bottom left,
// white bottom right.
class SharedFramesOnMesa : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // Row-major RGBA bytes, top row first: red, green, then blue, white.
        const std::uint8_t quadrants[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        // Published as 2 x 2 pixels with 8 bytes, two pixels of four, per row.
        ASSERT_TRUE(writer.publish(quadrants, 2, 2, 8, false));
    }

    // The instrument's picture of the sender on a target of that size, in the stretch
    // mode, turned by the device's "quarterTurns" value (version 4: 2 is no turn).
    std::shared_ptr<quenlark::lumatrope::Fbo> show(glm::ivec2 size, int stretchMode, int turnsValue) {
        InstrumentHarness rig("externalIn", 4);
        rig.set("input", {1});
        // The sender is chosen by a pair shaped like the list's entries: a space, then the name.
        rig.set("syphonServer", {Symbol(" "), Symbol(senderName)});
        rig.set("syphonStretchMode", {stretchMode});
        rig.set("quarterTurns", {turnsValue});
        auto target = makeFbo(size);
        rig.renderFrame(target);
        return target;
    }

    // Declared before writer, so it is initialized first and writer is constructed with it.
    const std::string senderName = uniqueSenderName("shown");
    FrameWriter writer{senderName};
};

// clear, all zero, is what pixels outside the drawn picture read.
const Rgba8 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255),
    clear(0, 0, 0, 0);

// Corners read from the top left, clockwise.
std::vector<Rgba8> corners(const std::shared_ptr<quenlark::lumatrope::Fbo>& target) {
    // Pixel rows count from the bottom, so the top row is the last one.
    const int right = target->getWidth() - 1, top = target->getHeight() - 1;
    return {pixelAt(target, 0, top), pixelAt(target, right, top), pixelAt(target, right, 0),
            pixelAt(target, 0, 0)};
}

TEST_F(SharedFramesOnMesa, TheSendersPictureIsStretchedTurnedOrFitted) {
    // Stretch mode 2 with turn value 2, which is no turn: the corners come out as published.
    EXPECT_EQ(corners(show({4, 4}, 2, 2)), (std::vector<Rgba8>{red, green, white, blue}));
    // One quarter turn clockwise: the left column becomes the top row.
    EXPECT_EQ(corners(show({4, 4}, 2, 3)), (std::vector<Rgba8>{blue, red, green, white}));
    // Fitted into a wide target, unturned and turned: the square picture in the middle.
    for (const int turns : {2, 3}) {
        SCOPED_TRACE(turns);
        // Mode 0 fits the square picture into the 8 x 4 target as a 4 x 4 square at x 2 to 5,
        // which leaves the target's corners clear; (2, 3) is the square's top-left pixel and (5,
        // 0) its bottom-right.
        const auto fitted = show({8, 4}, 0, turns);
        EXPECT_EQ(corners(fitted), std::vector<Rgba8>(4, clear));
        EXPECT_EQ(pixelAt(fitted, 2, 3), turns == 2 ? red : blue);
        EXPECT_EQ(pixelAt(fitted, 5, 0), turns == 2 ? white : green);
    }
}

TEST_F(ExternalInOnMesa, ATrackInputShowsTheTapAsItIs) {
    InstrumentHarness rig("externalIn", 4);
    // The track input at version 4.
    rig.set("input", {2});
    rig.set("inputTrack", {0});
    // Registers track 5's "Pre FX" tap under the inputTrack key.
    rig.set("sidechains", {5, Symbol("Pre FX")});
    const auto tap = makeFbo({8, 4}, Rgba8(10, 20, 30, 40));
    auto target = makeFbo({8, 4});
    // The tap texture is supplied under the inputTrack key as this frame's sidechain.
    rig.renderFrame(target, {}, {{Symbol("inputTrack"), tap}});
    // Track 0 names no track, so the other parameter's tap stands.
    const auto registered = rig.instrument().getSidechains();
    ASSERT_EQ(registered.count(Symbol("inputTrack")), 1u);
    EXPECT_EQ(registered.at(Symbol("inputTrack")), (TrackOutputKey{5, Symbol("Pre FX")}));
    // The tap's colour, alpha included, reaches the target unchanged.
    EXPECT_EQ(pixelAt(target, 3, 2), Rgba8(10, 20, 30, 40));

    // A pre-filled target: with no sidechain texture this frame, the instrument draws nothing over
    // it.
    target = makeFbo({8, 4}, Rgba8(1, 2, 3, 4));
    rig.renderFrame(target); // no image for the input: nothing drawn
    EXPECT_EQ(pixelAt(target, 3, 2), Rgba8(1, 2, 3, 4));
}

} // namespace
