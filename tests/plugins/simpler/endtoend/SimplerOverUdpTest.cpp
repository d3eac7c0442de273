// A "simpler" device driven over loopback UDP by a stand-in for the Live side that speaks
// through liblo: the engine mirrors the set, makes the sampler, decodes its clip frame by
// frame and draws the frame a note reaches, while the device hears back what it expects.
#include "tests/engine/support/Scene.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/plugins/simpler/support/SamplerFixtures.h"
#include "tests/plugins/simpler/support/SteppedDecodingClock.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using quenlark::foundation::testing::FakeLivePeer;
using quenlark::foundation::testing::liveField;
using quenlark::foundation::testing::PeerMessage;
using quenlark::foundation::testing::PeerOutMessage;
using quenlark::lumatrope::testing::SamplerFixtures;
using quenlark::lumatrope::testing::SteppedDecodingClock;

// Ids the fake peer uses throughout the set it sends; replies() keeps only replies carrying
// deviceId, so changing it changes which replies the test sees.
constexpr int trackId = 1;
constexpr int masterId = 2;
constexpr int deviceId = 10;
// The test reads the master buffer's pixel at (32, 24), the centre of this size, so the two change
// together.
const glm::ivec2 renderSize{64, 48};

// Each test gets a fresh fake peer and config; the engine is made in the test body, after the
// constructor has written the ports into the config it is built from.
class SimplerOverUdp : public ::testing::Test {
  protected:
    SimplerOverUdp() {
        // Ten free receive ports in a row, matching receivePortCount; the three send ports are the
        // peer's own, so everything the engine sends reaches the fake peer.
        config.firstReceivePort = quenlark::foundation::testing::findFreePortRange(10);
        config.receivePortCount = 10;
        config.controlSurfacePort = peer.ports().controlSurface;
        config.devicePortA = peer.ports().deviceA;
        config.devicePortB = peer.ports().deviceB;
    }

    // Every helper goes through this connection; the test calls them only after it has made the
    // engine.
    quenlark::foundation::Connection& connection() { return *LiveEngine::getConnection(); }
    void send(const PeerOutMessage& message) { peer.send(connection().getReceivePort(), message); }

    // A MIDI track into the master, its chain holding one "simpler" 3 playing the clip.
    void sendSet(const std::string& clip) {
        // The song's track list holds trackId alone, and the master is announced by its own
        // message.
        send(PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(trackId).i(0));
        send(PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(masterId));
        for (const int track : {trackId, masterId})
            send(liveField(PeerOutMessage("/quenlark/track"), track, "volume").f(0.85f));
        send(liveField(PeerOutMessage("/quenlark/track"), trackId, "type").i(2));
        send(liveField(PeerOutMessage("/quenlark/track"), trackId, "output_routing_type").i(0).i(0));
        // The chain of trackId holds the one device, deviceId.
        send(liveField(PeerOutMessage("/quenlark/chain"), trackId, "devices").i(deviceId).i(0));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "class").s("simpler"));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "version").i(3));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "app").i(0));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "role").s("instrument"));
        send(liveField(PeerOutMessage("/quenlark/native_device"), deviceId, "is_active").i(1));
        // Four params messages (voices, blending, region, path) are sent, which is the count the
        // test waits for before running frames; the region 1 to 100 is the frame count the replies
        // report back.
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "params").s("voices").i(2));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "params").s("blending").s("Alpha"));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "params").s("region").i(1).i(100));
        send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "params").s("path").s(clip));
    }

    // Applies what has arrived until the condition holds; false after five seconds.
    bool applyUntil(const std::function<bool()>& condition) {
        // Polls every 2 ms until the deadline and applies incoming OSC on each round, so messages
        // that arrive between rounds are still taken in.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Applied before the check so that the condition sees messages that have already
            // arrived.
            connection().processIncomingOsc(nullptr);
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::shared_ptr<quenlark::foundation::live::AbletonDeviceRepresentation> device() {
        return connection().getLiveState()->getOrCreateDevice(deviceId);
    }

    // One frame of the program at that clock time: messages, decoding, plug-ins, picture.
    void frame(double now) {
        // The clock is set first, so the message handling, the decoding and the rendering of this
        // frame all run at one time.
        clock.set(now);
        connection().processIncomingOsc(nullptr);
        auto& state = *connection().getLiveState();
        // The transport is read once and passed to both the update and the render, so the two
        // agree on it.
        const auto transport = state.getTransport().getTransportState();
        engine_testing::updateForFrame(*engine, transport, state);
        engine->render(renderSize, state, transport);
    }

    // The device's replies as its first port hears them, without the connection's greeting.
    std::vector<PeerMessage> replies() {
        // Takes in what the peer has received since the last collect, and then filters it.
        peer.collect();
        std::vector<PeerMessage> found;
        // Only replies on the first device port that carry this device's id count, and the
        // engineConnected greeting is skipped.
        for (const auto& message : peer.receivedWithAddress("/quenlark/response"))
            if (message.receivedOnPort == peer.ports().deviceA && message.intAt(0) == deviceId &&
                message.stringAt(1) != "engineConnected")
                found.push_back(message);
        return found;
    }

    // Loaded means the last reply has tags "isf" (int, string, float) and the value 100; the
    // integer 0 percentage sent on opening has tags "isi", so it never counts.
    bool loadedReported() {
        const auto found = replies();
        return !found.empty() && found.back().typeTags == "isf" && found.back().floatAt(2) == 100.0f;
    }

    // Declared first so that the headless renderer is current before the other members and the
    // engine are made.
    bool haveRenderer = quenlark::lumatrope::testing::makeHeadlessRendererCurrent();
    // Three frames of the clip decoded in each frame's budget, so that loading takes frames.
    SteppedDecodingClock clock{1000.0, 0.003};
    FakeLivePeer peer;
    // Starts from the test defaults; the constructor body then replaces the port fields.
    quenlark::foundation::ConnectionConfig config = engine_testing::testConnectionConfig();
    std::unique_ptr<LiveEngine> engine;
};

