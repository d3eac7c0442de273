#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "smoothStep.glsl"

// Keys by luminance: pixels of the matte (tex0) brighter than the threshold show the fill
// (tex2), darker ones the background (tex1); inverted the other way round.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float uLumaThreshold;
uniform float uLumaSoftness;
uniform bool uLumaInvert;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 matte = texture(tex0, texCoord0);
    float intensity = luma(matte.rgb * matte.a);
    float soft = uLumaSoftness * pow(max(uLumaThreshold, 0.0), 0.4);
    float m = uLumaInvert ? 1.0 - smoothStep(uLumaThreshold, uLumaThreshold + soft, intensity)
                          : smoothStep(uLumaThreshold - soft, uLumaThreshold, intensity);
    outColor = mixPlus(texture(tex1, texCoord0), texture(tex2, texCoord0), m);
}
