/*
 * Keeps clock-timed running values continuous across speed changes and bounded by wrapping. The 2D
 * form drives two 1D counters and wraps their sum in a possibly turned box. Two helpers prepare
 * offsets for float shaders.
 */
#include "plugins/effects/generators/PhaseAccumulator.h"

#include <cmath>

using quenlark::foundation::live::TransportState;

namespace {

template <typename T>
T wrapInto(T value, T min, T max) {
    if (min == max)
        return min;
    const T a = value - min;
    const T range = max - min;
    // Example in [−128, 128): −130 gives a = −2, so 256 − 2 − 128 = 126; an exact multiple below,
    // such as −384, gives 128.
    if (a < 0)
        return range - std::fmod(-a, range) + min;
    return std::fmod(a, range) + min;
}

} // namespace

double wrapToRange(double value, double min, double max) {
    return wrapInto(value, min, max);
}

float wrapToRange(float value, float min, float max) {
    return wrapInto(value, min, max);
}

double PhaseAccumulator::elapsed(const TransportState& state) {
    // The first snapshot seen becomes the anchor, so the first value equals the offset.
    if (!anchor)
        anchor = state;
    return (state.getTime() - anchor->getTime()) * speed;
}

double PhaseAccumulator::getValue(const TransportState& state) {
    double value = elapsed(state) + offset;
    if (!std::isfinite(value)) {
        // A speed so large that the count left double range: start again from the last value.
        restartAt(state, offset);
        return offset;
    }
    if (wrap != 0.0 && (value < -wrap || value > wrap)) {
        // Example with wrap 128: 130 becomes −126, and restarting there keeps the count from
        // growing without bound.
        value = wrapToRange(value, -wrap, wrap);
        restartAt(state, value);
    }
    return value;
}

void PhaseAccumulator::setSpeed(const TransportState& state, double unitsPerSecond) {
    if (unitsPerSecond == speed || !std::isfinite(unitsPerSecond))
        return;
    // The value reached so far is folded into the offset before the speed changes: after 10 s at
    // speed 1 the offset becomes 10, and the new speed counts from there.
    restartAt(state, offset + elapsed(state));
    speed = unitsPerSecond;
}

void PhaseAccumulator::restartAt(const TransportState& state, double value) {
    if (!std::isfinite(value))
        return;
    offset = value;
    anchor = state;
}

std::optional<double> PhaseAccumulator::getAnchorTime() const {
    if (!anchor)
        return std::nullopt;
    return anchor->getTime();
}

PhaseAccumulator2D::Pair PhaseAccumulator2D::getValue(const TransportState& state) {
    const double a = x.getValue(state);
    const double b = y.getValue(state);
    // The value is turned into the box's frame, wrapped per axis, and turned back.
    const double c = std::cos(wrapAngle);
    const double s = std::sin(wrapAngle);
    double u = a * c + b * s;
    double w = b * c - a * s;
    if (wrap.x != 0.0 || wrap.y != 0.0) {
        u = wrapToRange(u, -wrap.x, wrap.x);
        w = wrapToRange(w, -wrap.y, wrap.y);
    }
    Pair result{u, w};
    if (wrapAngle != 0.0)
        result = {u * c - w * s, u * s + w * c};
    // The turn there and back rounds; only a real wrap restarts the components.
    const double tolerance = static_cast<double>(1e-8f);
    // Components restart only when the result moved by more than float-sized rounding.
    if (std::abs(result.x - a) > tolerance || std::abs(result.y - b) > tolerance) {
        x.restartAt(state, result.x);
        y.restartAt(state, result.y);
    }
    return result;
}

void PhaseAccumulator2D::setSpeed(const TransportState& state, double unitsPerSecond) {
    if (!std::isfinite(unitsPerSecond))
        return;
    speed = unitsPerSecond;
    applyComponentSpeeds(state);
}

void PhaseAccumulator2D::setDirection(const TransportState& state, double radians) {
    if (!std::isfinite(radians))
        return;
    direction = radians;
    applyComponentSpeeds(state);
}

void PhaseAccumulator2D::setScale(const TransportState& state, Pair factors) {
    if (!std::isfinite(factors.x) || !std::isfinite(factors.y))
        return;
    scale = factors;
    applyComponentSpeeds(state);
}

void PhaseAccumulator2D::applyComponentSpeeds(const TransportState& state) {
    // The direction splits the speed into per-axis speeds, each scaled by its own factor.
    x.setSpeed(state, std::cos(direction) * speed * scale.x);
    y.setSpeed(state, std::sin(direction) * speed * scale.y);
}

SplitOffset splitOffset(double x, double y) {
    // Example: x = 0.0012 gives big = 1/1024 and small = 0.2288.
    const double bigX = std::floor(x * 1024.0) / 1024.0;
    const double bigY = std::floor(y * 1024.0) / 1024.0;
    return {{static_cast<float>(bigX), static_cast<float>(bigY)},
            {static_cast<float>((x - bigX) * 1024.0), static_cast<float>((y - bigY) * 1024.0)}};
}

glm::vec2 addTurnedOffset(glm::vec2 offset, glm::vec2 delta, float angle, glm::vec2 scale) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const glm::vec2 sum{offset.x + (delta.x * c - delta.y * s) * scale.x,
                        offset.y + (delta.x * s + delta.y * c) * scale.y};
    // A non-finite sum leaves the offset unchanged.
    return std::isfinite(sum.x) && std::isfinite(sum.y) ? sum : offset;
}