TEST_F(SimplerOverUdp, TheDeviceHearsItsClipLoadAndANoteShowsTheFrameItReaches) {
    const auto clip = SamplerFixtures::get().frameIndexedClip().string();
    // An empty path means the fixture clip is missing, and the test stops here.
    ASSERT_FALSE(clip.empty());
    engine = std::make_unique<LiveEngine>(config);
    engine_testing::prepareTestEngine(*engine);
    sendSet(clip);
    // All four params have been applied once the device holds four of them, so the frames that
    // follow start with the clip path known.
    ASSERT_TRUE(applyUntil([&] { return device()->getParams().size() == 4; }));

    // Starts at the decoding clock's start of 1000.0 and advances 40 ms a frame, so 100 frames
    // cover at most 4 s of clock.
    double now = 1000.0;
    for (int index = 0; index < 100 && !loadedReported(); ++index)
        frame(now += 0.04);
    // Waits for a last reply that may still be in flight after the loop ends.
    ASSERT_TRUE(peer.waitFor([&](const PeerMessage&) { return loadedReported(); }));

    const auto heard = replies();
    // At least the six opening replies plus two more.
    ASSERT_GE(heard.size(), 8u);
    // The expected opening order: two integer percentages, then frames with the path and count,
    // fps, fileInfo, and a float percentage of 0.
    const std::vector<std::pair<std::string, std::string>> opening{
        {"percentageLoaded", "isi"}, {"percentageLoaded", "isi"}, {"frames", "issi"}, {"fps", "isf"},
        {"fileInfo", "issif"},       {"percentageLoaded", "isf"}};
    for (std::size_t index = 0; index < opening.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(heard[index].stringAt(1), opening[index].first);
        EXPECT_EQ(heard[index].typeTags, opening[index].second);
    }
    EXPECT_EQ(heard[0].intAt(2), 0);
    EXPECT_EQ(heard[2].stringAt(2), clip) << "the path as the device sent it";
    EXPECT_EQ(heard[2].intAt(3), 100);
    EXPECT_EQ(heard[3].floatAt(2), 25.0f);
    EXPECT_EQ(heard[4].intAt(3), 100);
    EXPECT_EQ(heard[4].floatAt(4), 25.0f);
    EXPECT_EQ(heard[5].floatAt(2), 0.0f);
    // Every reply after the opening is a float percentage that rises strictly above the one before
    // it.
    for (std::size_t index = opening.size(); index < heard.size(); ++index) {
        EXPECT_EQ(heard[index].stringAt(1), "percentageLoaded");
        ASSERT_EQ(heard[index].typeTags, "isf");
        EXPECT_GT(heard[index].floatAt(2), heard[index - 1].floatAt(2));
    }
    EXPECT_EQ(heard.back().floatAt(2), 100.0f);
    // With three clip frames decoded per frame's budget, the 100 frames take many frames to load,
    // so more than one rising report must appear.
    EXPECT_GT(heard.size(), opening.size() + 1) << "loading took more than one report";

    // A note arriving at clock time t shows, at t + 2.02 s, frame floor(2.02 x 25) = 50.
    const double noteTime = now += 1.0;
    // The clock is at noteTime while the note is sent and applied.
    clock.set(noteTime);
    send(liveField(PeerOutMessage("/quenlark/device"), deviceId, "notes").i(60).i(127));
    // Waits until the note has reached the device's note buffer, so the frame at noteTime
    // processes it.
    ASSERT_TRUE(applyUntil([&] { return !device()->getNoteBuffer().empty(); }));
    frame(noteTime);
    frame(noteTime + 2.02);
    // The track's output goes into the master, so the sampler's picture is read from the master's
    // buffer.
    const auto master = engine->getRenderCache().getTrackBuffer(masterId);
    ASSERT_TRUE(master);
    const auto pixel = quenlark::lumatrope::testing::pixelAt(master->getCurrent(), 32, 24);
    // Rec. 601 luma weights turn the centre pixel into one grey level; lumaOfGrey maps it to the
    // scale on which the frames are numbered.
    const double grey = 0.299 * pixel.r + 0.587 * pixel.g + 0.114 * pixel.b;
    EXPECT_NEAR(quenlark::lumatrope::testing::lumaOfGrey(grey), 100.0, 1.0)
        << "frames 49 and 51 show 98 and 102";
    // The drawn frame covers the centre fully opaque.
    EXPECT_EQ(pixel.a, 255);
}

} // namespace
