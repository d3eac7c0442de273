/*
 * Computes on the CPU, in floats, what each blend mode should give for one destination (base)
 * pixel, one source (blend) pixel and a weight k, so tests can compare it with the shaders.
 * blendReference clears the mode's low bit to get its plain value. An odd value picks the Oklab
 * mix, which takes both colours through toCubeRootLms, mixes there and converts back; an even
 * value picks the straight mix. Plain 0, 2 and 4 composite by alpha and mix by ratioOf, plain 6
 * and 8 mix toward the base scaled by the blend's intensity, 26 to 32 recombine HSL parts, and the
 * rest build a per-channel colour with separableChannel. Every mode but plain 0, 2 and 4 returns
 * the base's alpha.
 */
#include "tests/engine/blend/BlendReference.h"

#include "tests/render/HslReference.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quenlark::lumatrope::testing {

namespace {

using glm::vec3;
using ColourMix = std::function<vec3(vec3, vec3, float)>;

vec3 straightMix(vec3 x, vec3 y, float h) {
    return x + (y - x) * h;
}

float clampedPow(float x, float exponent) {
    // Negative inputs become 0 first, so std::pow never gets a negative base with a fractional
    // exponent, which would give NaN.
    return std::pow(std::max(x, 0.0f), exponent);
}

vec3 toCubeRootLms(vec3 c) {
    const vec3 l(clampedPow(c.r, 1.0f / 0.4545f), clampedPow(c.g, 1.0f / 0.4545f),
                 clampedPow(c.b, 1.0f / 0.4545f));
    const float lmsL = 0.4121656120f * l.r + 0.5362752080f * l.g + 0.0514575653f * l.b;
    const float lmsM = 0.2118591070f * l.r + 0.6807189584f * l.g + 0.1074065790f * l.b;
    const float lmsS = 0.0883097947f * l.r + 0.2818474174f * l.g + 0.6302613616f * l.b;
    return {clampedPow(lmsL, 1.0f / 3.0f), clampedPow(lmsM, 1.0f / 3.0f), clampedPow(lmsS, 1.0f / 3.0f)};
}

vec3 fromCubeRootLms(vec3 c) {
    const vec3 lms = c * c * c;
    const float r = 4.0767245293f * lms.x - 3.3072168827f * lms.y + 0.2307590544f * lms.z;
    const float g = -1.2681437731f * lms.x + 2.6093323231f * lms.y - 0.3411344290f * lms.z;
    const float b = -0.0041119885f * lms.x - 0.7034763098f * lms.y + 1.7068625689f * lms.z;
    // The matrix can give negative channels; clampedPow turns them into 0 rather than NaN.
    return {clampedPow(r, 0.4545f), clampedPow(g, 0.4545f), clampedPow(b, 0.4545f)};
}

vec3 oklabMix(vec3 x, vec3 y, float h) {
    return fromCubeRootLms(straightMix(toCubeRootLms(x), toCubeRootLms(y), h));
}

// --- per-channel colours f of the modes from Color Dodge on ------------------------------

float dodge(float a, float b) {
    // A b of exactly 1 would divide by zero, so it gives 1; otherwise, e.g. a 0.25 and b 0.5 give
    // 0.5.
    return b == 1.0f ? 1.0f : std::min(a / (1.0f - b), 1.0f);
}

float burn(float a, float b) {
    // A b of 0 gives 0 without dividing; e.g. a 0.5 and b 0.5 give max(1 - 1, 0) = 0.
    return b == 0.0f ? 0.0f : std::max(1.0f - (1.0f - a) / b, 0.0f);
}

float vivid(float a, float b) {
    // The blend's range is split at 0.5 and stretched to 0..1: b 0.25 burns with 0.5, b 0.75
    // dodges with 0.5.
    return b < 0.5f ? burn(a, 2.0f * b) : dodge(a, 2.0f * (b - 0.5f));
}

float divide(float a, float b) {
    // 0 over 0 is set to 0 instead of NaN; any other a over a b of 0 goes to infinity and clamps
    // to 1.
    if (a == 0.0f && b == 0.0f)
        return 0.0f;
    return std::clamp(a / b, 0.0f, 1.0f);
}

// The channel rule of a separable mode, by its plain value.
float separableChannel(int plain, float a, float b) {
    // Plain values not listed give the base channel unchanged.
    switch (plain) {
    case 10:
        return dodge(a, b);
    case 12:
        return burn(a, b);
    case 14:
        return a * b;
    case 16:
        return std::abs(a - b);
    case 18:
        return std::max(a - b, 0.0f);
    case 20:
        return (a + b) / 2.0f;
    case 22:
        return divide(a, b);
    case 24:
        return a + b - 2.0f * a * b;
    case 34:
        return std::min(b, a);
    case 36:
        return std::max(a + b - 1.0f, 0.0f);
    case 38:
        return std::max(b, a);
    case 40:
        return 1.0f - (1.0f - a) * (1.0f - b);
    case 42:
        return std::min(a + b, 1.0f);
    case 44:
        // Chooses by the base channel; 48 is the same formula choosing by the blend channel.
        return a > 0.5f ? 1.0f - 2.0f * (1.0f - a) * (1.0f - b) : 2.0f * a * b;
    case 46:
        return a > 0.5f ? std::sqrt(a) * (2.0f * b - 1.0f) + 2.0f * a * (1.0f - b)
                        : 2.0f * a * b + a * a * (1.0f - 2.0f * b);
    case 48:
        return b > 0.5f ? 1.0f - 2.0f * (1.0f - b) * (1.0f - a) : 2.0f * b * a;
    case 50:
        return vivid(a, b);
    case 52:
        return b < 0.5f ? std::max(a + 2.0f * b - 1.0f, 0.0f) : std::min(a + 2.0f * (b - 0.5f), 1.0f);
    case 54:
        return b < 0.5f ? std::min(2.0f * b, a) : std::max(2.0f * (b - 0.5f), a);
    case 56:
        // Thresholds the vivid result, so each channel comes out 0 or 1.
        return vivid(a, b) < 0.5f ? 0.0f : 1.0f;
    default:
        return a;
    }
}

vec3 hslColour(int plain, vec3 base, vec3 blend) {
    const vec3 b = rgbToHslReference(base), s = rgbToHslReference(blend);
    // 26, 28 and 30 take the blend's first, second, or first and second components and keep the
    // base's others; any other plain takes only the blend's third.
    switch (plain) {
    case 26:
        return hslToRgbReference({s.x, b.y, b.z});
    case 28:
        return hslToRgbReference({b.x, s.y, b.z});
    case 30:
        return hslToRgbReference({s.x, s.y, b.z});
    default:
        return hslToRgbReference({b.x, b.y, s.z});
    }
}

// The ratio of the three alpha-compositing modes; 0.5 when the total alpha is 0.
float ratioOf(float part, float total) {
    // Keeps the mix defined when both alphas are 0; e.g. Additive over a transparent base at k 0
    // gives the average of the two colours.
    return total == 0.0f ? 0.5f : part / total;
}

} // namespace

