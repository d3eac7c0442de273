// The older colour keys, shared by their three spaces: the distance of the matte (tex0)
// to "keyColor" in the shader's space mixes linearly from the background (tex1) to the
// fill (tex2).

#ifndef DEPRECATEDCOLORKEY_GLSL
#define DEPRECATEDCOLORKEY_GLSL

#include "smoothStep.glsl"

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform vec3 keyColor;
uniform float smoothing;
uniform float tolerance;

in vec2 texCoord0;

vec3 matteColour() {
    return texture(tex0, texCoord0).rgb;
}

vec4 keyByDistance(float dist) {
    float k = smoothStep(tolerance, clamp(tolerance + smoothing, 0.0, 1.0), dist);
    return mix(texture(tex1, texCoord0), texture(tex2, texCoord0), k);
}

#endif
