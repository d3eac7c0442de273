#version 150
#extension GL_GOOGLE_include_directive : enable
#define OKLAB_MIX_PLUS_AS_MIX_PLUS
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"
#include "oklabMixer.glsl"

out vec4 outColor;

void main() {
    outColor = mixOklab();
}
