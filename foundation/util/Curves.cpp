/*
 * Pure mapping functions: each finds a value's position t between input bounds, shapes t with a
 * curve and scales it into the output bounds. The float mappings share position, sign and
 * clampToRange; the skewed double mappings share skewCurve and clampedPosition. The int helpers
 * fold or wrap a value into a half-open range using 64-bit arithmetic. Nothing holds state, so
 * calls may come in any order and from any caller.
 */
#include "foundation/util/Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenlark::foundation {

namespace {

constexpr float halfPi = 1.5707964f;
// pi rounded to float precision and then widened, so it differs slightly from the double pi.
constexpr double pi = static_cast<double>(3.1415927f);
// Lowest exponential bases skewCurve may reach at full skew; the sine variant keeps a larger one.
constexpr double skewedFloor = 0.001;
constexpr double skewedSineFloor = 0.04;
constexpr double fullSineBlendSkew = 0.666666666;

float position(float value, float inMin, float inMax) {
    return (value - inMin) / (inMax - inMin);
}

// Order-free clamp, so a falling output range with outMin above outMax works too.
float clampToRange(float result, float outMin, float outMax) {
    return std::clamp(result, std::min(outMin, outMax), std::max(outMin, outMax));
}

double clampToRange(double result, double min, double max) {
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

// Returns -1, 0 or 1.
float sign(float number) {
    return static_cast<float>((number > 0.0f) - (number < 0.0f));
}

// The value's position between min and max, held in [0, 1]; min must differ from max.
double clampedPosition(double value, double min, double max) {
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

} // namespace

float mapRange(float inMin, float inMax, float outMin, float outMax, float value) {
    if (inMin == inMax) {
        return outMin;
    }
    return outMin + position(value, inMin, inMax) * (outMax - outMin);
}

float mapSineIn(float value, float inMin, float inMax, float outMin, float outMax, float power) {
    if (inMin == inMax) {
        return outMin;
    }
    // The angle falls from pi/2 to 0 as t rises, so 1 - sin(angle) climbs from 0 to 1; t outside
    // [0, 1] is held by the angle clamp.
    const float angle = std::clamp(halfPi - position(value, inMin, inMax) * halfPi, 0.0f, halfPi);
    return outMin + std::pow(1.0f - std::sin(angle), power) * (outMax - outMin);
}

float mapSineOut(float value, float inMin, float inMax, float outMin, float outMax, float power) {
    if (inMin == inMax) {
        return outMin;
    }
    const float angle = std::clamp(position(value, inMin, inMax) * halfPi, 0.0f, halfPi);
    return outMin + (1.0f - std::pow(1.0f - std::sin(angle), power)) * (outMax - outMin);
}

float mapPower(float value, float inMin, float inMax, float outMin, float outMax, float power) {
    if (inMin == inMax) {
        return outMin;
    }
    const float t = position(value, inMin, inMax);
    // Raising |t| and putting the sign back keeps negative t defined for fractional powers; t =
    // -0.5 with power 2 gives -0.25.
    const float shaped = t == 0.0f ? 0.0f : std::pow(std::abs(t), power);
    return clampToRange(outMin + sign(t) * shaped * (outMax - outMin), outMin, outMax);
}

float mapPowerInOut(float value, float inMin, float inMax, float outMin, float outMax, float power) {
    if (inMin == inMax) {
        return outMin;
    }
    const float t = std::clamp(position(value, inMin, inMax), 0.0f, 1.0f);
    // side is -1 below the middle, 1 above and 0 at it, making half 0, 1 or 0.5. With power 2, t =
    // 0.25 gives 0.5 * 0.5^2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; at t = 0.5 the power
    // term is multiplied by 0, leaving 0.5.
    const float side = sign(t - 0.5f);
    const float half = (side + 1.0f) * 0.5f;
    const float shaped = half - std::pow(2.0f * (half - side * t), power) * (side * 0.5f);
    return clampToRange(outMin + shaped * (outMax - outMin), outMin, outMax);
}

double skewCurve(double t, double min, double max, double skew, double floor) {
    if (min == max) {
        return min;
    }
    skew = std::clamp(skew, -1.0, 1.0);
    if (skew == 0.0) {
        return t;
    }
    // bend is 0 at full skew either way and 1 at none, so base runs from floor up to 1. Skew 0.5,
    // floor 0.001: base = 0.25 * 0.999 + 0.001 = 0.25075, and t = 0.5 maps to 1 - (0.50075 -
    // 0.25075) / 0.74925, about 0.666.
    const double bend = skew < 0.0 ? skew + 1.0 : 1.0 - skew;
    const double base = bend * bend * (1.0 - floor) + floor;
    if (base == 1.0) { // a skew too small to bend anything
        return t;
    }
    if (skew < 0.0) {
        // Mirror of the positive case: base^(1 - t) runs from base at t = 0 to 1 at t = 1, so the
        // result runs from 0 to 1 below the diagonal.
        return (std::pow(base, 1.0 - t) - base) / (1.0 - base);
    }
    return 1.0 - (std::pow(base, t) - base) / (1.0 - base);
}

double mapSkewed(double value, double min, double max, double skew) {
    if (min == max) {
        return min;
    }
    const double curve = skewCurve(clampedPosition(value, min, max), min, max, skew, skewedFloor);
    return clampToRange(min + curve * (max - min), min, max);
}

double mapSkewedSine(double value, double min, double max, double skew) {
    if (min == max) {
        return min;
    }
    const double curve = skewCurve(clampedPosition(value, min, max), min, max, skew, skewedSineFloor);
    // blend grows linearly with skew and reaches -1 or 1 at |skew| 0.666666666; its sign picks the
    // sine-in or the sine-out shape.
    const double blend = std::clamp(skew / fullSineBlendSkew, -1.0, 1.0);
    // At blend -1 the first form is 1 + sin((curve - 1) * pi/2), the sine-in shape; at blend 1 the
    // second is sin(curve * pi/2).
    const double shaped = blend < 0.0 ? (1.0 - (blend + 1.0)) * (1.0 + std::sin((curve - 1.0) * pi / 2.0)) +
                                            (blend + 1.0) * curve
                                      : (1.0 - blend) * curve + blend * std::sin(curve * pi / 2.0);
    return clampToRange(min + shaped * (max - min), min, max);
}

// Both fold in 64 bits, so that no offset between two ints overflows.
int pingPong(int value, int min, int max) {
    const std::int64_t span = static_cast<std::int64_t>(max) - min;
    if (span == 0 || span == 1) {
        return min;
    }
    // span 1 is excluded above because last would be 0 and the modulo below would divide by zero.
    const std::int64_t last = span - 1;
    // Folds with period 2 * last: pingPong(5, 0, 4) has last 3, and 5 % 6 = 5 lies beyond 3,
    // giving 6 - 5 = 1. The absolute offset makes values below min mirror those above it.
    const std::int64_t folded = std::abs(static_cast<std::int64_t>(value) - min) % (2 * last);
    return static_cast<int>(min + (folded <= last ? folded : 2 * last - folded));
}

int wrap(int value, int min, int max) {
    const std::int64_t span = static_cast<std::int64_t>(max) - min;
    if (span == 0) {
        return min;
    }
    // C++ % keeps the dividend's sign, so a negative offset is moved up by span: wrap(-1, 0, 4)
    // gives offset -1, then 3.
    const std::int64_t offset = (static_cast<std::int64_t>(value) - min) % span;
    return static_cast<int>(min + (offset < 0 ? offset + span : offset));
}

} // namespace quenlark::foundation
