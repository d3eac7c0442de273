// The engine driven over loopback UDP by a stand-in for the Live side that speaks through
// liblo and sends what only a faulty device or a corrupted set would: racks nested 10,000
// deep, a sampler whose region and slice count reach the int limit at a tempo of 0, and NaN
// and both infinities for every parameter of every registered device class. The engine must
// render every frame throughout and keep its memory under a bound, and then show a normal
// set as it should.
#include "engine/registry/PluginRegistrations.h"
#include "foundation/util/StickyWeakPointerBase.h"
#include "tests/engine/support/Scene.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
// A runaway allocation ends this program, not the computer it runs on.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=4096";
}
#endif

namespace {

using quenlark::foundation::StickyWeakPointerBase;
using quenlark::foundation::Symbol;
using quenlark::foundation::testing::FakeLivePeer;
using quenlark::foundation::testing::liveField;
using quenlark::foundation::testing::PeerOutMessage;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;

constexpr int masterId = 1;
constexpr int rackTrackId = 2;
constexpr int effectTrackId = 3;
constexpr int samplerTrackId = 4;
constexpr int normalTrackId = 5;
constexpr int markerId = 9;
constexpr int samplerId = 10;
constexpr int solidId = 11;
constexpr int firstRegisteredId = 1000;      // the device of registration row n is 1000 + n
constexpr int firstInstrumentTrackId = 2000; // and an instrument's track 2000 + n
constexpr int firstRackId = 100'000;         // rack n and its one chain are 100,000 + n
constexpr int rackLevels = 10'000;
const glm::ivec2 renderSize{160, 90};

// What the engine may hold, resident at its peak, beyond what it held after its first frame. Ten
// thousand racks in the model take a few megabytes; every class's plug-in with its frame
// buffers at the render size some tens; the sanitizers keep freed memory for a while.
constexpr std::int64_t memoryBoundBytes = std::int64_t(1) << 30;

// A figure of /proc/self/status in bytes: "VmRSS" resident now, "VmHWM" the most ever
// resident (which sees an allocation that came and went within a frame).
std::int64_t statusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stoll(line.substr(name.size() + 1)) * 1024;
    return 0;
}

// The first registration of each class and version whose plug-in is built, by row.
std::vector<std::size_t> standingRegistrations() {
    std::vector<std::size_t> rows;
    std::set<std::pair<std::string_view, std::int32_t>> keys;
    for (std::size_t row = 0; row < pluginRegistrations.size(); ++row) {
        const auto& registration = pluginRegistrations[row];
        if (keys.emplace(registration.deviceClass, registration.version).second && registration.maker)
            rows.push_back(row);
    }
    return rows;
}

class HostilePeer : public ::testing::Test {
  protected:
    HostilePeer() {
        config.firstReceivePort = quenlark::foundation::testing::findFreePortRange(10);
        config.receivePortCount = 10;
        config.controlSurfacePort = peer.ports().controlSurface;
        config.devicePortA = peer.ports().deviceA;
        config.devicePortB = peer.ports().deviceB;
    }

    void SetUp() override {
        ASSERT_TRUE(haveRenderer);
        limitAddressSpace();
        engine = std::make_unique<LiveEngine>(config);
        engine_testing::prepareTestEngine(*engine);
    }

