#version 150
#extension GL_GOOGLE_include_directive : enable
#define OKLAB_LINEAR_FLOOR 0.0000001
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

// Maps the picture's intensity onto a gradient of two or three colours, each with its own
// amount; every mix is in Oklab when uOklab is on, which also keeps the source's
// brightness through Y'UV.

uniform sampler2D tex0;
uniform vec4 uColor1;
uniform vec4 uColor2;
uniform vec4 uColor3;
uniform float uDryWet;
uniform float uDryWet1;
uniform float uDryWet2;
uniform float uDryWet3;
uniform float uKeepLuma;
uniform float uMidPoint;
uniform float uMidWidth;
uniform float uSmoothness;
uniform bool uUseMid;
uniform bool uAlphaThru;
uniform bool uOklab;

in vec2 texCoord0;

out vec4 outColor;

// Equal edges make a step.
float linearStep(float a, float b, float x) {
    if (a == b)
        return x < a ? 0.0 : 1.0;
    return clamp((x - a) / (b - a), 0.0, 1.0);
}

float gradientStep(float x, float begin, float mid, float end, float s) {
    if (s == 0.0)
        return x < mid ? 0.0 : 1.0;
    if (x < mid)
        return linearStep(mix(begin, mid, 1.0 - s), mid, x) * 0.5;
    return 0.5 + linearStep(mid, mix(end, mid, 1.0 - s), x) * 0.5;
}

void main() {
    vec4 src = texture(tex0, texCoord0);
    float intensity = luma(src.rgb) * src.a;
    float k = uOklab ? 1.0
                     : (uKeepLuma > 0.0 ? mix(1.0, intensity, uKeepLuma) : mix(1.0, 1.0 - intensity, abs(uKeepLuma)));
    vec4 p1 = mixPlus(src, vec4(uColor1.rgb * k, uColor1.a), uDryWet1, uOklab);
    vec4 p2 = mixPlus(src, vec4(uColor2.rgb * k, uColor2.a), uDryWet2, uOklab);
    vec4 p3 = mixPlus(src, vec4(uColor3.rgb * k, uColor3.a), uDryWet3, uOklab);

    vec4 result;
    if (!uUseMid) {
        result = mixPlus(p1, p3, gradientStep(intensity, 0.0, uMidPoint, 1.0, uSmoothness), uOklab);
    } else if (intensity < uMidPoint) {
        float g = gradientStep(intensity, 0.0, uMidPoint - 0.1666 * uMidWidth, uMidPoint, uSmoothness);
        result = mixPlus(p1, p2, g, uOklab);
    } else {
        float g = gradientStep(intensity, uMidPoint, uMidPoint + 0.1666 * uMidWidth, 1.0, uSmoothness);
        result = mixPlus(p2, p3, g, uOklab);
    }
    if (uAlphaThru)
        result.a = src.a;
    if (uOklab) {
        float f = uAlphaThru ? 1.0 : src.a;
        result.rgb =
            clamp(yuv2rgb(mixBrightColor(rgb2yuv(src.rgb) * f, rgb2yuv(result.rgb), 1.0 - uKeepLuma, 1.0)), 0.0, 1.0);
    }
    outColor = mixPlus(src, result, uDryWet, uOklab);
}
