// The engine's per-track renderers: made for audio tracks only, dropped when their track
// goes, made again for a new track object under the same id; transport events reach the
// plug-ins first, then the renderers in ascending track id.
#include "foundation/util/StickyWeakPointerBase.h"
#include "tests/engine/support/EngineTestPlugins.h"
#include "tests/engine/support/Scene.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine_testing;
using nlohmann::json;
using quenlark::foundation::live::LiveState;
using quenlark::foundation::live::TrackTypeAudio;
using quenlark::foundation::live::TrackTypeGroup;
using quenlark::foundation::live::TrackTypeMidi;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::testing::GlTest;
using Log = std::vector<std::string>;

// Draws nothing; logs its making, dropping and transport events.
class RecordingRenderer : public LiveTrackBase {
  public:
    explicit RecordingRenderer(const std::shared_ptr<quenlark::foundation::live::Track>& liveTrack)
        : LiveTrackBase(liveTrack), name("track " + std::to_string(liveTrack->getId())) {
        transportLog().push_back(name + " made");
    }
    ~RecordingRenderer() override { transportLog().push_back(name + " dropped"); }
    void transportStarted(const TransportState&) override { transportLog().push_back(name + " started"); }
    void transportStopped(const TransportState&) override { transportLog().push_back(name + " stopped"); }
    void transportJumped(const TransportState&) override { transportLog().push_back(name + " jumped"); }
    void tempoChanged(const TransportState&) override { transportLog().push_back(name + " tempo"); }

  private:
    std::string name;
};

class RecordingEngine : public LiveEngine {
  public:
    RecordingEngine() : LiveEngine(testConnectionConfig()) { prepareTestEngine(*this); }

  protected:
    std::unique_ptr<LiveTrackBase> makeAudioTrack(const TrackPointer& track) override {
        return std::make_unique<RecordingRenderer>(track);
    }
};

// An audio track with a clip file has video, so the frame renders it.
json audioTrack(int id) {
    return {{"id", id}, {"type", "audio"}, {"clips", {"clip.mp4"}}};
}

class AudioTrackRenderers : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        transportLog().clear();
        scene = loadScene({{"tracks",
                            {audioTrack(5),
                             audioTrack(3),
                             {{"id", 4}, {"devices", {{{"id", 11}, {"class", "addConstant"}}}}},
                             {{"id", 6}, {"type", "group"}}}}});
        engine = std::make_unique<RecordingEngine>();
    }
    void TearDown() override {
        engine.reset();
        transportLog().clear();
    }

    Log takeLog() {
        Log log;
        std::swap(log, transportLog());
        return log;
    }
    void render() { renderFrames(*engine, scene, 1); }

    // Lets the Live set release every object nobody else holds.
    static void releaseUnheldObjects() {
        using quenlark::foundation::StickyWeakPointerBase;
        StickyWeakPointerBase::update(0.0);
        StickyWeakPointerBase::update(StickyWeakPointerBase::releaseDelaySeconds + 1.0);
    }

    Scene scene;
    std::unique_ptr<RecordingEngine> engine;
};

TEST_F(AudioTrackRenderers, AreMadeForAudioTracksOnlyAndGoWithTheirTrack) {
    render();
    EXPECT_EQ(takeLog(), Log({"track 5 made", "track 3 made"}));
    render();
    EXPECT_EQ(takeLog(), Log()) << "kept across frames";
    auto& state = *scene.state;
    EXPECT_EQ(engine->getOrCreateAudioTrack(state.getTrack(4)), nullptr) << "a MIDI track";
    EXPECT_EQ(engine->getOrCreateAudioTrack(state.getTrack(6)), nullptr) << "a group";

    state.setTracks({3, 4});
    releaseUnheldObjects();
    ASSERT_EQ(state.getTrack(5), nullptr);
    render();
    EXPECT_EQ(takeLog(), Log({"track 5 dropped"})) << "the first frame after the track went";

    // A new track object under the old id gets a renderer of its own, also when asked for
    // before a frame has dropped the old one.
    state.getOrCreateTrack(5)->setType(TrackTypeAudio);
    state.setTracks({3, 4});
    render();
    takeLog();
    state.setTracks({4});
    releaseUnheldObjects();
    const auto replacement = state.getOrCreateTrack(3);
    replacement->setType(TrackTypeAudio);
    ASSERT_NE(engine->getOrCreateAudioTrack(replacement), nullptr);
    EXPECT_EQ(takeLog(), Log({"track 3 dropped", "track 3 made"}));
    EXPECT_EQ(engine->getOrCreateAudioTrack(replacement)->getTrack(), replacement);
}

TEST_F(AudioTrackRenderers, GoWhenTheirTrackBecomesAnotherKind) {
    render();
    takeLog();
    auto& state = *scene.state;
    state.getTrack(5)->setType(TrackTypeMidi);
    render();
    EXPECT_EQ(takeLog(), Log({"track 5 dropped"})) << "the first frame after the change";
    render();
    EXPECT_EQ(takeLog(), Log()) << "a MIDI track gets none";

    // Asked for before a frame has noticed: none, and the old one goes at once.
    state.getTrack(3)->setType(TrackTypeGroup);
    EXPECT_EQ(engine->getOrCreateAudioTrack(state.getTrack(3)), nullptr);
    EXPECT_EQ(takeLog(), Log({"track 3 dropped"}));

    state.getTrack(5)->setType(TrackTypeAudio);
    render();
    EXPECT_EQ(takeLog(), Log({"track 5 made"})) << "an audio track again";
}

TEST_F(AudioTrackRenderers, HearTransportEventsAfterThePlugInsInAscendingTrackId) {
    render();
    takeLog();
    const TransportState transport(4.0, 120.0, 0.0, 0.0, true);
    engine->transportStarted(transport);
    engine->transportJumped(transport);
    engine->transportStopped(transport);
    engine->tempoChanged(transport);
    EXPECT_EQ(takeLog(), Log({"device 11 started", "track 3 started", "track 5 started", "device 11 jumped",
                              "track 3 jumped", "track 5 jumped", "device 11 stopped", "track 3 stopped",
                              "track 5 stopped", "track 3 tempo", "track 5 tempo"}));
}

} // namespace
