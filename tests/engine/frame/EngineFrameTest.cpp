// Whole frames on the headless context: the render cache's lifetimes, which tracks render
// and how they reach the master through groups and returns, taps and their timing.
#include "tests/engine/support/EngineTestPlugins.h"
#include "tests/engine/support/Scene.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine_testing;
using nlohmann::json;
using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;


// An addConstant device whose sidechain parameter names a track id and a tap, so the engine keeps
// that tap alive and the device's render log entry records what it read.
json readsTap(int id, std::uint64_t track, const char* tap) {
    return {{"id", id}, {"class", "addConstant"}, {"params", {{"sidechain", {track, tap}}}}};
}

// True only when the device appears exactly once in the render log, so a device rendered twice in
// one frame also counts as false.
bool rendered(std::uint64_t deviceId) {
    const auto ids = renderedDevices();
    return std::count(ids.begin(), ids.end(), deviceId) == 1;
}

using RenderCacheLifetimes = GlTest;

// Within a frame, getOrCreateBuffer returns the existing pair unless the depth argument is given
// and differs. A tap's own track can replace it with a new depth, while a reader only takes it as
// it is. removeUnused drops every buffer and tap not asked for since beginFrame.
TEST_F(RenderCacheLifetimes, BuffersAndTapsLiveWhileAskedForEveryFrame) {
    RenderCache cache;
    cache.beginFrame(smallSceneSize);
    const auto buffer = cache.getOrCreateBuffer(7);
    EXPECT_EQ(pixelAt(buffer->getCurrent(), 0, 0), Rgba8(0, 0, 0, 255)) << "new buffers are opaque black";
    EXPECT_EQ(cache.getOrCreateBuffer(7, false), buffer);
    const auto deeper = cache.getOrCreateBuffer(7, true);
    EXPECT_NE(deeper, buffer) << "a depth change replaces the pair";
    EXPECT_TRUE(deeper->getCurrent()->isFloat32());
    EXPECT_EQ(cache.getOrCreateBuffer(7), deeper) << "any depth will do";

    const TrackOutputKey key(7, Symbol("Post FX")), unasked(8, Symbol("Pre FX"));
    const auto tap = cache.getOrCreateOwnTap(key, false);
    EXPECT_EQ(cache.getOrCreateTap(key, true), tap) << "readers take the tap as it is";
    EXPECT_NE(cache.getOrCreateOwnTap(key, true), tap) << "its own track's depth change replaces it";
    cache.getOrCreateOwnTap(unasked, false);
    // Both taps and buffer 7 were asked for after this frame's beginFrame, so nothing is removed
    // yet.
    cache.removeUnused();
    EXPECT_TRUE(cache.findTap(unasked)) << "asked for in this frame";

    // In the second frame only buffer 7 is asked for, so removeUnused drops both taps but keeps
    // the float pair made above.
    cache.beginFrame(smallSceneSize);
    cache.getOrCreateBuffer(7);
    EXPECT_TRUE(cache.findTap(unasked)) << "finding does not count as asking";
    cache.removeUnused();
    EXPECT_FALSE(cache.findTap(unasked));
    EXPECT_FALSE(cache.findTap(key));
    EXPECT_EQ(cache.getTrackBuffer(7), deeper);

    // A different size at beginFrame empties the cache, and the next request builds a buffer at
    // 40×30.
    cache.beginFrame({40, 30});
    EXPECT_FALSE(cache.getTrackBuffer(7)) << "a new smallSceneSize drops everything";
    EXPECT_EQ(cache.getOrCreateBuffer(7)->getSize(), glm::ivec2(40, 30));
}

// Each test starts with a cleared render log and a fresh engine, but the cases inside one test
// share that engine and its render cache.
class EngineFrame : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        renderLog().clear();
        engine = makeTestEngine();
    }

    // Keeps the loaded scene in a member, so a test can render more frames or edit scene.state
    // afterwards. The master's centre pixel is read after the last frame.
    Rgba8 renderMaster(const json& description, int frames = 1) {
        scene = loadScene(description);
        scene.size = smallSceneSize;
        renderFrames(*engine, scene, frames);
        return pixelAt(masterPicture(*engine, scene), smallSceneSize.x / 2, smallSceneSize.y / 2);
    }

    std::unique_ptr<LiveEngine> engine;
    Scene scene;
};

