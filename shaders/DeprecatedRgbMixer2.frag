#version 150
#extension GL_GOOGLE_include_directive : enable
#define GAIN_CURVE_LOWER_BOUND_ONLY
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"
#include "rgbMixer.glsl"

out vec4 outColor;

void main() {
    outColor = mixRgb();
}
