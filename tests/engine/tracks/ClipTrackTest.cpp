// Audio tracks on the FFmpeg back end and the headless context, with clips the ffmpeg tool
// makes: how a clip frame is placed and turned, when the monitored input replaces it, how
// inputs are composited, and a playing clip reaching the master at the song position.
#include "media/backend/VideoBackend.h"
#include "tests/engine/support/Scene.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace engine_testing;
using nlohmann::json;
using quenlark::foundation::live::ClipStatusStopped;
using quenlark::lumatrope::VideoBackend;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;
using quenlark::platform::media::testing::MediaFixtures;

// 32 x 16, red with an 8 x 8 blue square in its top left corner, two seconds long.
const std::filesystem::path& asymmetricStill() {
    // Built once per process on first use. Each later call returns the same path, so every test
    // shares one file. The path is empty when the ffmpeg tool failed, and each test asserts on
    // that before it draws.
    static const std::filesystem::path path = [] {
        auto made = MediaFixtures::get().freshPath("still.mkv");
        // Uses a lossless ffv1 encode with full-resolution chroma (yuv444p), so the blue square's
        // edges stay sharp enough for the pixel-by-pixel checks.
        return quenlark::platform::media::testing::runFfmpeg(
                   {"-f", "lavfi", "-i",
                    "color=red:s=32x16:r=25:d=2,drawbox=x=0:y=0:w=8:h=8:color=blue:t=fill", "-pix_fmt",
                    "yuv444p", "-c:v", "ffv1", made.string()})
                   ? made
                   : std::filesystem::path();
    }();
    return path;
}

// Builds the JSON of a "properties" device, whose params hold the track's display settings. The
// version defaults to 3; the quarter-turn cases show that the same stored value means a different
// turn under version 2.
json properties(json params, int version = 3) {
    return {
        {"role", "properties"}, {"class", "properties"}, {"version", version}, {"params", std::move(params)}};
}

// Each test gets a GL context from GlTest, a video back end and a fresh test engine. Scenes are
// loaded into `scene` and drawn through the shared helpers in Scene.h.
class ClipTrack : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // The back end is created before the engine, and TearDown releases them in the reverse
        // order: the engine first, then the back end.
        backend = VideoBackend::create(0);
        engine = makeTestEngine();
    }
    void TearDown() override {
        engine.reset();
        backend.reset();
    }

    // No folder is passed, so clip paths are taken as written. Each call replaces the previous
    // scene, so every loop case starts from fresh model state.
    void load(const json& description) { scene = loadScene(description); }
    void render(int frames = 1) { renderFrames(*engine, scene, frames); }
    // Empty when the track did not render.
    std::shared_ptr<quenlark::lumatrope::Fbo> picture(std::uint64_t trackId) {
        // The track's buffer is looked up by id in the engine's render cache. A track that was
        // never rendered has no buffer, so the result is empty.
        const auto buffer = engine->getRenderCache().getTrackBuffer(trackId);
        return buffer ? buffer->getCurrent() : nullptr;
    }
    Rgba8 middleOf(std::uint64_t trackId) {
        const auto fbo = picture(trackId);
        // A missing picture gives the colour (1, 2, 3, 4), which no case expects. A track that did
        // not render then fails the comparison instead of dereferencing null.
        return fbo ? pixelAt(fbo, scene.size.x / 2, scene.size.y / 2) : Rgba8(1, 2, 3, 4);
    }

    // Renders frames a few milliseconds apart until the condition holds; false after ten seconds.
    bool renderUntil(const std::function<bool()>& condition) {
        // The deadline is checked before each frame. The 2 ms sleep between frames gives the
        // decoder time to deliver a frame.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            render();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::unique_ptr<VideoBackend> backend;
    std::unique_ptr<LiveEngine> engine;
    Scene scene;
};