    // Outside the sanitizers a runaway allocation fails instead of exhausting the computer.
    static void limitAddressSpace() {
#ifndef __SANITIZE_ADDRESS__
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) {
                const rlim_t limit = rlim_t(std::stoll(line.substr(7))) * 1024 + (rlim_t(4) << 30);
                const rlimit bound{limit, limit};
                setrlimit(RLIMIT_AS, &bound);
            }
#endif
    }

    quenlark::foundation::Connection& connection() {
        return *LiveEngine::getConnection();
    }
    quenlark::foundation::live::LiveState& state() {
        return *connection().getLiveState();
    }

    // Sends a message; every few hundred, the frames run until what was sent has arrived,
    // so that no datagram is lost to a full socket buffer.
    void send(const PeerOutMessage& message) {
        peer.send(connection().getReceivePort(), message);
        if (++unsettled == 200)
            settle();
    }

    // Sends a marker after everything sent so far and runs frames until it has arrived.
    void settle() {
        unsettled = 0;
        ++markerCount;
        peer.send(connection().getReceivePort(),
                  liveField(PeerOutMessage("/quenlark/device"), markerId, "version").i(markerCount));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (state().getOrCreateDevice(markerId)->getVersion() != markerCount) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the set did not arrive";
            frame();
            if (HasFatalFailure())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // One frame of the program, `seconds` after the last: the Live set's objects nobody
    // holds are let go, messages are applied, samplers decode, plug-ins update, the engine
    // renders. Every frame must render, and the memory stay under the bound.
    void frame(double seconds = 1.0 / 60.0) {
        now += seconds;
        StickyWeakPointerBase::update(now);
        connection().processIncomingOsc(nullptr);
        auto& set = state();
        const auto transport = set.getTransport().getTransportState();
        const int before = engine->getFrameCounter();
        engine_testing::updateForFrame(*engine, transport, set);
        engine->render(renderSize, set, transport);
        if (set.getMasterTrack() != nullptr) {
            EXPECT_EQ(engine->getFrameCounter(), before + 1) << "frame " << frames;
            ++frames;
        }
        if (startBytes == 0)
            startBytes = statusBytes("VmRSS");
        peakBytes = statusBytes("VmHWM");
        ASSERT_LT(peakBytes - startBytes, memoryBoundBytes) << "frame " << frames;
    }

    void runFrames(int count, double seconds = 1.0 / 60.0) {
        for (int index = 0; index < count && !HasFatalFailure(); ++index)
            frame(seconds);
    }

    void sendTrack(int id, int kind) {
        send(liveField(PeerOutMessage("/quenlark/track"), id, "type").i(kind));
        send(liveField(PeerOutMessage("/quenlark/track"), id, "volume").f(0.85f));
        send(liveField(PeerOutMessage("/quenlark/track"), id, "output_routing_type").i(0).i(0));
    }

    void sendDevice(int id, std::string_view deviceClass, int version, const char* role) {
        send(liveField(PeerOutMessage("/quenlark/device"), id, "class").s(std::string(deviceClass)));
        send(liveField(PeerOutMessage("/quenlark/device"), id, "version").i(version));
        send(liveField(PeerOutMessage("/quenlark/device"), id, "app").i(0));
        send(liveField(PeerOutMessage("/quenlark/device"), id, "role").s(role));
        send(liveField(PeerOutMessage("/quenlark/native_device"), id, "is_active").i(1));
    }

    void sendChainDevices(int chain, const std::vector<int>& devices) {
        PeerOutMessage message("/quenlark/chain");
        message.f(0).f(0).i(chain).s("devices");
        for (const int device : devices)
            message.i(device);
        send(message);
    }

    void sendSongTracks(const std::vector<int>& tracks) {
        PeerOutMessage message("/quenlark/song");
        message.f(0).f(0).s("tracks");
        for (const int track : tracks)
            message.i(track);
        send(message);
    }

    void sendParam(int device, const std::string& name, const std::vector<float>& values) {
        PeerOutMessage message("/quenlark/device");
        message.f(0).f(0).i(device).s("params").s(name);
        for (const float value : values)
            message.f(value);
        send(message);
    }

    // A MIDI track whose chain holds effect racks nested 10,000 deep, each rack's one chain
    // holding the next; the innermost chain is empty.
    void sendNestedRacks() {
        sendTrack(rackTrackId, 2);
        sendChainDevices(rackTrackId, {firstRackId});
        for (int level = 0; level < rackLevels; ++level) {
            const int rack = firstRackId + level;
            send(liveField(PeerOutMessage("/quenlark/native_device"), rack, "is_rack").i(1));
            send(liveField(PeerOutMessage("/quenlark/native_device"), rack, "is_active").i(1));
            send(liveField(PeerOutMessage("/quenlark/device"), rack, "role").s("effect"));
            send(liveField(PeerOutMessage("/quenlark/native_device"), rack, "chains").i(rack));
            send(liveField(PeerOutMessage("/quenlark/chain"), rack, "volume").f(0.85f));
            sendChainDevices(rack, level + 1 < rackLevels ? std::vector<int>{rack + 1} : std::vector<int>{});
        }
    }

    // A device of every registered class and version: the effects in one chain after a
    // solid grey, each instrument on a MIDI track of its own. Returns the track ids.
    std::vector<int> sendEveryRegisteredClass() {
        std::vector<int> tracks{effectTrackId};
        std::vector<int> effects{solidId};
        sendTrack(effectTrackId, 2);
        sendDevice(solidId, "solid", 1, "instrument");
        sendParam(solidId, "colour", {0.3f, 0.3f, 0.3f, 1.0f});
        for (const auto row : standingRegistrations()) {
            const auto& registration = pluginRegistrations[row];
            const int id = firstRegisteredId + int(row);
            const bool instrument = registration.kind == PluginKind::Instrument;
            sendDevice(id, registration.deviceClass, registration.version,
                       instrument ? "instrument" : "effect");
            if (!instrument) {
                effects.push_back(id);
                continue;
            }
            const int track = firstInstrumentTrackId + int(row);
            sendTrack(track, 2);
            sendChainDevices(track, {id});
            tracks.push_back(track);
        }
        sendChainDevices(effectTrackId, effects);
        return tracks;
    }

    // A sampler playing a real clip, which the hostile values are sent to later.
    void sendSampler(const std::string& clip) {
        sendTrack(samplerTrackId, 2);
        sendChainDevices(samplerTrackId, {samplerId});
        sendDevice(samplerId, "simpler", 3, "instrument");
        send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("voices").i(2));
        send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("path").s(clip));
    }

    // The ids of every device with a plug-in, and the names of its parameters that do not
    // hold text (a file path stays as it was).
    std::vector<std::pair<int, std::vector<std::string>>> numericParameters() {
        std::vector<std::pair<int, std::vector<std::string>>> found;
        std::vector<int> ids{samplerId};
        for (const auto row : standingRegistrations())
            ids.push_back(firstRegisteredId + int(row));
        for (const int id : ids) {
            std::vector<std::string> names;
            for (const auto& parameter : state().getOrCreateDevice(id)->getParams()) {
                const auto& values = parameter->getValues();
                if (values.empty() || !std::holds_alternative<Symbol>(values.front()))
                    names.push_back(parameter->getName().toString());
            }
            found.emplace_back(id, names);
        }
        return found;
    }

    void sendNormalSet() {
        sendSongTracks({normalTrackId});
        sendTrack(normalTrackId, 2);
        sendChainDevices(normalTrackId, {solidId + 1});
        sendDevice(solidId + 1, "solid", 1, "instrument");
        sendParam(solidId + 1, "colour", {0.2f, 0.4f, 0.6f, 1.0f});
        settle();
    }

    bool haveRenderer = quenlark::lumatrope::testing::makeHeadlessRendererCurrent();
    FakeLivePeer peer;
    quenlark::foundation::ConnectionConfig config = engine_testing::testConnectionConfig();
    std::unique_ptr<LiveEngine> engine;
    double now = 1000.0;
    int unsettled = 0;
    int markerCount = 0;
    int frames = 0;
    std::int64_t startBytes = 0;
    std::int64_t peakBytes = 0;
};

