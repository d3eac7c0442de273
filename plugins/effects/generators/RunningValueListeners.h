#pragma once

#include "plugins/effects/common/ParamListeners.h"
#include "plugins/effects/generators/PhaseAccumulator.h"

#include <cstddef>
#include <numbers>

// Device angles arrive in degrees.
inline constexpr double degreesToRadians = 2.0 * std::numbers::pi / 360.0;

// A listener that runs the time at the parameter's value times `factor` units per second,
// from the parameter's own time on.
ParamListeners::Callback timeSpeedListener(PhaseAccumulator& time, double factor);

// Whether the parameter's first `count` values are finite (missing ones read as 0): a
// message with a NaN or infinity among them is ignored whole.
bool hasFiniteValues(const quenlark::foundation::live::DeviceParam& parameter, std::size_t count);
