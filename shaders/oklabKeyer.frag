#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorKey.glsl"

// Keys by the distance in Oklab (L, a, b).

out vec4 outColor;

void main() {
    outColor = keyByDistance(distance(rgbToOklab(keyedMatte()), rgbToOklab(uColorKeyColor)));
}
