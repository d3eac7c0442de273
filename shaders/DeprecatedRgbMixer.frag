#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

// The first colour mixer in RGB: a per-channel mix with the sidechain inside a hue
// rotation, times a multiplier, over the input by dry/wet.

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform vec3 uRgbMixRatios;
uniform vec3 uRgbMult;
uniform float uHueShift;
uniform float uDryWet;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 inColor = texture(tex0, texCoord0);
    vec4 sidechain = texture(sidechainTex, texCoord0);
    mat4 forward = createHueShiftMatrix(-uHueShift);
    mat4 back = createHueShiftMatrix(uHueShift);
    vec3 mixed = mix((inColor * forward).rgb, (sidechain * forward).rgb, uRgbMixRatios) * uRgbMult;
    vec4 turned = vec4(mixed, 1.0) * back;
    outColor = vec4(mix(inColor.rgb, clamp(turned.rgb, 0.0, 1.0), uDryWet), inColor.a);
}
