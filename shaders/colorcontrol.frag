#version 150
#extension GL_GOOGLE_include_directive : enable
#include "smoothStep.glsl"

// Scales and curves each channel (a negative multiplier inverts it; powers of 3), then
// colours the picture with a low, a mid and a high colour chosen by intensity.

uniform sampler2D tex0;
uniform vec3 colorA;
uniform vec3 colorB;
uniform vec3 colorC;
uniform int colorizeA;
uniform int colorizeB;
uniform int colorizeC;
uniform vec3 mult;
uniform vec3 pw;
uniform float keepLuma;
uniform float midPoint;
uniform float separation;
uniform float dryWet;

in vec2 texCoord0;

out vec4 outColor;

vec3 twoColours(vec3 low, vec3 high, float intensity) {
    float inv = 1.0 - separation;
    float v;
    if (intensity < midPoint)
        v = separation == 0.0 ? 0.0 : smoothStep(midPoint * inv, midPoint, intensity) * 0.5;
    else
        v = separation == 0.0 ? 1.0 : 0.5 + smoothStep(midPoint, 1.0 - (1.0 - midPoint) * inv, intensity) * 0.5;
    return mix(low, high, v);
}

vec3 threeColours(vec3 low, vec3 middle, vec3 high, float intensity) {
    float h = midPoint * 0.5;
    bool below = intensity < midPoint;
    float cross = below ? h : midPoint + h;
    float v = smoothStep(cross - h * separation, cross + h * separation, intensity);
    return below ? mix(low, middle, v) : mix(middle, high, v);
}

void main() {
    vec4 src = texture(tex0, texCoord0);
    vec4 p = src;
    p.rgb = mix((1.0 - p.rgb) * abs(mult), p.rgb * mult, step(0.0, mult));
    p.rgb = pow(max(p.rgb, 0.0), pow(vec3(3.0), pw));

    float intensity = dot(p.rgb, vec3(0.2125, 0.7154, 0.0721));
    float k = keepLuma > 0.0 ? mix(1.0, intensity, keepLuma) : mix(1.0, 1.0 - intensity, abs(keepLuma));
    vec3 pA = mix(p.rgb, colorA * k, float(colorizeA));
    vec3 pB = mix(p.rgb, colorB * k, float(colorizeB));
    vec3 pC = mix(p.rgb, colorC * k, float(colorizeC));

    vec3 result;
    if (colorizeA == 0 && colorizeB == 0)
        result = pC;
    else if (colorizeB == 0 && colorizeC == 0)
        result = pA;
    else if (colorizeA == 0 && colorizeC == 0)
        result = pB;
    else if (colorizeB == 0)
        result = twoColours(pA, pC, intensity);
    else
        result = threeColours(pA, pB, pC, intensity);
    outColor = mix(src, vec4(result, p.a), dryWet);
}
