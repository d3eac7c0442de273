// Where tracks are mixed and how strongly, over small Live sets built from JSON.
#include "engine/mixing/MixRules.h"
#include "engine/settings/EngineDefaults.h"
#include "tests/engine/support/Scene.h"

#include <gtest/gtest.h>

namespace {

using engine_testing::loadScene;
using engine_testing::Scene;
using nlohmann::json;

// A single instrument device of class "solid". A track holding it counts as a video track in the
// cases below, and a track without it does not.
const json videoDevices = json::array({{{"class", "solid"}, {"role", "instrument"}}});

// A properties device with the given parameters, used to switch track settings such as
// followroutings, linkvolume, mutevideo and returnsendtype.
json propertiesDevice(json params) {
    return {{"role", "properties"}, {"params", params}};
}

std::uint64_t destinationId(MixRules& rules, const Scene& scene, std::uint64_t trackId) {
    // Track 99 is passed as the fallback, so a case that falls back is seen as 99, and a case with
    // no destination at all is seen as 0.
    const auto fallback = scene.state->getTrack(99);
    const auto destination = rules.getMixDestination(*scene.state->getTrack(trackId), *scene.state, fallback);
    return destination ? destination->getId() : 0;
}

TEST(MixDestination, FollowsTheOutputRouting) {
    auto scene =
        loadScene({{"master", {{"id", 1}}},
                   {"tracks",
                    {{{"id", 10}, {"type", "group"}},
                     {{"id", 11}, {"grouped", true}, {"group", 10}, {"output", "group"}},
                     {{"id", 12}, {"output", "master"}},
                     {{"id", 13}, {"output", 12}},
                     {{"id", 14}, {"output", 98}},
                     {{"id", 15}, {"output", 12}, {"devices", {propertiesDevice({{"followroutings", 0}})}}},
                     {{"id", 99}}}}});
    MixRules rules;
    // 11 sits in group 10 and goes there, 12 goes to the master 1, and 13 goes to track 12. 14
    // names 98, which does not exist, and gets nothing. 15 does not follow routings and gets the
    // fallback 99. The group 10 itself goes to the master.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {{11, 10}, {12, 1},  {13, 12},
                                                             {14, 0},  {15, 99}, {10, 1}};
    for (const auto& [track, destination] : cases)
        EXPECT_EQ(destinationId(rules, scene, track), destination) << track;
}

TEST(MixDestination, WithoutGroupIdsIsTheNearestGroupBefore) {
    auto scene = loadScene({{"tracks",
                             {{{"id", 30}, {"type", "group"}},
                              {{"id", 31}, {"grouped", true}, {"output", "group"}},
                              {{"id", 32}, {"type", "group"}},
                              {{"id", 33}, {"grouped", true}, {"output", "group"}},
                              {{"id", 99}}}}});
    MixRules rules;
    // 33 goes to the nearest group listed before it, 32, not to the first group 30.
    EXPECT_EQ(destinationId(rules, scene, 31), 30u);
    EXPECT_EQ(destinationId(rules, scene, 33), 32u);
}

// Track 2 (a video instrument at unity volume, patched by the case) mixed into the master
// or into the return 50; the return and the master are patched too.
struct WeightCase {
    const char* name;
    json track;
    // A patch for the return 50. Like the track and master patches, it is left as null when a case
    // has nothing to change.
    json returnTrack;
    json master;
    // Picks the destination: return 50 when true, master 1 when false.
    bool intoReturn;
    float weight;
    // Copied into gEqualPowerCrossfade before the scene is loaded.
    bool equalPower = false;
};

json patched(json base, const json& patch) {
    // A merge patch that is not an object replaces the whole document, so a null patch would turn
    // the base into null without this check.
    if (!patch.is_null())
        base.merge_patch(patch);
    return base;
}

