// The two colour bands of the gradients, from a signed distance d to the line where they
// meet: colour 1 on the negative side, colour 2 on the positive, each edge `feather` wide
// and the edges `offset` away from the line. Inverted, the colours fill only the band
// between the edges.

#ifndef GRADIENTBANDS_GLSL
#define GRADIENTBANDS_GLSL
#include "smoothStep.glsl"

vec2 bandWeights(float d, float feather, float offset, bool inverted) {
    float f = max(0.000001, feather);
    float s1 = 0.5 * f - offset;
    float e1 = -0.5 * f - offset;
    float s2 = -0.5 * f + offset;
    float e2 = 0.5 * f + offset;
    if (!inverted)
        return vec2(smoothStep(s1, e1, d), smoothStep(s2, e2, d));
    float g = smoothStep(e1, s1, d) * smoothStep(e2, s2, d);
    return vec2(g * smoothStep(e2, e1, d), g * smoothStep(e1, e2, d));
}

float distanceToLine(vec2 uv, vec2 point, float angle) {
    return dot(uv - point, vec2(-sin(angle), cos(angle)));
}

#endif
