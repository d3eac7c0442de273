#version 150

// The blend mode "Overlay".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

float overlay(float base, float blend) {
    return base > 0.5 ? 1.0 - 2.0 * (1.0 - base) * (1.0 - blend) : 2.0 * base * blend;
}

vec3 blendColor(vec3 base, vec3 blend) {
    return vec3(overlay(base.r, blend.r), overlay(base.g, blend.g), overlay(base.b, blend.b));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    vec3 result = blendColor(base.rgb, blend.rgb);
    outColor = vec4(mix(base.rgb, result, amount * blend.a), base.a);
}
