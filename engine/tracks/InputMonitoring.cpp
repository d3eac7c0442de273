/*
 * Decides from a track's monitoring state, arm and clip playback whether it shows its input, and
 * gathers the tracks it then shows.
 */
#include "engine/tracks/InputMonitoring.h"

#include "engine/mixing/MixRules.h"

namespace {

constexpr int monitoringIn = 0;
constexpr int monitoringAuto = 1;

} // namespace

bool monitorsInput(const quenlark::foundation::live::Track& track, bool clipPlaying) {
    const int state = track.getMonitoringState();
    // For example, auto while armed but with a clip playing gives false.
    return state == monitoringIn || (state == monitoringAuto && track.getArm() && !clipPlaying);
}

MonitoredInputs findMonitoredInputs(const quenlark::foundation::live::Track& track,
                                    const quenlark::foundation::live::LiveState& state) {
    return {state.getTrack(static_cast<std::uint64_t>(track.getInputRoutingTrack())),
            getSendingTracks(track, state)};
}
