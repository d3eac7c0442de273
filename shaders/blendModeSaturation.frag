#version 150
#extension GL_GOOGLE_include_directive : enable
#include "hsl.glsl"

// The blend mode "Saturation".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

vec3 blendColor(vec3 base, vec3 blend) {
    vec3 target = RGBToHSL(base);
    vec3 source = RGBToHSL(blend);
    return HSLToRGB(vec3(target.x, source.y, target.z));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    vec3 result = blendColor(base.rgb, blend.rgb);
    outColor = vec4(mix(base.rgb, result, amount * blend.a), base.a);
}