// Grey 0.2 gives 51 (0.2 × 255). Volume 0.425 gives alpha 128, half weight. Weight 0 over the
// cleared master leaves the colour halfway, at 26, and alpha 0. A full group plus a return fed at
// 0.5 add up to 77, which is 51 + 26, at full alpha.
TEST_F(EngineFrame, MixesTracksGroupsAndReturnsIntoTheMaster) {
    const json grey = solidInstrument(11, {0.2f, 0.2f, 0.2f, 1});
    const struct {
        const char* name;
        json tracks;
        json returns;
        Rgba8 master;
        std::vector<std::uint64_t> renderedDevices;
    } cases[] = {
        {"a track at unity volume", {{{"id", 2}, {"devices", {grey}}}}, {}, {51, 51, 51, 255}, {11}},
        {"a track at volume 0.425 mixes at half weight",
         {{{"id", 2}, {"volume", 0.425}, {"devices", {grey}}}},
         {},
         {51, 51, 51, 128},
         {11}},
        {"a muted track is neither rendered nor mixed",
         {{{"id", 2}, {"mute", true}, {"devices", {grey}}}},
         {},
         {0, 0, 0, 0},
         {}},
        {"a silent track with an always-active device renders and mixes at weight 0",
         {{{"id", 2}, {"volume", 0}, {"devices", {grey, {{"id", 12}, {"class", "alwaysOn"}}}}}},
         {},
         {26, 26, 26, 0},
         {11, 12}},
        {"a child routed into its group reaches the master through the group",
         {{{"id", 10}, {"type", "group"}},
          {{"id", 2}, {"grouped", true}, {"group", 10}, {"output", "group"}, {"devices", {grey}}}},
         {},
         {51, 51, 51, 255},
         {11}},
        {"a grouped child routed to the master is mixed there once",
         {{{"id", 10}, {"type", "group"}},
          {{"id", 2},
           {"grouped", true},
           {"group", 10},
           {"output", "master"},
           {"volume", 0.425},
           {"devices", {grey}}}},
         {},
         {51, 51, 51, 128},
         {11}},
        {"a muted group silences its child",
         {{{"id", 10}, {"type", "group"}, {"mute", true}},
          {{"id", 2}, {"grouped", true}, {"group", 10}, {"output", "group"}, {"devices", {grey}}}},
         {},
         {0, 0, 0, 0},
         {}},
        {"a send of 0.5 reaches the master through its return",
         {{{"id", 2}, {"output", "none"}, {"sends", {0.5}}, {"devices", {grey}}}},
         {{{"id", 50}}},
         {51, 51, 51, 128},
         {11}},
        {"a group and a return fed by its child add up",
         {{{"id", 10}, {"type", "group"}, {"volume", 1.0}},
          {{"id", 2},
           {"grouped", true},
           {"group", 10},
           {"output", "group"},
           {"sends", {0.5}},
           {"devices", {grey}}}},
         {{{"id", 50}}},
         {77, 77, 77, 255},
         {11}},
        {"a return's send to itself is left out",
         {{{"id", 2}, {"output", "none"}, {"sends", {0.5}}, {"devices", {grey}}}},
         {{{"id", 50}, {"sends", {1.0}}}},
         {51, 51, 51, 128},
         {11}},
    };
    // renderMaster does not clear the log, so each case clears it first. The device list is
    // compared exactly, in order, so a second render of a device shows up.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        renderLog().clear();
        EXPECT_TRUE(
            nearColor(renderMaster({{"tracks", each.tracks}, {"returns", each.returns}}), each.master, 2));
        EXPECT_EQ(renderedDevices(), each.renderedDevices);
    }
}

