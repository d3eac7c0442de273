#version 150
#extension GL_GOOGLE_include_directive : enable
#define ALPHA_AFTER_BRIGHTNESS
#include "colorSpaces.glsl"
#include "colorShape.glsl"
#include "colorUtility.glsl"

out vec4 outColor;

void main() {
    outColor = adjustColour();
}
