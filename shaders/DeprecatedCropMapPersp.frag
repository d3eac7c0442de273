#version 150
#extension GL_GOOGLE_include_directive : enable

// The older form of the corner pin's perspective mapping: the same coordinates and
// factor, which scales all four channels.

uniform sampler2D tex0;
uniform mat4 uTransformMat;
uniform float usFeather;
uniform int uCwAnglesAmt;
uniform float usSmallestWWithinBounds;
uniform int uWrap;
uniform bool uInvert;

in vec2 texCoord0;
in vec2 texRatio;

out vec4 outColor;

const float PI = 3.14159265358979;

#include "smoothStep.glsl"

float scaleWithoutClamp(float f, float a, float b, float c, float d) {
    return (f - a) * (d - c) / (b - a) + c;
}

float scale(float f, float a, float b, float c, float d) {
    return clamp(scaleWithoutClamp(f, a, b, c, d), min(c, d), max(c, d));
}

float scaleEaseIn(float f, float a, float b, float c, float d, float p) {
    float g = scale(f, a, b, PI / 2.0, 0.0);
    g = pow(1.0 - sin(g), p);
    return c + g * (d - c);
}

float scaleEaseOut(float f, float a, float b, float c, float d, float p) {
    float g = scale(f, a, b, 0.0, PI / 2.0);
    g = 1.0 - pow(1.0 - sin(g), p);
    return c + g * (d - c);
}

float scalePow(float x, float a, float b, float c, float d, float p) {
    float r = (x - a) / (b - a);
    float q = abs(r) == 0.0 ? 0.0 : sign(r) * pow(abs(r), p);
    return clamp(q * (d - c) + c, min(c, d), max(c, d));
}

// Modes: 0 opaque black outside, 1 repeat, 2 mirror, 3 clamp, 4 opaque grey outside;
// any other samples at the coordinate as it is.
vec4 getPix(sampler2D tex, vec2 coord, int mode) {
    bool outside = any(lessThan(coord, vec2(0.0))) || any(greaterThanEqual(coord, vec2(1.0)));
    if (mode == 0 && outside)
        return vec4(0.0, 0.0, 0.0, 1.0);
    if (mode == 4 && outside)
        return vec4(0.5, 0.5, 0.5, 1.0);
    if (mode == 1)
        coord = mod(coord, 1.0);
    else if (mode == 2)
        coord = mix(mod(coord, 1.0), 1.0 - mod(coord, 1.0), floor(mod(coord, 2.0)));
    else if (mode == 3)
        coord = clamp(coord, 0.0, 1.0);
    return texture(tex, coord);
}

void main() {
    vec2 p = texCoord0;
    float limit = 1.0 / (1.0 - scaleEaseOut(usFeather, 0.0, 1.0, 0.0001, 1.0, 2.0)) - 1.0;
    float minimalDepthFactor = scaleEaseIn(usFeather, 0.6, 1.0, 0.0, 1.0, 1.0);
    float ceilingMix = scaleEaseIn(usFeather, 0.65, 0.8, 0.0, 1.0, 1.0);

    vec4 t = vec4(p, 0.0, 1.0) * uTransformMat;
    float w = t.w;
    t = t / t.w;

    float factor = 1.0;
    int wrapMode = uWrap;
    if (uInvert) {
        wrapMode = 3;
    } else {
        float edgePower = scalePow(usFeather, 0.0, 1.6, 0.2, 0.5, 0.5) * 4.4;
        if (usFeather > 0.0) {
            vec2 overshoot = max(-t.xy, 0.0) + max(t.xy - 1.0, 0.0);
            factor = scaleEaseIn(length(overshoot), 0.0, limit, 1.0, 0.0, 0.7);
        }
        float depth = (uCwAnglesAmt == 1 || uCwAnglesAmt == 3) ? abs(w) : mix(w, abs(w), 0.5 + 0.5 * ceilingMix);
        factor *= scale(depth, usSmallestWWithinBounds, 0.0, 1.0, minimalDepthFactor);
        if (usFeather <= 0.0) {
            float width = max(1e-8, -usFeather * 0.5);
            vec4 distances = vec4(t.xy, 1.0 - t.xy) / texRatio.xyxy;
            for (int i = 0; i < 4; ++i)
                factor *= smoothStep(0.0, 1.0, pow(clamp(distances[i] / width, 0.0, 1.0), edgePower));
            factor = max(factor, 0.0);
        }
    }
    vec4 color = getPix(tex0, t.xy, wrapMode);
    outColor = color * factor;
}
