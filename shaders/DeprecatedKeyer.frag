#version 150
#extension GL_GOOGLE_include_directive : enable
#include "smoothStep.glsl"

// The older luma key on the plain average of the channels; "invert" (0 or 1) is used as
// a mix factor between the two edge placements.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float threshold;
uniform float smoothing;
uniform int invert;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec3 matte = texture(tex0, texCoord0).rgb;
    float intensity = (matte.r + matte.g + matte.b) / 3.0;
    float inverted = float(invert);
    float lower = mix(threshold - smoothing, threshold, inverted);
    float upper = mix(threshold, threshold + smoothing, inverted);
    float v = smoothStep(lower, upper, intensity);
    float k = mix(v, 1.0 - v, inverted);
    outColor = mix(texture(tex1, texCoord0), texture(tex2, texCoord0), k);
}
