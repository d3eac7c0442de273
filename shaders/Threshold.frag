#version 150
#extension GL_GOOGLE_include_directive : enable

// Keeps the bright parts of the picture for the glow: every channel, alpha included,
// scaled by a smooth step of the luminance from uLumThresh over 2 * uLumThreshSoft².

uniform sampler2D tex0;
uniform float uLumThresh;
uniform float uLumThreshSoft;

in vec2 texCoord0;

out vec4 outColor;

#include "smoothStep.glsl"

void main() {
    vec4 color = texture(tex0, texCoord0);
    float luminance = dot(color.rgb, vec3(0.299, 0.587, 0.114));
    float end = uLumThresh + 2.0 * uLumThreshSoft * uLumThreshSoft;
    float amount = smoothStep(uLumThresh, end, luminance);
    outColor = clamp(color * amount, 0.0, 1.0);
}
