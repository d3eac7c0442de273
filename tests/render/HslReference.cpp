/*
 * Computes RGB to HSL and back on the CPU. Lightness is the midpoint of the largest and smallest
 * channel. Saturation divides their spread by their sum, or by 2 less their sum for light colours.
 * Hue comes from the dominant channel and is wrapped into [0, 1]. Pure red (1, 0, 0): spread 1,
 * lightness 0.5, divisor 2 − 1 = 1, saturation 1, hue 0.
 */
#include "tests/render/HslReference.h"

#include <algorithm>

namespace quenlark::lumatrope::testing {

glm::vec3 rgbToHslReference(glm::vec3 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    const float l = (mx + mn) / 2.0f;
    // Grey has no spread, so hue and saturation are both 0.
    if (d == 0.0f)
        return {0.0f, 0.0f, l};
    const float divisor = l < 0.5f ? mx + mn : 2.0f - mx - mn;
    const float saturation = divisor == 0.0f ? 0.0f : d / divisor;
    const glm::vec3 deltas = ((glm::vec3(mx) - c) / 6.0f + d / 2.0f) / d;
    // Each dominant channel owns a third of the hue circle, starting at 0, 1/3 or 2/3.
    float hue = c.r == mx   ? deltas.b - deltas.g
                : c.g == mx ? 1.0f / 3.0f + deltas.r - deltas.b
                            : 2.0f / 3.0f + deltas.g - deltas.r;
    if (hue < 0.0f)
        hue += 1.0f;
    else if (hue > 1.0f)
        hue -= 1.0f;
    return {hue, saturation, l};
}

namespace {

float hueToRgbReference(float f1, float f2, float h) {
    if (h < 0.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    // The channel ramps up over the first sixth, is flat at f2 up to one half, ramps down until
    // two thirds, then stays at f1.
    if (6.0f * h < 1.0f)
        return f1 + (f2 - f1) * 6.0f * h;
    if (2.0f * h < 1.0f)
        return f2;
    if (3.0f * h < 2.0f)
        return f1 + (f2 - f1) * (2.0f / 3.0f - h) * 6.0f;
    return f1;
}

} // namespace

glm::vec3 hslToRgbReference(glm::vec3 hsl) {
    if (hsl.y == 0.0f)
        return glm::vec3(hsl.z);
    const float f2 = hsl.z < 0.5f ? hsl.z * (1.0f + hsl.y) : (hsl.z + hsl.y) - hsl.y * hsl.z;
    const float f1 = 2.0f * hsl.z - f2;
    // Red, green and blue read the hue shifted by +1/3, 0 and −1/3.
    return {hueToRgbReference(f1, f2, hsl.x + 1.0f / 3.0f), hueToRgbReference(f1, f2, hsl.x),
            hueToRgbReference(f1, f2, hsl.x - 1.0f / 3.0f)};
}

} // namespace quenlark::lumatrope::testing
