#version 150
#extension GL_GOOGLE_include_directive : enable
#include "hsl.glsl"
#define MIX_PLUS_CLAMPED_RATIO
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

// The colour mixer in Y'UV: brightness and colour of the sidechain mixed in apart, then
// brightness and colour shaped apart by gain and curve. Dry/wet scales only the mix.

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform vec2 uYuvMixRatio;
uniform vec2 uYuvGain;
uniform vec2 uYuvCurve;
uniform bool uUseSidechain;
uniform bool uAlphaMix;
uniform float uDryWet;

in vec2 texCoord0;

out vec4 outColor;

float colourRange(float y) {
    return min(y, 1.0 - y) + 0.2;
}

// Brightness mixed as RGB, colour as U and V relative to the range each brightness allows.
vec4 mixWithRgbInput(vec4 c1, vec4 c2, float mixBright, float mixColour, bool alphaMix) {
    if (!alphaMix)
        c2 = consolidate(c2);
    vec4 mixed = mixPlus(c1, c2, mixBright);
    float y = luma(mixed.rgb);
    vec3 yuv1 = rgb2yuv(c1.rgb);
    vec3 yuv2 = rgb2yuv(c2.rgb);
    yuv1.yz *= smoothstep(0.0, 1.0, c1.a * 10.0);
    yuv2.yz *= smoothstep(0.0, 1.0, c2.a * 10.0);
    vec2 uv = mix(yuv1.yz / colourRange(yuv1.x), yuv2.yz / colourRange(yuv2.x), mixColour) * colourRange(y);
    return vec4(y, uv, alphaMix ? mixed.a : c1.a);
}

void main() {
    vec4 inColor = texture(tex0, texCoord0);
    vec4 sidechain = texture(sidechainTex, texCoord0);
    vec2 ratio = uYuvMixRatio * uDryWet;
    vec4 mixed = uUseSidechain ? mixWithRgbInput(inColor, sidechain, ratio.x, ratio.y, uAlphaMix)
                               : vec4(rgb2yuv(inColor.rgb), inColor.a);
    float alpha = mixed.a;

    // Back to RGB with the mixed brightness restored where clamping lost it.
    vec3 rgb = clamp(yuv2rgb(mixed.xyz), 0.0, 1.0);
    float l = luma(rgb);
    if (l > 0.0)
        rgb *= mixed.x / l;
    rgb = clamp(rgb, 0.0, 1.0);
    float extra = mixed.x - luma(rgb);
    float headroom = luma(1.0 - rgb);
    if (extra > 0.0 && headroom > 0.0)
        rgb += (1.0 - rgb) * extra / headroom;

    // Brightness gain and curve, the colour kept within the new brightness's range.
    float y0 = luma(rgb);
    float shaped = applyGainAndCurve(y0, uYuvGain.x, uYuvCurve.x);
    vec2 uv = rgb2yuv(rgb).yz / colourRange(y0) * colourRange(shaped);
    rgb = yuv2rgb(vec3(shaped, uv));

    // Colour gain and curve through saturation, the curve fading out towards black.
    l = luma(rgb);
    float saturation = RGBToHSL(rgb).y + 0.001;
    float curved = applyGainAndCurve(saturation, 1.0, uYuvCurve.y);
    rgb = brightSat(rgb, 1.0, mix(1.0, curved / saturation, l) * uYuvGain.y);
    outColor = vec4(rgb, alpha);
}
