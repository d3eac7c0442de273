/*
 * Helpers for the generator effects: one builds a listener that sets a running time's speed from a
 * parameter, and one rejects messages with non-finite values.
 */
#include "plugins/effects/generators/RunningValueListeners.h"

#include "foundation/live/model/DeviceParam.h"

#include <cmath>

ParamListeners::Callback timeSpeedListener(PhaseAccumulator& time, double factor) {
    return [&time, factor](quenlark::foundation::live::DeviceParam* parameter) {
        time.setSpeed(parameter->getTransportState(), parameter->getFloat(0, 0.0f) * factor);
    };
}

bool hasFiniteValues(const quenlark::foundation::live::DeviceParam& parameter, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(parameter.getFloat(i, 0.0f)))
            return false;
    return true;
}
