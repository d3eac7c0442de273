// Device chains and racks on the headless context, with the test plug-ins: effects walk a
// buffer pair with one swap per step, racks mix their chains over transparent black.
#include "foundation/live/model/WalkLimits.h"
#include "tests/engine/support/EngineTestPlugins.h"
#include "tests/engine/support/Scene.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine_testing;
using nlohmann::json;
using quenlark::foundation::live::Chain;
using quenlark::foundation::live::LiveState;
using quenlark::foundation::live::RoleEffect;
using quenlark::foundation::live::RoleInstrument;
using quenlark::foundation::live::walkDepthLimit;
using quenlark::foundation::testing::ConsoleRecorder;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;

constexpr Rgba8 greyPixel{51, 51, 51, 255}; // 0.2 in each colour channel

// An effect device that adds `add` to each channel of its input; with active false the walk skips
// it.
json addConstant(int id, std::vector<float> add, bool active = true) {
    return {{"id", id}, {"class", "addConstant"}, {"params", {{"add", add}}}, {"active", active}};
}
// A device in the properties role that sets the blend mode its chain is mixed with; the walk does
// not render it as a device.
json blendModeProperties(const std::string& mode) {
    return {{"class", "properties"}, {"role", "properties"}, {"params", {{"blendmode", mode}}}};
}

// A MIDI track on its own into the master: a grey instrument, then the given devices.
json greyTrack(json devices) {
    // The grey instrument goes first, so each listed device sees 0.2 grey as input; track 2 is the
    // only track.
    devices.insert(devices.begin(), solidInstrument(10, {0.2f, 0.2f, 0.2f, 1.0f}));
    return {{"size", {smallSceneSize.x, smallSceneSize.y}}, {"tracks", {{{"id", 2}, {"devices", devices}}}}};
}

// The engine is made fresh for each test, and renderLog is cleared first, so renderedDevices lists
// only this test's devices.
class ChainWalk : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        renderLog().clear();
        engine = makeTestEngine();
    }

    // The master after one frame of the scene.
    Rgba8 renderMaster(const json& description) {
        // Each call replaces the scene and renders one frame of it before the centre pixel is
        // read.
        scene = loadScene(description);
        renderFrames(*engine, scene, 1);
        return pixelAt(masterPicture(*engine, scene), smallSceneSize.x / 2, smallSceneSize.y / 2);
    }

    std::unique_ptr<LiveEngine> engine;
    Scene scene;
};

// Each length is checked twice: on a buffer pair directly, then through a whole frame.
TEST_F(ChainWalk, EachEffectReadsThePreviousResultWhateverTheChainsLength) {
    const std::vector<json> effects{addConstant(21, {0.2f, 0, 0, 0}), addConstant(22, {0, 0.2f, 0, 0}),
                                    addConstant(23, {0, 0, 0.2f, 0})};
    // Indexed by chain length: 0.2 added to a 51 channel gives 102, so each extra effect lifts one
    // more channel.
    const std::vector<Rgba8> expected{
        greyPixel, {102, 51, 51, 255}, {102, 102, 51, 255}, {102, 102, 102, 255}};
    for (std::size_t length = 0; length <= 3; ++length) {
        SCOPED_TRACE(length);
        renderLog().clear();
        scene =
            loadScene(greyTrack(json(std::vector<json>(effects.begin(), effects.begin() + long(length)))));
        // renderChain is called outside renderFrames, so the engine's plug-ins are first updated
        // for this scene.
        engine->updatePlugins({}, *scene.state);
        // Straight on a buffer pair, the input in the other frame buffer as the walk expects.
        DoubleBuffer buffer(smallSceneSize, false);
        makeFbo(smallSceneSize, greyPixel)->blitTo(buffer.getOther());
        // The walk's result is read back from getCurrent at pixel (3, 3).
        engine->renderChain(scene.state->getTrack(2)->getChain().get(), {}, buffer);
        EXPECT_TRUE(nearColor(pixelAt(buffer.getCurrent(), 3, 3), expected[length]));
        // And through a frame.
        EXPECT_TRUE(nearColor(
            renderMaster(greyTrack(json(std::vector<json>(effects.begin(), effects.begin() + long(length))))),
            expected[length]));
    }
}