// Where the still should land: its rectangle in the picture (top row 0) and its clockwise
// quarter turns. Gives '.' outside the still, 'B' on the blue square, 'R' on red, and '?'
// within a pixel and a half of an edge, where filtering may blend.
char expectedAt(glm::vec4 rect, int turns, int x, int y) {
    // u and v are the pixel centre's position across the still's rectangle, from 0 to 1. For the
    // fit case {0, 12, 48, 36} at pixel (5, 15): u = 5.5 / 48 ≈ 0.115 and v = 3.5 / 24 ≈ 0.146.
    const float u = (float(x) + 0.5f - rect.x) / (rect.z - rect.x);
    const float v = (float(y) + 0.5f - rect.y) / (rect.w - rect.y);
    // position times extent is the distance in pixels from the start edge; (position - size) times
    // extent is the distance from the far edge. size is always 1 here.
    const auto nearEdge = [](float position, float size, float extent) {
        return std::abs(position * extent) < 1.5f || std::abs((position - size) * extent) < 1.5f;
    };
    if (nearEdge(u, 1.0f, rect.z - rect.x) || nearEdge(v, 1.0f, rect.w - rect.y))
        return '?';
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
        return '.';
    // Undo the turns: a clockwise quarter turn takes the still's (s, t) to (1 - t, s).
    float s = u, t = v;
    // Each pass applies the inverse of one clockwise quarter turn, (s, t) to (t, 1 - s), so that s
    // and t end up in the unturned still's coordinates.
    for (int turn = 0; turn < turns; ++turn) {
        const float previousS = t;
        t = 1.0f - s;
        s = previousS;
    }
    // s and t are scaled to the still's own 32 x 16 pixels. The blue square's border then lies at
    // sx = 8 or sy = 8. Continuing the example: sx ≈ 3.7 and sy ≈ 2.3, which gives 'B'.
    const float sx = s * 32.0f, sy = t * 16.0f;
    if (std::abs(sx - 8.0f) < 1.5f || std::abs(sy - 8.0f) < 1.5f)
        return '?';
    return sx < 8.0f && sy < 8.0f ? 'B' : 'R';
}

char classify(Rgba8 pixel) {
    // Anything with alpha below 32 counts as outside the still. Above that, the stronger of blue
    // and red decides the letter, so a blended edge pixel could go either way; such pixels are
    // marked '?' and skipped.
    if (pixel.a < 32)
        return '.';
    return pixel.b > pixel.r ? 'B' : 'R';
}

TEST_F(ClipTrack, PlacesItsFrameByStretchModeAndTurnsIt) {
    ASSERT_FALSE(asymmetricStill().empty()) << "the ffmpeg tool could not make the still";
    // Each rect is where the still lands in the 48 x 48 picture. For example, fit scales the 32 x
    // 16 still by 1.5 to 48 x 24 and centres it at rows 12 to 36. Native keeps 32 x 16, so it sits
    // at (8, 16) to (40, 32). One turn fitted makes the still 16 x 32, scaled to 24 x 48 at
    // columns 12 to 36.
    const struct {
        const char* name;
        json settings;
        glm::vec4 rect;
        int clockwiseTurns;
    } cases[] = {
        {"fit", json::array(), {0, 12, 48, 36}, 0},
        {"fill", {properties({{"stretchmode", 1}})}, {-24, 0, 72, 48}, 0},
        {"stretch", {properties({{"stretchmode", 2}})}, {0, 0, 48, 48}, 0},
        {"native", {properties({{"stretchmode", 3}})}, {8, 16, 40, 32}, 0},
        {"mode 7 as native", {properties({{"stretchmode", 7}})}, {8, 16, 40, 32}, 0},
        {"4 turns stored from version 3 are 2", {properties({{"quarterTurns", 4}})}, {0, 12, 48, 36}, 2},
        {"2 turns stored from version 3 are none", {properties({{"quarterTurns", 2}})}, {0, 12, 48, 36}, 0},
        {"4 turns before version 3 are a whole turn",
         {properties({{"quarterTurns", 4}}, 2)},
         {0, 12, 48, 36},
         0},
        {"one turn, fitted", {properties({{"quarterTurns", 3}})}, {12, 0, 36, 48}, 1},
        {"three turns, filled", {properties({{"quarterTurns", 5}, {"stretchmode", 1}})}, {0, -24, 48, 72}, 3},
    };
    for (const auto& each : cases) {
        // SCOPED_TRACE labels each failure with the case name, because all cases run inside one
        // test.
        SCOPED_TRACE(each.name);
        // The still sits in slot 0 and plays from beat 0. The case's devices (none, or a
        // properties device) decide how it is placed.
        load({{"size", {48, 48}},
              {"tracks",
               {{{"id", 1},
                 {"type", "audio"},
                 {"clips", {asymmetricStill().string()}},
                 {"playing", 0},
                 {"devices", each.settings}}}}});
        // The frame shows once decoded; then every pixel is where the case says.
        renderUntil([&] {
            // The result of renderUntil is not checked. A timeout falls through to the exact count
            // below, which then reports the first wrong pixel.
            const auto pixels = quenlark::lumatrope::testing::readPixels(picture(1));
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const char expected = expectedAt(each.rect, each.clockwiseTurns, x, y);
                    // The rows are indexed as 47 - y so that y counts from the top, as expectedAt
                    // does.
                    if (expected != '?' && classify(pixels[std::size_t((47 - y) * 48 + x)]) != expected)
                        return false;
                }
            return true;
        });
        const auto pixels = quenlark::lumatrope::testing::readPixels(picture(1));
        int wrong = 0;
        std::string firstWrong;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const char expected = expectedAt(each.rect, each.clockwiseTurns, x, y);
                const char found = classify(pixels[std::size_t((47 - y) * 48 + x)]);
                // The post-increment is zero only for the first mismatch, so only the first one is
                // described while every one is counted.
                if (expected != '?' && found != expected && wrong++ == 0)
                    firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + found +
                                 " for " + expected;
            }
        EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
    }
}

