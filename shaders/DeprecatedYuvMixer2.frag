#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

// The older Y'UV colour mixer: brightness and colour mixed apart, then brightness shaped
// through a grey of the new luma and saturation through an opponent transform.

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform vec2 uYuvMixRatio;
uniform vec2 uYuvGain;
uniform vec2 uYuvCurve;
uniform bool uUseSidechain;
uniform float uDryWet;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 inColor = texture(tex0, texCoord0);
    vec4 sidechain = texture(sidechainTex, texCoord0);
    vec3 yuv = rgb2yuv(inColor.rgb);
    if (uUseSidechain)
        yuv = mixBrightColor(yuv, rgb2yuv(sidechain.rgb * sidechain.a), uYuvMixRatio.x, uYuvMixRatio.y);
    vec4 result = vec4(mix(inColor.rgb, clamp(yuv2rgb(yuv), 0.0, 1.0), uDryWet), inColor.a);

    float bright = yuv.x;
    float shaped = applyGainAndCurve(bright, uYuvGain.x, uYuvCurve.x);
    float k = bright == 0.0 ? 0.0 : shaped / bright;
    float g = clamp(luma(result.rgb) * k, 0.0, 1.0);
    result.rgb = yuv2rgb(mixBrightColor(rgb2yuv(vec3(g)), rgb2yuv(result.rgb), 0.0, 1.0));

    vec3 c = result.rgb;
    float t0 = 0.3333333 * (c.r + c.g + c.b);
    float t1 = -0.4714045 * c.r + 0.2357022 * c.g + 0.2357022 * c.b;
    float t2 = -0.4082483 * c.g + 0.4082483 * c.b;
    float s = length(vec2(t1, t2)) * 1.1418;
    s = (s + 0.001) / (1.0 - t0 + 0.001);
    float curved = applyGainAndCurve(s, 1.0, uYuvCurve.y * 0.5);
    float k2 = (curved + 0.00001) / (s + 0.00001);
    result.rgb = brightSat(result.rgb, 1.0, k2 * uYuvGain.y);
    outColor = result;
}
