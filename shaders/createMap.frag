#version 150
#extension GL_GOOGLE_include_directive : enable
#include "hsl.glsl"
#include "colorSpaces.glsl"

// The colour swap's map: how strongly each pixel belongs to each of the four slots (R slot
// 1 .. A slot 4), by the distance of its colour to the slot's source colour in the
// matching space, against the slot's threshold and softness; absolute per slot, or
// relative to the nearest slot with the weights summing to 1.

uniform sampler2D tex0;
uniform sampler2D blurredTexture;
uniform bool uAbsolute;
uniform bool uAlphaMix;
uniform int uColorMatch;
uniform vec3 uMapFromColor1;
uniform vec3 uMapFromColor2;
uniform vec3 uMapFromColor3;
uniform vec3 uMapFromColor4;
uniform float uThreshold1;
uniform float uThreshold2;
uniform float uThreshold3;
uniform float uThreshold4;
uniform float uSoftness1;
uniform float uSoftness2;
uniform float uSoftness3;
uniform float uSoftness4;
uniform bool uSmooth1;
uniform bool uSmooth2;
uniform bool uSmooth3;
uniform bool uSmooth4;

in vec2 texCoord0;

out vec4 outColor;

const float epsilon = 1e-8;

float sinCurve(float x, float p) {
    float k = 1.0 - p;
    x = clamp(x, 0.0, 1.0);
    if (x < 0.5)
        return sin(clamp(x / k, 0.0, 0.5) * 3.141592653) * 0.5;
    float folded = 1.0 - clamp((1.0 - x) / k, 0.0, 0.5);
    return 1.0 - sin(folded * 3.141592653) * 0.5;
}

// Brightness on a soft curve and the hue direction scaled by saturation, fading out
// towards black and white.
vec3 rgbToCustomChromaSpace(vec3 c) {
    float y = luma(c);
    vec2 difference = vec2((c.r - y) * 0.713, (c.b - y) * 0.564);
    vec2 hue = length(difference) > 0.0 ? normalize(difference) : vec2(0.0);
    hue *= RGBToHSL(c).y * min(1.0, 5.0 * (1.0 - abs(1.0 - 2.0 * y)));
    return vec3(sinCurve(y, 0.4), hue);
}

vec3 toMatchSpace(vec3 c) {
    if (uColorMatch == 0)
        return rgbToCustomChromaSpace(c);
    if (uColorMatch == 1)
        return rgbToOklab(c);
    if (uColorMatch == 2)
        return rgb2yuv(c);
    return c;
}

float maxDistance() {
    return uColorMatch == 0 ? 0.5 : uColorMatch == 2 ? 0.754 : 1.0;
}

float smootherstep(float v, float c) {
    v = clamp(v, 0.0, 1.0);
    if (v < 0.5)
        return 0.5 * pow(2.0 * v, c);
    if (v > 0.5)
        return 1.0 - 0.5 * pow(2.0 * (1.0 - v), c);
    return 0.5;
}

vec4 getAbsoluteMap(vec4 d, vec4 t, vec4 s) {
    vec4 k = s * s * s * 5.0;
    vec4 lower = t - t * k - epsilon;
    vec4 upper = t + t * k;
    return clamp((upper - d) / (upper - lower), 0.0, 1.0);
}

vec4 getRelativeMap(vec4 d, vec4 t, vec4 s) {
    vec4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = t[i] == 0.0 ? 9999.0 : d[i] / max(t[i], epsilon);
    float nearest = min(min(r.x, r.y), min(r.z, r.w));
    vec4 weights;
    for (int i = 0; i < 4; ++i) {
        float f = pow(smootherstep(s[i], 0.4), 3.5);
        float e = 0.3 / max(f, epsilon);
        weights[i] = pow(max(nearest, epsilon) / max(r[i], epsilon), e);
    }
    return weights / max(dot(weights, vec4(1.0)), epsilon);
}

void main() {
    vec4 src = texture(tex0, texCoord0);
    vec4 blurred = texture(blurredTexture, texCoord0);
    vec3 plain = uAlphaMix ? src.rgb * src.a : src.rgb;
    vec3 smoothed = uAlphaMix ? blurred.rgb * blurred.a : blurred.rgb;
    vec3 targets[4] = vec3[4](uMapFromColor1, uMapFromColor2, uMapFromColor3, uMapFromColor4);
    bool smoothFlags[4] = bool[4](uSmooth1, uSmooth2, uSmooth3, uSmooth4);
    vec4 t = vec4(uThreshold1, uThreshold2, uThreshold3, uThreshold4);
    vec4 s = vec4(uSoftness1, uSoftness2, uSoftness3, uSoftness4) * 0.5;
    vec4 d;
    for (int i = 0; i < 4; ++i) {
        d[i] = distance(toMatchSpace(targets[i]), toMatchSpace(smoothFlags[i] ? smoothed : plain));
        if (uAbsolute)
            d[i] *= 0.8 * maxDistance();
    }
    outColor = uAbsolute ? getAbsoluteMap(d, t, s) : getRelativeMap(d, t, s);
}
