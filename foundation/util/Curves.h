#pragma once

namespace quenlark::foundation {

// Mapping and easing curves of the modulators and the effects. For the float mappings,
// t = (value - inMin) / (inMax - inMin); equal input bounds give outMin. "Clamped to the output
// range" means clamped between outMin and outMax in either order.

// outMin + t * (outMax - outMin), not clamped. The value comes last.
float mapRange(float inMin, float inMax, float outMin, float outMax, float value);
// (1 - cos(t * pi/2))^power over the output range, with t held in [0, 1].
float mapSineIn(float value, float inMin, float inMax, float outMin, float outMax, float power);
// 1 - (1 - sin(t * pi/2))^power over the output range, with t held in [0, 1].
float mapSineOut(float value, float inMin, float inMax, float outMin, float outMax, float power);
// sign(t) * |t|^power over the output range, clamped to it.
float mapPower(float value, float inMin, float inMax, float outMin, float outMax, float power);
// 0.5 * (2t)^power below t = 0.5, 1 - 0.5 * (2(1 - t))^power above, with t held in [0, 1].
float mapPowerInOut(float value, float inMin, float inMax, float outMin, float outMax, float power);

// Bends t in [0, 1] (0 to 0, 1 to 1): a negative skew pulls the curve down, a positive one up.
// `floor` keeps the exponential's base above 0. Skew is held in [-1, 1]. Returns min when
// min equals max.
double skewCurve(double t, double min, double max, double skew, double floor);
// The value's position between min and max, skewed, mapped back into [min, max].
double mapSkewed(double value, double min, double max, double skew);
// As mapSkewed, blended towards a sine-in shape for a negative skew and a sine-out shape for a
// positive one; the blend is complete from |skew| 0.666666666 on.
double mapSkewedSine(double value, double min, double max, double skew);

// The value folded back and forth over min .. max - 1, the same on both sides of min.
// Returns min when max - min is 0 or 1. The result for max below min is unspecified (but defined).
int pingPong(int value, int min, int max);
// The value wrapped into min .. max - 1, negative offsets included. Returns min when min
// equals max. The result for max below min is unspecified (but defined).
int wrap(int value, int min, int max);

} // namespace quenlark::foundation