TEST_F(ClipTrack, AutoMonitoringShowsTheClipWhilePlayingAndTheInputOnceItStops) {
    ASSERT_FALSE(asymmetricStill().empty());
    // Track 1 has a clip and also an armed input from track 2. Track 2 draws solid green and is
    // routed nowhere, so its colour reaches track 1 only through monitoring.
    load({{"tracks",
           {{{"id", 1},
             {"type", "audio"},
             {"clips", {asymmetricStill().string()}},
             {"playing", 0},
             {"monitoring", "auto"},
             {"arm", true},
             {"input", 2}},
            {{"id", 2}, {"output", "none"}, {"devices", {solidInstrument(11, {0, 1, 0, 1})}}}}}});
    // The middle of the fitted still is red, so 'R' means that the clip, not the green input, is
    // showing.
    ASSERT_TRUE(renderUntil([&] { return classify(middleOf(1)) == 'R'; })) << "the clip, not the input";

    auto& track = *scene.state->getTrack(1);
    // The clip is stopped through the model's own setters: first the track's playing slot, then
    // the clip's status.
    track.setPlayingSlotIndex(-2);
    track.getClipSlots()[0]->getClip()->setStatus(ClipStatusStopped, 0.0f);
    // Two frames are drawn, because a newly opened input tap is opaque black in its first frame,
    // as the Pre/Post FX test shows.
    render(2);
    EXPECT_EQ(middleOf(1), Rgba8(0, 255, 0, 255)) << "the input once nothing plays";
}

TEST_F(ClipTrack, MonitorsItsInputAsItsStateArmAndRoutingSay) {
    // cleared is fully transparent black. It is what a track that neither plays nor monitors
    // shows.
    const Rgba8 input(0, 255, 0, 255), cleared(0, 0, 0, 0);
    const struct {
        const char* name;
        json track;
        Rgba8 expected;
    } cases[] = {
        {"monitoring in", {{"monitoring", "in"}}, input},
        {"auto, armed, no clip playing", {{"monitoring", "auto"}, {"arm", true}}, input},
        {"auto, unarmed", {{"monitoring", "auto"}}, cleared},
        {"off, armed", {{"monitoring", "off"}, {"arm", true}}, cleared},
        {"routings not followed",
         {{"monitoring", "in"}, {"devices", {properties({{"followroutings", 0}})}}},
         cleared},
        {"an input track that is not in the set", {{"monitoring", "in"}, {"input", 99}}, cleared},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A clip that never plays keeps the track rendered when it does not monitor.
        json track = {{"id", 1}, {"type", "audio"}, {"input", 2}, {"clips", {"/no/such/clip.mp4"}}};
        // update merges the case's fields over the defaults, so a case can override "input" or add
        // devices.
        track.update(each.track);
        load({{"tracks",
               {track, {{"id", 2}, {"output", "none"}, {"devices", {solidInstrument(11, {0, 1, 0, 1})}}}}}});
        // Two frames for the same reason as above: the first frame of a new tap is opaque black.
        render(2);
        EXPECT_EQ(middleOf(1), each.expected);
    }
}

