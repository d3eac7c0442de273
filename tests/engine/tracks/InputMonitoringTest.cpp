// When an audio track shows its monitored input instead of its clip.
#include "engine/tracks/InputMonitoring.h"

#include <gtest/gtest.h>

namespace {

TEST(InputMonitoring, FollowsTheMonitoringStateArmAndPlayingClip) {
    const struct {
        int monitoringState;
        bool arm;
        bool clipPlaying;
        bool monitors;
    } cases[] = {
        {0, false, false, true},  {0, false, true, true},  // "in": always
        {1, true, false, true},   {1, true, true, false},  // "auto", armed: while no clip plays
        {1, false, false, false}, {2, true, false, false}, // "auto" unarmed, "off": never
        {7, true, false, false},                           // an unknown state: never
    };
    for (const auto& each : cases) {
        quenlark::foundation::live::Track track;
        track.setMonitoringState(each.monitoringState);
        track.setArm(each.arm);
        EXPECT_EQ(monitorsInput(track, each.clipPlaying), each.monitors)
            << "state " << each.monitoringState << ", arm " << each.arm << ", playing " << each.clipPlaying;
    }
}

} // namespace
