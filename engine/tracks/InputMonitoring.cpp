#include "engine/tracks/InputMonitoring.h"

namespace {

constexpr int monitoringIn = 0;
constexpr int monitoringAuto = 1;

} // namespace

bool monitorsInput(const quenlark::foundation::live::Track& track, bool clipPlaying) {
    const int state = track.getMonitoringState();
    return state == monitoringIn || (state == monitoringAuto && track.getArm() && !clipPlaying);
}