TEST_F(ChainWalk, DevicesThatDoNotRenderLeaveThePictureAndCostNoSwap) {
    ConsoleRecorder console;
    const json skipped = json::array({
        addConstant(21, {0.2f, 0, 0, 0}),
        addConstant(22, {0, 0, 0.6f, 0}, false),                            // inactive
        {{"id", 23}, {"class", "noSuchClass"}, {"params", json::object()}}, // no plug-in
        {{"id", 24}, {"class", "solid"}},                                   // not an effect
        solidInstrument(25, {1, 1, 1, 1}),                                  // another role
        blendModeProperties("Alpha"),                                       // another role
        {{"id", 26}, {"class", "throwing"}},                                // throws
        addConstant(27, {0, 0.2f, 0, 0}),
    });
    // Only devices 21 and 27 add, red then green, so 51 grey becomes (102, 102, 51); every device
    // between them leaves the picture as it was.
    EXPECT_TRUE(nearColor(renderMaster(greyTrack(skipped)), {102, 102, 51, 255}));
    // Device 10 is the grey instrument; the throwing device 26 does not count as rendered.
    EXPECT_EQ(renderedDevices(), (std::vector<std::uint64_t>{10, 21, 27}));
    // The failure is reported once on the console, and the walk still goes on to device 27.
    EXPECT_EQ(console.count(2, "Plug-in throwing of device 26 failed: test failure"), 1);
}

TEST_F(ChainWalk, AMidiTracksFirstInstrumentDecidesEvenWhenInactive) {
    auto description = greyTrack(json::array());
    auto& devices = description["tracks"][0]["devices"];
    // The first instrument is made inactive while an active red instrument follows it.
    devices[0]["active"] = false;
    devices.push_back(solidInstrument(11, {1, 0, 0, 1}));
    // The master stays transparent black, so the later instrument does not stand in, and no device
    // drew at all.
    EXPECT_EQ(renderMaster(description), Rgba8(0));
    EXPECT_TRUE(renderLog().empty());
}

TEST_F(ChainWalk, EffectRacksMixTheirAudibleChainsOverTransparentBlack) {
    const json red = addConstant(31, {0.2f, 0, 0, 0}), green = addConstant(32, {0, 0.2f, 0, 0});
    // Wraps the chains in effect rack 30, which greyTrack places after the grey instrument.
    auto rack = [](json chains) { return json{{"id", 30}, {"chains", chains}}; };
    const struct {
        const char* name;
        json chains;
        Rgba8 expected;
    } cases[] = {
        {"an empty chain at 0.425 with linked volume gives its input at half weight",
         json::array({{{"volume", 0.425}}}),
         {51, 51, 51, 128}},
        {"without linked volume a quiet chain passes at full weight",
         json::array(
             {{{"volume", 0.425}, {"devices", {{{"role", "properties"}, {"params", {{"linkvolume", 0}}}}}}}}),
         greyPixel},
        {"a muted chain gives nothing",
         json::array({{{"mute", true}, {"devices", {red}}}, {{"devices", {green}}}}),
         {51, 102, 51, 255}},
        {"soloing the muted chain makes it heard, and the two add up",
         json::array({{{"mute", true}, {"solo", true}, {"devices", {red}}}, {{"devices", {green}}}}),
         {153, 153, 102, 255}},
        {"a chain muted by another's solo gives nothing",
         json::array({{{"mutedViaSolo", true}, {"devices", {red}}}, {{"devices", {green}}}}),
         {51, 102, 51, 255}},
        {"a chain with video muted gives nothing",
         json::array({{{"devices", {red, {{"role", "properties"}, {"params", {{"mutevideo", 1}}}}}}},
                      {{"devices", {green}}}}),
         {51, 102, 51, 255}},
        {"a silent chain holding an always-active device still renders, at weight 0",
         json::array(
             {{{"volume", 0}, {"devices", {{{"id", 33}, {"class", "alwaysOn"}}}}}, {{"devices", {green}}}}),
         {51, 102, 51, 255}},
        {"a rack without chains passes its input", json::array(), greyPixel},
    };
    // In the solo case both chains are heard: grey plus red (102, 51, 51) and grey plus green (51,
    // 102, 51) add to (153, 153, 102) over transparent black.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        renderLog().clear();
        EXPECT_TRUE(nearColor(renderMaster(greyTrack({rack(each.chains)})), each.expected, 2));
    }
    // The always-active device ran although its chain was silent.
    renderLog().clear();
    // Case 6 again: the silent chain's always-active device 33 runs before the heard chain's 32.
    renderMaster(greyTrack({rack(cases[6].chains)}));
    EXPECT_EQ(renderedDevices(), (std::vector<std::uint64_t>{10, 33, 32}));
}

