/*
 * Stateless helpers: rotations, crossfade weights between modes, HSL to RGB conversion, a
 * turning-direction test and two easing curves.
 */
#include "plugins/effects/common/EffectMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

glm::mat2 rotationMatrix(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return glm::mat2(glm::vec2(c, s), glm::vec2(-s, c));
}

glm::vec2 turnedClockwise(glm::vec2 v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// Example: a 0, b 2, t 0.25 gives (0.75, 0, 0.25, 0); a and b both 1 give 1 in component 1; an
// index outside 0..3 adds nothing, so a 5, b 1, t 0.3 gives (0, 0.3, 0, 0).
glm::vec4 modeMixWeights(int a, int b, float t) {
    glm::vec4 weights(0.0f);
    for (int i = 0; i < 4; ++i) {
        const float from = a == i ? 1.0f - t : 0.0f;
        const float to = b == i ? t : 0.0f;
        weights[i] = from + to;
    }
    return weights;
}

float hueToChannel(float p, float q, float h) {
    if (h < 0.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    if (h < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * h;
    if (h < 0.5f)
        return q;
    if (h < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - h) * 6.0f;
    return p;
}

glm::vec4 hslToRgb(float h, float s, float l, float a) {
    if (s == 0.0f)
        return {l, l, l, a};
    // Example: l 0.25 and s 0.5 give q = 0.25 · 1.5 = 0.375 and p = 0.125; red then reads the hue
    // a third of a turn ahead and blue a third behind.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    constexpr float third = 0.33333334f;
    return {hueToChannel(p, q, h + third), hueToChannel(p, q, h), hueToChannel(p, q, h - third), a};
}

bool isCounterClockwise(glm::vec2 p, glm::vec2 c, glm::vec2 q) {
    constexpr float turn = 2.0f * std::numbers::pi_v<float>;
    // The angle difference is folded into 0..2π before the test: -π/2 becomes 3π/2 and yields
    // false, while 0, for p and q on one ray from c, yields true.
    float d = std::atan2(q.y - c.y, q.x - c.x) - std::atan2(p.y - c.y, p.x - c.x);
    if (d < 0.0f)
        d = turn - std::fmod(-d, turn);
    else
        d = std::fmod(d, turn);
    return d < std::numbers::pi_v<float>;
}

float easeOutQuint(float x) {
    const float d = x - 1.0f;
    return 1.0f + d * d * d * d * d;
}

float smoothStep(float edge0, float edge1, float x) {
    // Equal edges would divide by zero below, so they are treated as a hard step.
    if (edge0 == edge1)
        return x < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
