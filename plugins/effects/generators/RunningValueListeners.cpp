#include "plugins/effects/generators/RunningValueListeners.h"

#include "foundation/live/model/DeviceParam.h"

ParamListeners::Callback timeSpeedListener(PhaseAccumulator& time, double factor) {
    return [&time, factor](quenlark::foundation::live::DeviceParam* parameter) {
        time.setSpeed(parameter->getTransportState(), parameter->getFloat(0, 0.0f) * factor);
    };
}