TEST_F(ClipTrack, ShowsTheChosenTapOfItsInputFromTheSecondFrame) {
    const struct {
        const char* channel;
        Rgba8 expected;
    } cases[] = {{"Pre FX", {51, 51, 51, 255}}, {"Post FX", {153, 51, 51, 255}}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.channel);
        load({{"tracks",
               {{{"id", 1},
                 {"type", "audio"},
                 {"monitoring", "in"},
                 {"input", 2},
                 {"inputChannel", each.channel}},
                {{"id", 2},
                 {"output", "none"},
                 {"devices",
                  {solidInstrument(11, {0.2f, 0.2f, 0.2f, 1}),
                   {{"id", 12}, {"class", "addConstant"}, {"params", {{"add", {0.4f, 0, 0, 0}}}}}}}}}}});
        // The first frame only opens the tap, which comes out opaque black. The second frame
        // carries the input's picture.
        render();
        EXPECT_EQ(middleOf(1), Rgba8(0, 0, 0, 255)) << "a new tap is opaque black";
        render();
        EXPECT_TRUE(nearColor(middleOf(1), each.expected, 2));
    }
}

TEST_F(ClipTrack, CompositesSeveralInputsAddPlusOverTheWholePicture) {
    // Tracks 3 and 4 are senders: their output is track 1. Track 2 is the monitored input and is
    // routed nowhere.
    const json red = {{"id", 3}, {"output", 1}, {"devices", {solidInstrument(13, {0.5f, 0, 0, 1})}}};
    const json green = {{"id", 4}, {"output", 1}, {"devices", {solidInstrument(14, {0, 0.5f, 0, 1})}}};
    const json blue = {{"id", 2}, {"output", "none"}, {"devices", {solidInstrument(12, {0, 0, 0.5f, 1})}}};
    const struct {
        const char* name;
        json tracks;
        Rgba8 expected;
    } cases[] = {
        {"two senders", {red, green}, {128, 128, 0, 255}},
        {"an input track and a sender", {blue, red}, {128, 0, 128, 255}},
        {"one sender alone, copied", {red}, {128, 0, 0, 255}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        json tracks = {{{"id", 1}, {"type", "audio"}, {"monitoring", "in"}, {"input", 2}}};
        for (const auto& track : each.tracks)
            tracks.push_back(track);
        load({{"tracks", tracks}});
        render(2);
        ASSERT_TRUE(picture(1));
        // The two corners and the middle are all checked, so the composite must cover the whole 32
        // x 24 picture, not just a part.
        for (const auto& corner : {glm::ivec2(0, 0), glm::ivec2(31, 23), glm::ivec2(16, 12)})
            EXPECT_TRUE(nearColor(pixelAt(picture(1), corner.x, corner.y), each.expected, 2))
                << corner.x << ", " << corner.y;
    }
}

TEST_F(ClipTrack, MonitoringThatLoopsBackEndsWithinTheFrame) {
    // Track 1 monitors itself, and tracks 2 and 3 monitor each other while track 3 also sends to
    // track 2. Rendering has to stop at each loop instead of recursing.
    load({{"tracks",
           {{{"id", 1}, {"type", "audio"}, {"monitoring", "in"}, {"input", 1}},
            {{"id", 2}, {"type", "audio"}, {"monitoring", "in"}, {"input", 3}},
            {{"id", 3}, {"type", "audio"}, {"monitoring", "in"}, {"input", 2}, {"output", 2}}}}});
    // Three frames give each loop a chance to feed back its previous picture. The check then only
    // asks that all three tracks produced one.
    render(3);
    EXPECT_TRUE(picture(1) && picture(2) && picture(3)) << "each rendered, none without end";
}

// Monitoring that loops back, senders routed to their own track and long chains of
// monitoring render the same pictures frame by frame: the middle of each named track (the
// master as 0) after each of three frames, pinned from a run of the engine.
TEST_F(ClipTrack, LoopedAndDeepMonitoringShowsTheSamePicturesEveryFrame) {
    // Builds an audio track that monitors its input unconditionally, with the case's extra fields
    // merged over it.
    const auto monitoring = [](int id, json more) {
        json track = {{"id", id}, {"type", "audio"}, {"monitoring", "in"}};
        track.update(more);
        return track;
    };
    const auto add = [](int id, std::vector<float> offset) {
        return json{{"id", id}, {"class", "addConstant"}, {"params", {{"add", offset}}}};
    };
    const json redSender = {{"id", 9}, {"output", 1}, {"devices", {solidInstrument(19, {0.5f, 0, 0, 1})}}};
    const json greenInput = {
        {"id", 8}, {"output", "none"}, {"devices", {solidInstrument(18, {0, 0.5f, 0, 1})}}};
    json chain = json::array();
    // Each track in the chain monitors the next id, so track 40 monitors track 41, which draws
    // half blue. Only track 1 goes to the master; the rest are routed nowhere.
    for (int id = 1; id <= 40; ++id)
        chain.push_back(
            monitoring(id, {{"input", id + 1}, {"output", id == 1 ? json("master") : json("none")}}));
    chain.push_back({{"id", 41}, {"output", "none"}, {"devices", {solidInstrument(51, {0, 0, 0.5f, 1})}}});
    const struct {
        const char* name;
        json tracks;
        std::vector<int> shown;
        // The expected values are flattened as frame-major, track-minor: there are frames × shown
        // entries in all.
        std::vector<Rgba8> expected; // frame by frame, track by track
    } cases[] = {
        {"two tracks monitoring each other, one with a sender",
         {monitoring(1, {{"input", 2}}), monitoring(2, {{"input", 1}}), redSender},
         {1, 2, 0},
         {{0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {255, 0, 0, 255},
          {128, 0, 0, 255},
          {255, 0, 0, 255},
          {255, 0, 0, 255},
          {128, 0, 0, 255},
          {255, 0, 0, 255}}},
        {"two tracks monitoring each other, one with an effect",
         {monitoring(1, {{"input", 2}}),
          monitoring(2, {{"input", 1}, {"devices", {add(12, {0.1f, 0, 0.05f, 0})}}})},
         {1, 2, 0},
         {{255, 0, 26, 255},
          {255, 0, 26, 255},
          {255, 0, 52, 255},
          {255, 0, 52, 255},
          {255, 0, 52, 255},
          {255, 0, 104, 255},
          {255, 0, 78, 255},
          {255, 0, 78, 255},
          {255, 0, 156, 255}}},
        {"a track monitoring itself, with a sender",
         {monitoring(1, {{"input", 1}}), redSender},
         {1, 0},
         {{0, 0, 0, 255},
          {0, 0, 0, 255},
          {255, 0, 0, 255},
          {255, 0, 0, 255},
          {255, 0, 0, 255},
          {255, 0, 0, 255}}},
        {"a sender routed to its own track beside an input",
         {monitoring(1, {{"input", 8}, {"output", 1}}), greenInput, monitoring(2, {{"input", 1}})},
         {1, 2, 0},
         {{0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {0, 0, 0, 0}}},
        {"a sender routed to its own track, with an effect, at half volume",
         {monitoring(1, {{"output", 1}, {"volume", 0.5f}, {"devices", {add(11, {0.1f, 0.1f, 0, 0.1f})}}}),
          monitoring(2, {{"input", 1}})},
         {1, 2, 0},
         {{78, 78, 0, 57},
          {78, 78, 0, 34},
          {78, 78, 0, 34},
          {156, 156, 0, 90},
          {156, 156, 0, 53},
          {156, 156, 0, 53},
          {234, 234, 0, 110},
          {234, 234, 0, 65},
          {234, 234, 0, 65}}},
        {"three tracks looping through inputs and an output",
         {monitoring(1, {{"input", 1}}), monitoring(2, {{"input", 3}}),
          monitoring(3, {{"input", 2}, {"output", 2}, {"devices", {add(13, {0, 0.2f, 0, 0})}}}), redSender},
         {1, 2, 3, 0},
         {{0, 0, 0, 255},
          {0, 204, 0, 255},
          {0, 102, 0, 255},
          {0, 204, 0, 255},
          {255, 0, 0, 255},
          {0, 44, 0, 0},
          {0, 102, 0, 0},
          {255, 0, 0, 255},
          {255, 0, 0, 255},
          {0, 44, 0, 0},
          {0, 102, 0, 0},
          {255, 0, 0, 255}}},
        {"forty tracks each monitoring the next",
         chain,
         {1, 20, 40, 0},
         {{0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255},
          {0, 0, 128, 255}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        load({{"tracks", each.tracks}});
        std::vector<Rgba8> shown;
        for (int frame = 0; frame < 3; ++frame) {
            render();
            // A shown id of 0 is the master, read through masterPicture. Any other id is read at
            // the track's middle pixel.
            for (const int id : each.shown)
                shown.push_back(
                    id == 0 ? pixelAt(masterPicture(*engine, scene), scene.size.x / 2, scene.size.y / 2)
                            : middleOf(static_cast<std::uint64_t>(id)));
        }
        // Checks the sizes first, so that the loop below can index both vectors alike.
        ASSERT_EQ(shown.size(), each.expected.size());
        // index / shown-count + 1 gives the frame number and index % shown-count gives the track.
        // For example, index 4 of three tracks is frame 2, the second track.
        for (std::size_t index = 0; index < shown.size(); ++index)
            EXPECT_TRUE(nearColor(shown[index], each.expected[index], 1))
                << "frame " << index / each.shown.size() + 1 << ", track "
                << each.shown[index % each.shown.size()];
    }
}

TEST_F(ClipTrack, ClearsItsPictureWhileTheClipHasNoFrame) {
    // One file exists but yields no video frame, and the other does not exist. Both must leave the
    // track cleared.
    for (const auto& file : {MediaFixtures::get().textAsMp4(), std::filesystem::path("/no/such/clip.mp4")}) {
        SCOPED_TRACE(file.string());
        load({{"tracks", {{{"id", 1}, {"type", "audio"}, {"clips", {file.string()}}, {"playing", 0}}}}});
        render(3);
        // After three frames the track is transparent, unlike a fresh buffer's opaque black, so
        // the clip path cleared it on purpose.
        EXPECT_EQ(middleOf(1), Rgba8(0, 0, 0, 0)) << "not the new buffer's opaque black";
    }
}

TEST_F(ClipTrack, APlayingRampShowsTheFrameAtTheSongPositionInTheMaster) {
    const auto ramp = MediaFixtures::get().ramp("H.264");
    ASSERT_FALSE(ramp.empty());
    // The ramp's frame n has luma 16 + 3n at 25 frames a second; at 120 beats a minute the
    // middle of frame 20 is at beat 1.64.
    const int frame = 20;
    // Frame 20's middle is 20.5 / 25 = 0.82 seconds in. At 120 beats a minute that is 2 beats a
    // second, so the beat is 1.64.
    const double beat = (frame + 0.5) / 25.0 * 2.0;
    // The transport is playing, but renderFrames does not advance the beat, so every frame asks
    // for the same song position.
    load({{"transport", {{"beat", beat}, {"tempo", 120.0}, {"playing", true}}},
          {"tracks", {{{"id", 1}, {"type", "audio"}, {"clips", {ramp.string()}}, {"playing", 0}}}}});
    const auto shownFrame = [&] {
        const auto middle = pixelAt(masterPicture(*engine, scene), 16, 12);
        const double luma = quenlark::lumatrope::testing::lumaOfGrey(middle.r);
        // The ramp's luma is inverted: frame 20 has luma 16 + 60 = 76, and (76 - 16) / 3 = 20. Any
        // alpha below 255 means no frame yet and gives -1.
        return middle.a == 255 ? int(std::lround((luma - 16.0) / 3.0)) : -1;
    };
    EXPECT_TRUE(renderUntil([&] { return shownFrame() == frame; })) << "showed frame " << shownFrame();
}

TEST_F(ClipTrack, ASceneFilePlaysItsClipFromItsOwnFolderUntilTheClipShows) {
    ASSERT_FALSE(asymmetricStill().empty());
    // The scene file goes beside the still and names the clip by file name only. The clip can
    // therefore be found only through the scene file's own folder.
    const auto scenePath = asymmetricStill().parent_path() / "clip-scene.json";
    std::ofstream(scenePath) << json({{"size", {40, 20}},
                                      {"tracks",
                                       {{{"id", 1},
                                         {"type", "audio"},
                                         {"clips", {asymmetricStill().filename().string()}},
                                         {"playing", 0}}}}})
                                    .dump();
    // loadSceneFile throws SceneError when the file cannot be read or is not a scene, which would
    // fail the test here.
    scene = loadSceneFile(scenePath);
    render();
    // renderUntilClipsShow also waits for the master to stop changing, so the pixels read below
    // come from a settled picture.
    ASSERT_TRUE(renderUntilClipsShow(*engine, scene));
    // The still fits the 40 x 20 picture exactly at 1.25 times. Its 8 x 8 blue square therefore
    // covers 10 x 10 pixels in one corner, and the rest is red.
    const auto master = masterPicture(*engine, scene);
    EXPECT_EQ(classify(pixelAt(master, 3, 16)), 'B') << "the blue corner at the top left";
    EXPECT_EQ(classify(pixelAt(master, 30, 5)), 'R');
}

} // namespace
