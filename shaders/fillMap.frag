#version 150
#extension GL_GOOGLE_include_directive : enable
#define MIX_PLUS_CLAMPED_RATIO
#define OKLAB_LINEAR_FLOOR 0.0
#include "colorSpaces.glsl"
#include "colorMix.glsl"

// The colour swap's fill: each slot's share of the pixel (from the map, or the blurred
// map) takes the slot's replacement colour or sidechain image, keeping as much of the
// source's brightness and colour as the slot asks; what the slots leave uncovered shows
// the source by uPassThru; the result is mixed over the source by dry/wet.

uniform sampler2D tex0;
uniform sampler2D mapTexture;
uniform sampler2D blurredMapTexture;
uniform sampler2D sidechain1;
uniform sampler2D sidechain2;
uniform sampler2D sidechain3;
uniform sampler2D sidechain4;
uniform float uPassThru;
uniform float uDryWet;
uniform bool uAbsolute;
uniform bool uAlphaMix;
uniform bool uOklab;
uniform bool uUseColor1;
uniform bool uUseColor2;
uniform bool uUseColor3;
uniform bool uUseColor4;
uniform bool uUseSidechain1;
uniform bool uUseSidechain2;
uniform bool uUseSidechain3;
uniform bool uUseSidechain4;
uniform bool uMute1;
uniform bool uMute2;
uniform bool uMute3;
uniform bool uMute4;
uniform bool uSmoothMap1;
uniform bool uSmoothMap2;
uniform bool uSmoothMap3;
uniform bool uSmoothMap4;
uniform float uGain1;
uniform float uGain2;
uniform float uGain3;
uniform float uGain4;
uniform float uBrightMix1;
uniform float uBrightMix2;
uniform float uBrightMix3;
uniform float uBrightMix4;
uniform float uColorMix1;
uniform float uColorMix2;
uniform float uColorMix3;
uniform float uColorMix4;
uniform float uInvert1;
uniform float uInvert2;
uniform float uInvert3;
uniform float uInvert4;
uniform vec4 uMapToColor1;
uniform vec4 uMapToColor2;
uniform vec4 uMapToColor3;
uniform vec4 uMapToColor4;

in vec2 texCoord0;

out vec4 outColor;

const float epsilon = 0.0000001;

// The largest k with start + k * dir inside the RGB cube.
float findMultiplierToGamutEdge(vec3 start, vec3 dir) {
    float k = 1e6;
    for (int i = 0; i < 3; ++i) {
        if (abs(dir[i]) > 1e-8)
            k = min(k, dir[i] > 0.0 ? (1.0 - start[i]) / dir[i] : -start[i] / dir[i]);
    }
    return k;
}

// Y'UV with U and V scaled so that their length is the saturation relative to the gamut.
vec3 rgbToRyuv(vec3 rgb) {
    vec3 yuv = rgb2yuv(rgb);
    float g = length(yuv.yz);
    if (g < 0.001)
        return vec3(yuv.x, 0.0, 0.0);
    float k = findMultiplierToGamutEdge(rgb, yuv2rgb(vec3(0.0, yuv.yz)));
    float relative = 1.0 / (1.0 + k);
    return vec3(yuv.x, yuv.yz * relative / g);
}

vec3 ryuvToRgb(vec3 ryuv) {
    float relative = length(ryuv.yz);
    vec3 grey = vec3(ryuv.x);
    if (relative < 0.001)
        return grey;
    vec3 dir = yuv2rgb(vec3(0.0, ryuv.yz));
    float k = findMultiplierToGamutEdge(grey, dir);
    return clamp(grey + dir * relative * k, 0.0, 1.0);
}

float getLuminosityRolloff(float y) {
    return min(min(y, 1.0 - y) / 0.1, 1.0);
}

