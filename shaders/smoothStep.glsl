// The smooth step of the effects: reversed edges fall from 1 to 0, equal edges are a step.

#ifndef SMOOTHSTEP_GLSL
#define SMOOTHSTEP_GLSL

float smoothStep(float edge0, float edge1, float x) {
    if (edge0 == edge1) {
        return x < edge0 ? 0.0 : 1.0;
    }
    float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

#endif
