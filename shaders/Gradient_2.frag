#version 150
#extension GL_GOOGLE_include_directive : enable
#define OKLAB_LINEAR_FLOOR 0.0
#define OKLAB_SRGB
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "smoothStep.glsl"
#include "gradientBands.glsl"

// Two colours meeting along a line, a bent line, a cone or a stretched circle around the
// anchor, optionally repeated, laid over the picture.

uniform sampler2D tex0;
uniform vec4 uColor1;
uniform vec4 uColor2;
uniform vec2 uAnchor;
uniform float uDryWet;
uniform float uDryWet1;
uniform float uDryWet2;
uniform float uRotation;
uniform float uAngle;
uniform float uFeather;
uniform float uSpacing;
uniform float uRadius;
uniform float uStretch;
uniform float uCurve;
uniform float uTwist;
uniform float uRepeat;
uniform float uCoreRadius;
uniform int uType;
uniform bool uOklab;
uniform bool uLink;
uniform bool uInvert;

in vec2 texCoord0;
in vec2 vuUv;

out vec4 outColor;

const float pi = 3.14159265359;

// Folds x into [lo, hi] like a triangle wave.
float mirrorInto(float x, float lo, float hi) {
    float v = x - lo;
    float range = hi - lo;
    float period = 2.0 * range;
    if (v < 0.0)
        v += period * (floor(abs(v) / period) + 1.0);
    float p = mod(v, period);
    if (p > range)
        p = period - p;
    return p + lo;
}

void main() {
    vec4 c1 = uColor1;
    vec4 c2 = uLink ? uColor1 : uColor2;
    float w1 = uDryWet1;
    float w2 = uLink ? uDryWet1 : uDryWet2;
    vec4 src = texture(tex0, texCoord0);
    vec2 uv = vuUv;
    float r = (uRepeat * 0.3 + 0.5) * (uRepeat * 0.3 + 0.5);
    float rf = 1.0 / (r + 0.000001);

    float d;
    if (uType == 1) {
        float rel = (-uAngle / pi) * 1.0001 + 0.5;
        vec2 delta = uv - uAnchor;
        float twist = pow(abs(uTwist), 1.5) * 10.0 * (uTwist < 0.0 ? -1.0 : 1.0);
        float a = atan(delta.y, delta.x) - uRotation + length(delta) * twist;
        float q = abs(mod(a / pi + 0.5, 2.0) - 1.0);
        d = rel - q;
        d = max(d, mirrorInto(d, -rf, rf));
        d *= mix(-1.0, 1.0, smoothStep(0.0, 2.0 * uCoreRadius, length(delta)));
    } else if (uType == 2) {
        vec2 delta = uv - uAnchor;
        float c = cos(-uRotation);
        float s = sin(-uRotation);
        vec2 turned = vec2(delta.x * c - delta.y * s, delta.x * s + delta.y * c);
        float k = 1.0 / (1.0 - abs(uStretch));
        if (uStretch > 0.0)
            turned.x /= k;
        else
            turned.y /= k;
        d = length(turned) - uRadius;
        d = max(d, mirrorInto(d, -rf, rf));
    } else if (uCurve < 0.0 && abs(uCurve) >= 0.01) {
        float bendRadius = (1.0 + uCurve) / (-uCurve - 0.000001) * 0.5;
        d = length(uv - uAnchor + vec2(sin(-uRotation), cos(-uRotation)) * bendRadius) - bendRadius;
        d = max(d, mirrorInto(d, -rf, rf));
    } else if (uCurve >= 0.01) {
        // Bent the other way, the colours change sides.
        c1 = c2;
        c2 = uColor1;
        w1 = w2;
        w2 = uDryWet1;
        float bendRadius = (1.0 - uCurve) / (uCurve + 0.000001) * 0.5;
        d = length(uv - uAnchor + vec2(sin(pi - uRotation), cos(pi - uRotation)) * bendRadius) - bendRadius;
        d = min(d, mirrorInto(d, -rf, rf));
    } else {
        // Straight; also every type without a shape of its own.
        d = distanceToLine(uv, uAnchor, uRotation);
        d = max(d, mirrorInto(d, -rf, rf));
    }

    vec2 m = bandWeights(d, uFeather, uSpacing * rf * 0.125, uInvert);
    float a1 = m.x * w1 * uDryWet;
    float a2 = m.y * w2 * uDryWet;
    float total = a1 + a2;
    vec4 colour = mixPlus(c1, c2, total == 0.0 ? 0.5 : a2 / total, uOklab);
    outColor = mixPlus(colour, src, 1.0 - total, uOklab);
}