TEST_F(HostilePeer, TheEngineRendersEveryFrameWithinItsMemoryAndThenShowsANormalSet) {
    const auto clip = quenlark::platform::media::testing::MediaFixtures::get().ramp("FFV1").string();
    ASSERT_FALSE(clip.empty());
    send(PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(masterId));
    send(liveField(PeerOutMessage("/quenlark/track"), masterId, "volume").f(0.85f));
    settle();
    runFrames(1);

    sendNestedRacks();
    auto tracks = sendEveryRegisteredClass();
    sendSampler(clip);
    tracks.insert(tracks.begin(), {rackTrackId, samplerTrackId});
    sendSongTracks(tracks);
    settle();
    ASSERT_FALSE(HasFatalFailure());
    runFrames(10);
    ASSERT_EQ(state().getTrackList().size(), tracks.size());

    // Every parameter of every plug-in, as it asked for them, at NaN and each infinity.
    const auto parameters = numericParameters();
    ASSERT_GT(parameters.size(), 40u);
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity}) {
        for (const auto& [device, names] : parameters)
            for (const auto& name : names)
                sendParam(device, name, std::vector<float>(8, bad));
        settle();
        runFrames(5);
        ASSERT_FALSE(HasFatalFailure());
    }

    // The sampler's region and slices as large as an int goes, at a tempo of 0, then a note.
    send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("region").i(1).i(2147483647));
    send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("playbackMode").i(2));
    send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("sliceBy").i(1));
    send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("sliceRegions").i(2147483647));
    send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "params").s("warp").i(1));
    sendParam(samplerId, "bpm", {0.0f});
    settle();
    runFrames(5);
    send(liveField(PeerOutMessage("/quenlark/device"), samplerId, "notes").i(60).i(127));
    settle();
    runFrames(30);
    ASSERT_FALSE(HasFatalFailure());

    // A normal set: once the hostile objects are let go, its one track shows.
    sendNormalSet();
    runFrames(10, 1.0);
    const auto master = engine->getRenderCache().getTrackBuffer(masterId);
    ASSERT_TRUE(master);
    EXPECT_TRUE(
        nearColor(pixelAt(master->getCurrent(), renderSize.x / 2, renderSize.y / 2), {51, 102, 153, 255}));
    EXPECT_EQ(state().getTrackList().size(), 1u);
    std::cout << "Frames rendered: " << frames << "; resident memory grew by at most "
              << (peakBytes - startBytes) / (1 << 20) << " MiB (bound " << memoryBoundBytes / (1 << 20)
              << " MiB)\n";
}

} // namespace
