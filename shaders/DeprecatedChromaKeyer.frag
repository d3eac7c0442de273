#version 150
#extension GL_GOOGLE_include_directive : enable
#include "keying.glsl"
#include "deprecatedColorKey.glsl"

// Keys by the distance of colour differences (Cr, Cb), the matte taken as it is.

out vec4 outColor;

void main() {
    outColor = keyByDistance(distance(rgbToCrCb(matteColour()), rgbToCrCb(keyColor)));
}