// The replacement's brightness and colour mixed with the source's, in relative Y'UV.
vec4 mixBrightColor(vec4 replacement, vec4 src, float mixBright, float mixColour, bool alphaMix) {
    if (!alphaMix)
        src = consolidate(src);
    vec4 q1 = vec4(rgbToRyuv(replacement.rgb), replacement.a);
    vec4 q2 = vec4(rgbToRyuv(src.rgb), src.a);
    vec4 mixed = mixPlus(src, replacement, mixBright);
    float y = luma(mixed.rgb);
    float alpha = alphaMix ? mixed.a : replacement.a;
    q1.yz *= mix(1.0, getLuminosityRolloff(q1.x), min(abs(q1.x - y) * 4.0, 1.0));
    q2.yz *= mix(1.0, getLuminosityRolloff(q2.x), min(abs(q2.x - y) * 4.0, 1.0));
    q1.yz *= mix(1.0, min(q1.a * 10.0, 1.0), min(abs(q1.a - alpha) * 4.0, 1.0));
    q2.yz *= mix(1.0, min(q2.a * 10.0, 1.0), min(abs(q2.a - alpha) * 4.0, 1.0));
    return vec4(ryuvToRgb(vec3(y, mix(q2.yz, q1.yz, mixColour))), alpha);
}

vec4 gainPlus(vec4 c, float gain) {
    float a = c.a * gain;
    return vec4(c.rgb * max(a, 1.0), min(a, 1.0));
}

vec4 replacementOf(bool useSidechain, sampler2D sidechain, bool useColour, vec4 colour) {
    vec4 replacement = useSidechain ? texture(sidechain, texCoord0) : useColour ? colour : vec4(0.0);
    if (!uAlphaMix)
        replacement.a = 1.0;
    return replacement;
}

void main() {
    vec4 src = texture(tex0, texCoord0);
    vec4 map = texture(mapTexture, texCoord0);
    vec4 blurredMap = texture(blurredMapTexture, texCoord0);
    vec4 replacements[4] = vec4[4](replacementOf(uUseSidechain1, sidechain1, uUseColor1, uMapToColor1),
                                   replacementOf(uUseSidechain2, sidechain2, uUseColor2, uMapToColor2),
                                   replacementOf(uUseSidechain3, sidechain3, uUseColor3, uMapToColor3),
                                   replacementOf(uUseSidechain4, sidechain4, uUseColor4, uMapToColor4));
    bool smoothMaps[4] = bool[4](uSmoothMap1, uSmoothMap2, uSmoothMap3, uSmoothMap4);
    bool mutes[4] = bool[4](uMute1, uMute2, uMute3, uMute4);
    vec4 gains = vec4(uGain1, uGain2, uGain3, uGain4);
    vec4 brightMixes = vec4(uBrightMix1, uBrightMix2, uBrightMix3, uBrightMix4);
    vec4 colourMixes = vec4(uColorMix1, uColorMix2, uColorMix3, uColorMix4);
    vec4 inverts = vec4(uInvert1, uInvert2, uInvert3, uInvert4);

    float rawUse = 0.0;
    float smoothUse = 0.0;
    for (int i = 0; i < 4; ++i) {
        if (smoothMaps[i])
            smoothUse += blurredMap[i];
        else
            rawUse += map[i];
    }
    float reduction = 1.0;
    if (!uAbsolute && rawUse + smoothUse > 1.0)
        reduction = max(0.0, 1.0 - smoothUse) / (rawUse + epsilon);
    vec4 w;
    for (int i = 0; i < 4; ++i)
        w[i] = smoothMaps[i] ? blurredMap[i] : mix(blurredMap[i], map[i] * reduction, reduction);
    if (!uAbsolute)
        w /= max(dot(w, vec4(1.0)), epsilon);
    for (int i = 0; i < 4; ++i) {
        if (inverts[i] != 0.0)
            w[i] = 1.0 - w[i];
    }

    vec4 acc = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        vec4 c = src;
        if (!mutes[i]) {
            c = mixBrightColor(replacements[i], src, brightMixes[i], colourMixes[i], uAlphaMix);
            c = uAlphaMix ? gainPlus(c, gains[i]) : vec4(c.rgb * gains[i], c.a);
        }
        acc = uOklab ? oklabAddPlus(acc, c, w[i]) : addPlus(acc, c, w[i]);
    }
    acc = addPlus(acc, src, max(0.0, 1.0 - dot(w, vec4(1.0))) * uPassThru);
    if (!uAlphaMix)
        acc.a *= src.a;
    outColor = clamp(mixPlus(src, acc, uDryWet), 0.0, 1.0);
}
