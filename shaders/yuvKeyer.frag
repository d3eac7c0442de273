#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorKey.glsl"

// Keys by the distance in Y'UV.

out vec4 outColor;

void main() {
    outColor = keyByDistance(distance(rgb2yuv(keyedMatte()), rgb2yuv(uColorKeyColor)));
}