TEST_F(ChainWalk, InstrumentRacksMixEachChainsInstrumentAndEffectsInOrder) {
    const json rack{{"id", 40},
                    {"role", "instrument"},
                    {"chains",
                     {{{"devices", {solidInstrument(41, {1, 0, 0, 1}), addConstant(42, {0, 0.2f, 0, 0})}}},
                      {{"devices", {solidInstrument(43, {0, 0, 1, 0.5f}), blendModeProperties("Alpha")}}},
                      {{"mute", true}, {"devices", {solidInstrument(44, {1, 1, 1, 1})}}}}}};
    // Chain one's red plus 0.2 green is (255, 51, 0); chain two's blue at alpha 0.5 mixed by Alpha
    // takes half of each, (127.5, 25.5, 127.5), which rounds to (128, 26, 128).
    const json description{{"size", {smallSceneSize.x, smallSceneSize.y}},
                           {"tracks", {{{"id", 2}, {"devices", {rack}}}}}};
    // Red with green added, then half-transparent blue over it.
    EXPECT_TRUE(nearColor(renderMaster(description), {128, 26, 128, 255}, 2));
    // Device 44 never runs because its chain is muted; this track has no grey instrument.
    EXPECT_EQ(renderedDevices(), (std::vector<std::uint64_t>{41, 42, 43}));
}

// A rack that lists itself in its own chain is walked only to a fixed depth.
TEST_F(ChainWalk, ARackNestedInItselfStops) {
    for (const char* role : {"effect", "instrument"}) {
        SCOPED_TRACE(role);
        renderLog().clear();
        json description = greyTrack(json::array());
        // For the instrument role the grey instrument is dropped, so the rack is the track's first
        // device and, as tested above, that first instrument decides.
        if (std::string(role) == "instrument")
            description["tracks"][0]["devices"] = json::array();
        // The rack's chain lists the rack again: the scene makes the device once, by id.
        const json inner{{"id", 50}, {"role", role}, {"chains", {{{"id", 51}}}}};
        // The outer rack's chain holds effect 52 and then the rack itself, so each walk into chain
        // 51 runs 52 once before nesting again.
        const json rack{{"id", 50},
                        {"role", role},
                        {"chains", {{{"id", 51}, {"devices", {addConstant(52, {0.1f, 0, 0, 0}), inner}}}}}};
        description["tracks"][0]["devices"].push_back(rack);
        scene = loadScene(description);
        // The inner listing rebuilt chain 51 empty: list the rack in it again.
        scene.state->getOrCreateChain(51)->setDevices(*scene.state, {52, 50});
        // Two frames, so effect 52 runs twice the five times a frame.
        renderFrames(*engine, scene, 2);
        const auto picture = masterPicture(*engine, scene);
        ASSERT_TRUE(picture);
        // Five nested walks run the rack's effect; the sixth stops.
        const auto devices = renderedDevices();
        const auto effectRuns = std::count(devices.begin(), devices.end(), 52u);
        EXPECT_EQ(effectRuns, 2 * 5);
    }
}

