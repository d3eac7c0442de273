#version 150
#extension GL_GOOGLE_include_directive : enable
#include "keying.glsl"
#include "deprecatedColorKey.glsl"

// Keys by the difference of hues, without wrapping around the hue circle.

out vec4 outColor;

void main() {
    outColor = keyByDistance(abs(rgbToHue(matteColour()) - rgbToHue(keyColor)));
}
