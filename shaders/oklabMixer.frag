#version 150
#extension GL_GOOGLE_include_directive : enable
#define OKLAB_MIXER_ALPHA_MIX
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"
#include "oklabMixer.glsl"

out vec4 outColor;

void main() {
    outColor = mixOklab();
}
