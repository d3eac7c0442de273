#version 150
#extension GL_GOOGLE_include_directive : enable

// One direction of the older blur: seven taps at k * width (k = -3..3) in texture
// coordinates; each tap's colour, not its alpha, kept by a smooth step of its luminance
// around luminanceThreshold, luminanceThresholdSoftness wide.

uniform sampler2D tex0;
uniform vec2 width;
uniform float luminanceThreshold;
uniform float luminanceThresholdSoftness;

in vec2 texCoord0;

out vec4 outColor;

#include "smoothStep.glsl"

vec4 thresholded(vec2 coord) {
    vec4 pix = texture(tex0, coord);
    float luminance = dot(pix.rgb, vec3(0.2125, 0.7154, 0.0721));
    float low = clamp(luminanceThreshold - luminanceThresholdSoftness / 2.0, 0.0, 1.0);
    float high = clamp(luminanceThreshold + luminanceThresholdSoftness / 2.0, 0.0, 1.0);
    return vec4(pix.rgb * smoothStep(low, high, luminance), pix.a);
}

void main() {
    const float weights[4] = float[4](0.1752, 0.1658, 0.1403, 0.1063);
    vec4 sum = weights[0] * thresholded(texCoord0);
    for (int k = 1; k <= 3; ++k) {
        sum += weights[k] * (thresholded(texCoord0 - float(k) * width) + thresholded(texCoord0 + float(k) * width));
    }
    outColor = sum;
}
