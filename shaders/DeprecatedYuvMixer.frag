#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorShape.glsl"

// The first colour mixer in Y'UV: brightness and colour of the sidechain mixed in apart,
// then all of Y, U and V multiplied.

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform vec2 uYuvMixRatios;
uniform vec2 uYuvMult;
uniform float uDryWet;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 inColor = texture(tex0, texCoord0);
    vec4 sidechain = texture(sidechainTex, texCoord0);
    vec3 yuv = mixBrightColor(rgb2yuv(inColor.rgb), rgb2yuv(sidechain.rgb), uYuvMixRatios.y, uYuvMixRatios.x,
                              uYuvMult.y);
    yuv *= uYuvMult.x;
    outColor = vec4(mix(inColor.rgb, clamp(yuv2rgb(yuv), 0.0, 1.0), uDryWet), inColor.a);
}