// Racks of the role nested `levels` deep at the end of the chain, the first holding the
// second and so on, with ids counting from 100,000 outwards in and `innermost` (a device
// of the Live set) alone in the deepest chain. Built by the model's own calls, without a
// scene description as deep.
std::vector<std::uint64_t> nestRacks(LiveState& state, Chain& chain, int levels, int role,
                                     std::uint64_t innermost) {
    // Ids run outermost first: level 0, id 100000, is the rack placed in the given chain.
    std::vector<std::uint64_t> rackIds;
    for (int level = 0; level < levels; ++level)
        rackIds.push_back(100'000 + std::uint64_t(level));
    std::uint64_t inside = innermost;
    // Built from the inside out, so each rack's chain can list the rack made just before it;
    // `inside` starts as the given innermost device.
    for (auto rackId = rackIds.rbegin(); rackId != rackIds.rend(); ++rackId) {
        const auto rack = state.getOrCreateDevice(*rackId);
        rack->setAppId(0);
        rack->setRole(role);
        rack->setActive(true);
        rack->setIsRack(true);
        // Each rack's only chain shares the rack's id, so rack 100001 owns chain 100001, which
        // holds just the next rack in.
        const auto rackChain = state.getOrCreateChain(*rackId);
        rackChain->setVolume(0.85f);
        rackChain->setDevices(state, {inside});
        rack->setChains(state, {*rackId});
        inside = *rackId;
    }
    // The outermost rack is appended after the chain's existing devices, which keep their order.
    auto devices = chain.getDevices();
    std::vector<std::uint64_t> ids;
    for (const auto& device : devices)
        ids.push_back(device->getId());
    ids.push_back(rackIds.front());
    chain.setDevices(state, ids);
    return rackIds;
}

TEST_F(ChainWalk, RacksNestedPastTheWalkLimitAreNotWalkedAndGetNoBuffers) {
    const struct {
        const char* role;
        json innermost;
        Rgba8 expected;
    } cases[] = {
        {"effect", addConstant(60, {0.6f, 0, 0, 0}), greyPixel},
        {"instrument", solidInstrument(60, {1, 0, 0, 1}), Rgba8(0)},
    };
    // An effect rack cut off by the limit leaves the grey input; for the instrument role, on a
    // track with no other instrument, the master stays transparent black.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.role);
        renderLog().clear();
        // The innermost device is made by the scene, on a track of its own that is not heard.
        json description = greyTrack(json::array());
        const bool instrument = std::string(each.role) == "instrument";
        if (instrument)
            description["tracks"][0]["devices"] = json::array();
        // Track 3 is muted, so device 60 exists in the Live set but could reach the master only
        // through the nesting.
        description["tracks"].push_back({{"id", 3}, {"mute", true}, {"devices", {each.innermost}}});
        scene = loadScene(description);
        const auto racks = nestRacks(*scene.state, *scene.state->getTrack(2)->getChain(), 200,
                                     instrument ? RoleInstrument : RoleEffect, 60);
        renderFrames(*engine, scene, 2);
        EXPECT_TRUE(nearColor(pixelAt(masterPicture(*engine, scene), 3, 3), each.expected));
        // Counts the racks the render cache holds buffers for: the outermost must have one, and no
        // more than walkDepthLimit may.
        const auto buffered = std::count_if(racks.begin(), racks.end(), [this](std::uint64_t id) {
            return engine->getRenderCache().isUsed(id);
        });
        EXPECT_TRUE(engine->getRenderCache().isUsed(racks.front()));
        EXPECT_LE(buffered, walkDepthLimit);
        const auto devices = renderedDevices();
        EXPECT_EQ(std::count(devices.begin(), devices.end(), 60u), 0)
            << "the innermost device is past the limit";
    }
}

TEST_F(ChainWalk, TwentyThousandNestedRacksRenderAndGo) {
    for (const int role : {RoleEffect, RoleInstrument}) {
        SCOPED_TRACE(role);
        scene = loadScene(greyTrack(json::array()));
        // For the instrument role the grey instrument is removed, so the outermost rack becomes
        // the track's first instrument.
        if (role == RoleInstrument)
            scene.state->getTrack(2)->getChain()->setDevices(*scene.state, {});
        // 20,000 levels, far past the walk limit; the test asks only that a master picture comes
        // out.
        nestRacks(*scene.state, *scene.state->getTrack(2)->getChain(), 20'000, role, 10);
        renderFrames(*engine, scene, 1);
        EXPECT_TRUE(masterPicture(*engine, scene));
        // Plug-ins and the scene are dropped inside the loop, so letting all 20,000 racks go is
        // part of each round.
        engine->clearPlugins();
        scene = {};
    }
}

} // namespace
