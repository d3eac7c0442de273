#version 150
#extension GL_GOOGLE_include_directive : enable
#include "keying.glsl"
#include "colorKey.glsl"

// Keys by the distance of colour differences (Cr, Cb).

out vec4 outColor;

void main() {
    outColor = keyByDistance(distance(rgbToCrCb(keyedMatte()), rgbToCrCb(uColorKeyColor)));
}
