#version 150
#extension GL_GOOGLE_include_directive : enable
#include "colorSpaces.glsl"
#include "colorShape.glsl"
#include "colorUtility.glsl"

out vec4 outColor;

void main() {
    outColor = adjustColour();
}