glm::vec4 blendReference(BlendMode mode, glm::vec4 base, glm::vec4 blend, float k) {
    const int plain = int(mode) & ~1;
    // Chosen once from the low bit, so every branch below mixes in the same space.
    const ColourMix colourMix = int(mode) % 2 == 1 ? ColourMix(oklabMix) : ColourMix(straightMix);
    const vec3 a(base), b(blend);
    switch (plain) {
    case 0: {
        // Alphas add: two opaque pixels at k 1 give t = 2 and a ratio of 0.5, so the average
        // colour times 2, i.e. the sum, with alpha min(2, 1) = 1. Below a t of 1 the colour is not
        // scaled.
        const float t = base.a + blend.a * k;
        return {colourMix(a, b, ratioOf(blend.a * k, t)) * std::max(t, 1.0f), std::min(t, 1.0f)};
    }
    case 2: {
        const float weighted = k * blend.a;
        // Source over destination: an opaque pair at k 0.5 gives weighted 0.5, t = 1 and the
        // colour halfway.
        const float t = weighted + (1.0f - weighted) * base.a;
        return {colourMix(a, b, ratioOf(weighted, t)), std::clamp(t, 0.0f, 1.0f)};
    }
    case 4: {
        // Each side's alpha is scaled by its own weight: two opaque pixels at k 0.25 give a1 0.75
        // and a2 0.25, so the colour is a quarter of the way to the blend and alpha is 1.
        const float a1 = base.a * (1.0f - k), a2 = blend.a * k;
        return {colourMix(a, b, ratioOf(a2, a1 + a2)), std::clamp(a1 + a2, 0.0f, 1.0f)};
    }
    case 6:
    case 8: {
        // The blend's intensity as a weighted sum of its channels; the base is mixed toward itself
        // times it, by k for plain 6 and by k times the blend's alpha for plain 8.
        const float intensity = glm::dot(b, vec3(0.299f, 0.587f, 0.114f));
        return {colourMix(a, a * intensity, plain == 6 ? k : k * blend.a), base.a};
    }
    case 26:
    case 28:
    case 30:
    case 32:
        return {colourMix(a, hslColour(plain, a, b), k * blend.a), base.a};
    default: {
        // Per channel: plain 14 with a 0.5 and b 0.5 gives f 0.25, reached fully at k 1 with an
        // opaque blend.
        const vec3 f(separableChannel(plain, a.r, b.r), separableChannel(plain, a.g, b.g),
                     separableChannel(plain, a.b, b.b));
        return {colourMix(a, f, k * blend.a), base.a};
    }
    }
}

} // namespace quenlark::lumatrope::testing
