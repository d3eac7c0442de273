/*
 * Checks how TrackSettings reads a track's properties device, and how getTrackOpacity turns track
 * volume into opacity. Each case loads a one-track scene from JSON with settingsOf, then reads
 * settings from the track or changes its volume and parameters directly. Two tests also set the
 * global defaults for blend and stretch mode, and reset them to 0 before they end.
 */
#include "engine/settings/TrackSettings.h"
#include "engine/mixing/Opacity.h"
#include "engine/settings/EngineDefaults.h"
#include "tests/engine/support/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine_testing::loadScene;
using nlohmann::json;
using quenlark::lumatrope::BlendMode;

// The settings of a track whose chain holds these devices.
TrackSettings settingsOf(const json& devices, engine_testing::Scene& scene) {
    // The scene is loaded into the caller's object, replacing the one before, so tests can still
    // reach the track afterwards, as the time offset and opacity tests do.
    scene = loadScene({{"tracks", {{{"id", 2}, {"devices", devices}}}}});
    return TrackSettings(*scene.state->getTrack(2));
}

// Version and active flag are part of the device, because the tests below depend on both.
json properties(json params, int version = 1, bool active = true) {
    return {{"role", "properties"}, {"version", version}, {"active", active}, {"params", params}};
}

TEST(TrackSettings, DefaultsWithoutAPropertiesDeviceOrAChain) {
    // These globals are changed for the test and reset to 0 at its end so later tests see 0.
    gDefaultBlendMode = 4;
    gDefaultStretchMode = 2;
    engine_testing::Scene scene;
    // No device, an inactive properties device and an active one without parameters all give the
    // same defaults.
    for (const json& devices :
         {json::array(), json::array({properties({}, 1, false)}), json::array({properties({})})}) {
        const auto settings = settingsOf(devices, scene);
        EXPECT_TRUE(settings.linkVolume());
        EXPECT_FALSE(settings.use32BitFbos());
        EXPECT_FALSE(settings.muteVideo());
        EXPECT_TRUE(settings.followRoutings());
        EXPECT_EQ(settings.returnSendType(), 1);
        EXPECT_EQ(settings.blendMode(), BlendMode::Crossfade);
        EXPECT_EQ(settings.stretchMode(), StretchMode::Stretch);
        EXPECT_EQ(settings.quarterTurns(), 0);
        EXPECT_EQ(settings.timeOffsetSeconds(), 0.0f);
    }
    // A settings object made without a chain still follows routings.
    const TrackSettings noChain(static_cast<const quenlark::foundation::live::Chain*>(nullptr));
    EXPECT_TRUE(noChain.followRoutings());
    gDefaultBlendMode = 0;
    gDefaultStretchMode = 0;
}

TEST(TrackSettings, ReadTheFirstActivePropertiesDevicesFirstParameterOfEachName) {
    engine_testing::Scene scene;
    const auto settings =
        settingsOf(json::array({properties({{"linkvolume", 1}}, 1, false),
                                properties({{"linkvolume", 0},
                                            {"use32bitfbos", 1},
                                            {"mutevideo", 1},
                                            {"followroutings", 0},
                                            {"returnsendtype", 0},
                                            {"blendmode", {"Alpha"}},
                                            {"stretchmode", 3},
                                            {"timeoffset", 250.0}}),
                                properties({{"use32bitfbos", 0}, {"blendmode", "Multiply"}})}),
                   scene);
    EXPECT_FALSE(settings.linkVolume());
    EXPECT_TRUE(settings.use32BitFbos());
    EXPECT_TRUE(settings.muteVideo());
    EXPECT_FALSE(settings.followRoutings());
    EXPECT_EQ(settings.returnSendType(), 0);
    EXPECT_EQ(settings.blendMode(), BlendMode::Alpha);
    EXPECT_EQ(settings.stretchMode(), StretchMode::Native);
    EXPECT_FLOAT_EQ(settings.timeOffsetSeconds(), 0.25f);
}

TEST(TrackSettings, QuarterTurnsAreStoredTwoHigherFromVersion3) {
    engine_testing::Scene scene;
    const struct {
        int stored;
        int version;
        int turns;
    } cases[] = {{4, 3, 2},
                 {2, 3, 0},
                 {1, 3, 3},
                 {4, 2, 4},
                 {1, 2, 1},
                 {-1, 2, 3},
                 {std::numeric_limits<int>::min(), 3, 2}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.stored);
        EXPECT_EQ(settingsOf(json::array({properties({{"quarterTurns", each.stored}}, each.version)}), scene)
                      .quarterTurns(),
                  each.turns);
    }
}

TEST(TrackSettings, ATimeOffsetThatIsNotANumberReadsAsNone) {
    engine_testing::Scene scene;
    settingsOf(json::array({properties({{"timeoffset", 0.0}})}), scene);
    // The NaN is set on the parameter directly because JSON cannot hold NaN.
    scene.state->getTrack(2)
        ->getChain()
        ->getDevices()[0]
        ->getOrCreateParam(quenlark::foundation::Symbol("timeoffset"))
        ->setValues({std::numeric_limits<float>::quiet_NaN()}, {});
    EXPECT_EQ(TrackSettings(*scene.state->getTrack(2)).timeOffsetSeconds(), 0.0f);
}

TEST(TrackOpacity, FollowsTheVolumeWith0Point85AsUnityWhenLinked) {
    engine_testing::Scene scene;
    const struct {
        float volume;
        int linkVolume;
        float opacity;
    } cases[] = {{0.425f, 1, 0.5f}, {0.85f, 1, 1.0f}, {1.0f, 1, 1.0f},
                 {0.0f, 1, 0.0f},   {-0.5f, 1, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1, 0.0f},
                 {0.425f, 0, 1.0f}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.volume);
        settingsOf(json::array({properties({{"linkvolume", each.linkVolume}})}), scene);
        const auto track = scene.state->getTrack(2);
        track->setVolume(each.volume);
        EXPECT_FLOAT_EQ(getTrackOpacity(*track), each.opacity);
    }
}

} // namespace