TEST(MixWeight, FollowsMixerCrossfaderSendsAndSettings) {
    // linkvolume 0 leaves the 0.425 volume out of the weight, which stays 1.
    const json unlinked = {{"volume", 0.425},
                           {"devices", {videoDevices[0], propertiesDevice({{"linkvolume", 0}})}}};
    // Linked volume is read against 0.85 as unity, so 0.425 gives 0.5. A send multiplies with it:
    // 0.5 times 0.5 gives 0.25. With returnsendtype 0 on the return, only the send counts, giving
    // 0.5. Crossfade A at 0.5 gives 0.5 and also scales a send to 0.25. Solo overrides mute, and a
    // track muted by another solo still sends. A send above 1 is held at 1.
    const WeightCase cases[] = {
        {"unity volume", {}, {}, {}, false, 1.0f},
        {"muted", {{"mute", true}}, {}, {}, false, 0.0f},
        {"muted and soloed", {{"mute", true}, {"solo", true}}, {}, {}, false, 1.0f},
        {"muted by another solo", {{"mutedViaSolo", true}}, {}, {}, false, 0.0f},
        {"muted by another solo, still sending",
         {{"mutedViaSolo", true}, {"sends", {0.5}}},
         {},
         {},
         true,
         0.5f},
        {"video muted",
         {{"devices", {videoDevices[0], propertiesDevice({{"mutevideo", 1}})}}},
         {},
         {},
         false,
         0.0f},
        {"linked volume 0.425", {{"volume", 0.425}}, {}, {}, false, 0.5f},
        {"unlinked volume 0.425", unlinked, {}, {}, false, 1.0f},
        {"volume below 0", {{"volume", -1.0}}, {}, {}, false, 0.0f},
        {"crossfade A at 0.5", {{"crossfade", "A"}}, {}, {{"crossfader", 0.5}}, false, 0.5f},
        {"crossfade B at 0.5", {{"crossfade", "B"}}, {}, {{"crossfader", 0.5}}, false, 1.0f},
        {"no crossfade side at -1", {{"crossfade", "none"}}, {}, {{"crossfader", -1.0}}, false, 1.0f},
        {"crossfade A, equal power, centred", {{"crossfade", "A"}}, {}, {}, false, 0.5f, true},
        {"a send of 0", {{"sends", {0.0}}}, {}, {}, true, 0.0f},
        {"a send of 0.5 at linked volume 0.425", {{"sends", {0.5}}, {"volume", 0.425}}, {}, {}, true, 0.25f},
        {"a send of 0.5 to a return weighing the level only",
         {{"sends", {0.5}}, {"volume", 0.425}, {"crossfade", "A"}},
         {{"devices", {propertiesDevice({{"returnsendtype", 0}})}}},
         {{"crossfader", 1.0}},
         true,
         0.5f},
        {"a send of 0.5 scaled by crossfade",
         {{"sends", {0.5}}, {"crossfade", "A"}},
         {},
         {{"crossfader", 0.5}},
         true,
         0.25f},
        {"a send above 1", {{"sends", {3.0}}}, {}, {}, true, 1.0f},
        {"a MIDI track without video devices", {{"devices", json::array()}}, {}, {}, false, 0.0f},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        gEqualPowerCrossfade = each.equalPower;
        auto scene = loadScene({{"master", patched({{"id", 1}}, each.master)},
                                {"tracks", {patched({{"id", 2}, {"devices", videoDevices}}, each.track)}},
                                {"returns", {patched({{"id", 50}}, each.returnTrack)}}});
        MixRules rules;
        // The master is id 1 and the return is id 50, as patched above.
        const auto destination = scene.state->getTrack(each.intoReturn ? 50 : 1);
        EXPECT_FLOAT_EQ(rules.getMixWeight(*scene.state->getTrack(2), destination.get(), *scene.state),
                        each.weight);
    }
    // Resets the global so later tests run with linear crossfade.
    gEqualPowerCrossfade = false;
}

TEST(MixWeight, IsZeroWithoutDestinationBeyondTheTwelfthSendAndWhenTheGroupIsMuted) {
    json returns = json::array();
    // Thirteen returns with ids 50 to 62, against only twelve sends of 0.5. Return 61 is matched
    // by the last send and return 62 by none.
    for (int index = 0; index < 13; ++index)
        returns.push_back({{"id", 50 + index}});
    std::vector<float> sends(12, 0.5f);
    auto scene = loadScene(
        {{"tracks",
          {{{"id", 2}, {"devices", videoDevices}, {"sends", sends}},
           {{"id", 3}, {"type", "group"}, {"mute", true}},
           {{"id", 4}, {"grouped", true}, {"output", "group"}, {"devices", videoDevices}, {"sends", {0.5}}}}},
         {"returns", returns}});
    MixRules rules;
    const auto& state = *scene.state;
    const auto& track = *state.getTrack(2);
    EXPECT_FLOAT_EQ(rules.getMixWeight(track, state.getTrack(61).get(), state), 0.5f) << "the twelfth return";
    EXPECT_EQ(rules.getMixWeight(track, state.getTrack(62).get(), state), 0.0f) << "the thirteenth return";
    EXPECT_EQ(rules.getMixWeight(track, nullptr, state), 0.0f);
    // Track 4 sends 0.5 to return 50, but its group 3 is muted, so the weight is 0.
    EXPECT_EQ(rules.getMixWeight(*state.getTrack(4), state.getTrack(50).get(), state), 0.0f)
        << "a muted group";
}

