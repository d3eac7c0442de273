#version 150
#extension GL_GOOGLE_include_directive : enable
#include "deprecatedColorKey.glsl"

// Keys by the distance in RGB.

out vec4 outColor;

void main() {
    outColor = keyByDistance(distance(matteColour(), keyColor));
}