TEST_F(EngineFrame, TracksInNestedGroupsAreMixedOnceWithOrWithoutGroupIds) {
    // Two half-transparent tracks in group 20, which also sends to a return: a second mix
    // into the group shows in its alpha, in the group's picture and through the return.
    const json red = solidInstrument(11, {0.8f, 0, 0, 0.5f}), blue = solidInstrument(12, {0, 0, 0.8f, 0.5f});
    // A group of 0 leaves out the group key, so the track is placed by its order in the list
    // alone.
    auto member = [](int id, json device, std::int64_t group) {
        json track{{"id", id}, {"grouped", true}, {"output", "group"}, {"devices", {device}}};
        if (group != 0)
            track["group"] = group;
        return track;
    };
    // Unlike member, innerGroup writes the group key whenever it is grouped, even when it is 0.
    auto innerGroup = [](bool grouped, std::int64_t group) {
        json track{{"id", 20}, {"type", "group"}, {"sends", {1.0}}};
        if (grouped)
            track.update({{"grouped", true}, {"output", "group"}, {"group", group}});
        return track;
    };
    const json returns{{{"id", 50}}};
    // Group 20 alone, straight into the master: the single mix.
    const Rgba8 singleMix = renderMaster(
        {{"tracks", {innerGroup(false, 20), member(2, red, 20), member(3, blue, 20)}}, {"returns", returns}},
        2);
    // The outer group at full volume leaves the inner group's post-fader send as it was.
    const json outerGroup{{"id", 10}, {"type", "group"}, {"volume", 1.0}};
    // Group 20's own picture after the single-mix layout, sampled at (3,3), is the reference for
    // the nested layouts.
    const Rgba8 groupAlone = pixelAt(engine->getRenderCache().getTrackBuffer(20)->getCurrent(), 3, 3);
    const struct {
        const char* name;
        json tracks;
    } cases[] = {
        {"without group ids each track goes to the nearest group before it",
         {outerGroup, innerGroup(true, 0), member(2, red, 0), member(3, blue, 0)}},
        {"with group ids", {outerGroup, innerGroup(true, 10), member(2, red, 20), member(3, blue, 20)}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        renderLog().clear();
        // Every layout is rendered for two frames, as the reference was, so the master pixels are
        // compared after the same number of frames.
        EXPECT_EQ(renderMaster({{"tracks", each.tracks}, {"returns", returns}}, 2), singleMix);
        EXPECT_EQ(pixelAt(engine->getRenderCache().getTrackBuffer(20)->getCurrent(), 3, 3), groupAlone);
        // Two frames, with devices 11 and 12 each once per frame, give 11, 12, 11, 12.
        EXPECT_EQ(renderedDevices(), (std::vector<std::uint64_t>{11, 12, 11, 12})) << "once a frame";
    }
}

// Track 2's device 21 names track 1's Post Mixer tap, which keeps that tap made. The tap's pixel
// shows how mute, solo, volume and linkvolume set the master's opacity.
TEST_F(EngineFrame, TheMastersPostMixerTapCarriesItsOpacity) {
    const struct {
        const char* name;
        json master;
        Rgba8 tap;
    } cases[] = {
        {"unity", {}, {51, 51, 51, 255}},
        // Mixed at weight 0 over the cleared tap: transparent, the colour halfway.
        {"muted", {{"mute", true}}, {26, 26, 26, 0}},
        {"muted and soloed", {{"mute", true}, {"solo", true}}, {51, 51, 51, 255}},
        {"volume 0.425", {{"volume", 0.425}}, {51, 51, 51, 128}},
        {"volume 0.425 without linked volume",
         {{"volume", 0.425}, {"devices", {{{"role", "properties"}, {"params", {{"linkvolume", 0}}}}}}},
         {51, 51, 51, 255}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The unity case's master is a null json, and merge_patch with a null patch would replace
        // the whole object with null, so that case is skipped.
        json master = {{"id", 1}};
        if (!each.master.is_null())
            master.merge_patch(each.master);
        renderMaster({{"master", master},
                      {"tracks",
                       {{{"id", 2},
                         {"devices", {solidInstrument(11, {0.2f, 0.2f, 0.2f, 1}), readsTap(21, 1, "Post Mixer")}}}}}});
        const auto tap = engine->getRenderCache().findTap(TrackOutputKey(1, Symbol("Post Mixer")));
        ASSERT_TRUE(tap);
        EXPECT_TRUE(nearColor(pixelAt(tap, 3, 3), each.tap, 2));
    }
}

TEST_F(EngineFrame, TapsAreWrittenWhenTheirTrackRendersAndLiveWhileNamed) {
    const json description{
        {"master", {{"id", 1}}},
        {"tracks",
         {{{"id", 2},
           {"devices",
            {solidInstrument(11, {0.2f, 0.2f, 0.2f, 1}), readsTap(21, 3, "Post FX"), readsTap(22, 1, "Pre FX")}}},
          {{"id", 3},
           {"output", "none"},
           {"devices",
            {solidInstrument(31, {0.8f, 0, 0, 1}),
             {{"id", 32}, {"class", "addConstant"}, {"params", {{"add", {0, 0.2, 0, 0}}}}},
             readsTap(33, 3, "Post FX")}}}}}};
    // Returns the sidechain value from the first log entry of the device, or an empty optional if
    // it never rendered or read nothing.
    auto sidechainOf = [](std::uint64_t deviceId) {
        for (const auto& entry : renderLog())
            if (entry.deviceId == deviceId)
                return entry.sidechain;
        return std::optional<glm::vec4>();
    };
    renderMaster(description);
    // Track 3 renders first, for its taps: track 2 reads this frame's picture. Track 3's
    // own tap, made this frame, holds a new frame buffer's opaque black; the master's taps
    // are made after the tracks render.
    ASSERT_TRUE(sidechainOf(21) && sidechainOf(33));
    // The sidechain vec4 is scaled by 255 and rounded. Track 3 is red 0.8 plus green 0.2 from
    // device 32, which gives 204, 51, 0.
    EXPECT_TRUE(
        nearColor(quenlark::lumatrope::testing::Rgba8(*sidechainOf(21) * 255.0f + 0.5f), {204, 51, 0, 255}));
    // Device 22 reads the master's Pre FX tap, which in the first frame does not exist yet when
    // track 2 renders.
    EXPECT_FALSE(sidechainOf(22));
    EXPECT_EQ(*sidechainOf(33), glm::vec4(0, 0, 0, 1));
    renderLog().clear();
    renderFrames(*engine, scene, 1);
    // From the next frame on, the previous frame's pictures.
    ASSERT_TRUE(sidechainOf(22) && sidechainOf(33));
    // Device 22 now sees last frame's master Pre FX, which holds the grey 0.2. Device 33 sees its
    // own track's Post FX from last frame, red 0.8.
    EXPECT_NEAR(sidechainOf(22)->r, 0.2f, 0.01f);
    EXPECT_NEAR(sidechainOf(33)->r, 0.8f, 0.01f);

    const TrackOutputKey named(3, Symbol("Post FX"));
    EXPECT_TRUE(engine->getRenderCache().findTap(named));
    // Removing the sidechain parameter from both readers leaves track 3's Post FX tap named by
    // nobody.
    for (const std::uint64_t reader : {21, 33}) {
        auto& device = *scene.state->getOrCreateDevice(reader);
        device.removeParams({device.getOrCreateParam(Symbol("sidechain"))});
    }
    renderLog().clear();
    renderFrames(*engine, scene, 1);
    EXPECT_FALSE(engine->getRenderCache().findTap(named)) << "no longer named";
    // Track 3 has output none, so once no tap of it is read it is neither heard nor needed, and
    // device 31 is skipped.
    EXPECT_FALSE(rendered(31)) << "an unheard track whose taps nobody reads does not render";
    EXPECT_TRUE(rendered(11));
}

// A properties device with use32bitfbos asks for float buffers, either for the whole track or for
// one rack chain. Buffer 30 is the rack's. Per the cases, a chain's request makes the rack float
// only when the chain holds a device that draws, and a float track makes the rack float too.
TEST_F(EngineFrame, BuffersTakeTheDepthTheirTrackOrRackChainsAskFor) {
    const json float32 = {{"role", "properties"}, {"params", {{"use32bitfbos", 1}}}};
    auto rack = [&](json chainDevices) {
        return json{{"id", 30}, {"chains", {{{"devices", chainDevices}}}}};
    };
    const struct {
        const char* name;
        json devices;
        bool trackFloat, poolFloat;
    } cases[] = {
        {"8-bit throughout", {rack({{{"class", "addConstant"}}})}, false, false},
        {"a 32-bit track", {float32, rack({{{"class", "addConstant"}}})}, true, true},
        {"a 32-bit chain with video", {rack({{{"class", "addConstant"}}, float32})}, false, true},
        {"a 32-bit chain without video", {rack({float32})}, false, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        json devices = each.devices;
        // A solid grey instrument is put first in every case, so the track always has a picture to
        // render.
        devices.insert(devices.begin(), solidInstrument(11, {0.2f, 0.2f, 0.2f, 1}));
        renderMaster({{"tracks", {{{"id", 2}, {"devices", devices}}}}});
        EXPECT_EQ(engine->getRenderCache().getTrackBuffer(2)->getCurrent()->isFloat32(), each.trackFloat);
        EXPECT_EQ(engine->getRenderCache().getTrackBuffer(30)->getCurrent()->isFloat32(), each.poolFloat);
    }
}

// A width of 19 renders nothing and leaves the frame counter at 0. An empty LiveState without a
// master also renders nothing. Only the loaded scene at the normal size counts a frame.
TEST_F(EngineFrame, RendersNothingWithoutAMasterOrBelowTwentyPixels) {
    scene = loadScene({{"tracks", {{{"id", 2}, {"devices", {solidInstrument(11, {1, 1, 1, 1})}}}}}});
    const LiveEngine::TransportState transport;
    // Plug-ins are updated once, before any render call, so all three renders use the same
    // prepared plug-ins.
    engine->updatePlugins(transport, *scene.state);
    engine->render({19, 100}, *scene.state, transport);
    EXPECT_TRUE(renderLog().empty());
    EXPECT_EQ(engine->getFrameCounter(), 0);
    LiveEngine::LiveState empty;
    engine->render(smallSceneSize, empty, transport);
    EXPECT_EQ(engine->getFrameCounter(), 0);
    engine->render(smallSceneSize, *scene.state, transport);
    EXPECT_EQ(engine->getFrameCounter(), 1);
}

} // namespace
