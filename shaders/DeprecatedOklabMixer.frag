#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorMix.glsl"

// The first colour mixer in Oklab: the sidechain mixed in, all four channels multiplied.

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform float uOklabMix;
uniform float uOklabMult;
uniform float uDryWet;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 inColor = texture(tex0, texCoord0);
    vec4 sidechain = texture(sidechainTex, texCoord0);
    vec4 mixed = vec4(oklabMix(inColor.rgb, sidechain.rgb, uOklabMix), inColor.a) * uOklabMult;
    outColor = mix(inColor, clamp(mixed, 0.0, 1.0), uDryWet);
}