TEST(TrackHasVideo, LooksThroughClipsRoutingsGroupsAndSends) {
    auto scene = loadScene(
        {{"master", {{"id", 1}}},
         {"tracks",
          {{{"id", 10}, {"type", "midi"}},
           {{"id", 11}, {"type", "midi"}, {"devices", videoDevices}},
           {{"id", 12}, {"type", "audio"}},
           {{"id", 13}, {"type", "audio"}, {"clips", {"clip.mp4"}}},
           {{"id", 14}, {"type", "audio"}, {"clips", {""}}},
           {{"id", 15}, {"type", "audio"}, {"input", 11}},
           {{"id", 16}, {"type", "audio"}, {"input", 11}, {"devices", {propertiesDevice({{"followroutings", 0}})}}},
           {{"id", 17}, {"type", "audio"}},
           {{"id", 18}, {"output", 17}, {"devices", videoDevices}},
           {{"id", 20}, {"type", "group"}},
           {{"id", 21},
            {"grouped", true},
            {"group", 20},
            {"output", "group"},
            {"devices", videoDevices},
            {"sends", {0.5, 0.0}}},
           {{"id", 22}, {"type", "group"}},
           {{"id", 23}, {"grouped", true}, {"group", 22}, {"output", "group"}},
           // Each the other's input: the walk stops and answers true.
           {{"id", 30}, {"type", "audio"}, {"input", 31}},
           {{"id", 31}, {"type", "audio"}, {"input", 30}}}},
         {"returns", {{{"id", 50}}, {{"id", 51}}, {{"id", 52}, {"sends", {0.0, 0.5}}}}}});
    // At depth 0: 11 has video from its device and 13 from its clip, while the empty clip name on
    // 14 does not count. 15 takes video from its input 11, but 16 does not follow routings. 17 is
    // fed by 18 and group 20 holds 21. 50 gets a send of 0.5 from 21, while 51 gets only 21's send
    // of 0 and return 52's send. The master 1 also has video.
    const std::pair<std::uint64_t, bool> cases[] = {
        {10, false}, {11, true},  {12, false}, {13, true},  {14, false}, {15, true}, {16, false}, {17, true},
        {20, true},  {22, false}, {50, true},  {51, false}, {52, false}, {1, true},  {30, true},  {31, true}};
    MixRules rules;
    for (const auto& [id, hasVideo] : cases)
        EXPECT_EQ(rules.trackHasVideo(scene.state->getTrack(id).get(), *scene.state, 0), hasVideo) << id;
    EXPECT_FALSE(rules.trackHasVideo(nullptr, *scene.state, 0));
    // Starting at depth 2 makes return 51 count as having video, which it does not at depth 0.
    EXPECT_TRUE(rules.trackHasVideo(scene.state->getTrack(51).get(), *scene.state, 2)) << "deep enough";
}

TEST(SendingTracks, AreThoseRoutedToTheTrackAndNotMutedByASolo) {
    auto scene = loadScene({{"tracks",
                             {{{"id", 17}, {"type", "audio"}},
                              {{"id", 18}, {"output", 17}},
                              {{"id", 19}, {"output", 17}, {"mutedViaSolo", true}},
                              {{"id", 20}, {"output", "master"}},
                              {{"id", 21}, {"output", 17}}}}});
    std::vector<std::uint64_t> ids;
    // 19 is routed to 17 but muted by a solo, and 20 goes to the master, so only 18 and 21 remain,
    // in track order.
    for (const auto& track : getSendingTracks(*scene.state->getTrack(17), *scene.state))
        ids.push_back(track->getId());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{18, 21}));
}

} // namespace
