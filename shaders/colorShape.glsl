// Shaping of colours: gain and curve, brightness and colour mixed apart in Y'UV, saturation
// and hue rotation.
//
// Defining GAIN_CURVE_LOWER_BOUND_ONLY before the include lets applyGainAndCurve take
// values above 1 (only negative values are clamped).

#ifndef COLORSHAPE_GLSL
#define COLORSHAPE_GLSL
#include "colorSpaces.glsl"

// A gain of 1 with a curve of 0 keeps a value in [0, 1]; a negative gain inverts it; the
// curve bends it by powers of 3.
float applyGainAndCurve(float value, float gain, float curve) {
#ifdef GAIN_CURVE_LOWER_BOUND_ONLY
    float v = max(value, 0.0);
#else
    float v = clamp(value, 0.0, 1.0);
#endif
    v = pow(v, gain > 0.0 ? pow(3.0, -curve) : pow(3.0, curve));
    return gain > 0.0 ? v * gain : (v - 1.0) * gain;
}

vec3 applyGainAndCurve(vec3 value, vec3 gain, vec3 curve) {
    return vec3(applyGainAndCurve(value.r, gain.r, curve.r), applyGainAndCurve(value.g, gain.g, curve.g),
                applyGainAndCurve(value.b, gain.b, curve.b));
}

vec3 applyGainAndCurve(vec3 value, float gain, float curve) {
    return applyGainAndCurve(value, vec3(gain), vec3(curve));
}

// Mixes brightness and colour of two Y'UV colours apart, keeping the colour within what
// the mixed brightness allows.
vec3 mixBrightColor(vec3 col1YUV, vec3 col2YUV, float mixValBright, float mixValCol, float colorMult) {
    float y = mix(col1YUV.x, col2YUV.x, mixValBright);
    float range1 = min(col1YUV.x, 1.0 - col1YUV.x);
    float range2 = min(col2YUV.x, 1.0 - col2YUV.x);
    float rangeMix = min(y, 1.0 - y);
    // A mixed range of 0 leaves no colour whatever s is; the guard only avoids dividing by 0.
    float s1 = range1 == 0.0 ? 0.0 : (rangeMix == 0.0 ? 1.0 : min(range1 / rangeMix, 1.0)) / range1;
    float s2 = range2 == 0.0 ? 0.0 : (rangeMix == 0.0 ? 1.0 : min(range2 / rangeMix, 1.0)) / range2;
    float s = mix(s1, s2, mixValCol);
    vec2 uv = mix(col1YUV.yz, col2YUV.yz, mixValCol) * colorMult;
    return vec3(y, uv * s * rangeMix);
}

vec3 mixBrightColor(vec3 col1YUV, vec3 col2YUV, float mixValBright, float mixValCol) {
    return mixBrightColor(col1YUV, col2YUV, mixValBright, mixValCol, 1.0);
}

// Brightness as a factor, then saturation as a mix from the grey of the same luma.
vec3 brightSat(vec3 color, float bright, float sat) {
    color = max(color, 0.0) * bright;
    return mix(vec3(luma(color)), color, sat);
}

// The rotation of RGB about the grey axis by `shift` turns, applied as `color * matrix`.
mat4 createHueShiftMatrix(float shift) {
    float angle = shift * 6.283185307;
    float c0 = cos(angle);
    float s = sin(angle) * 0.57735026919;
    float oc = (1.0 - c0) / 3.0;
    return mat4(vec4(oc + c0, oc - s, oc + s, 0.0), vec4(oc + s, oc + c0, oc - s, 0.0),
                vec4(oc - s, oc + s, oc + c0, 0.0), vec4(0.0, 0.0, 0.0, 1.0));
}

#endif
