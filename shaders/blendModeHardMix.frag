#version 150

// The blend mode "Hard Mix".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

float colorBurn(float base, float blend) {
    return blend == 0.0 ? 0.0 : max(1.0 - (1.0 - base) / blend, 0.0);
}

float colorDodge(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base / (1.0 - blend), 1.0);
}

float vividLight(float base, float blend) {
    return blend < 0.5 ? colorBurn(base, 2.0 * blend) : colorDodge(base, 2.0 * (blend - 0.5));
}

float hardMix(float base, float blend) {
    return vividLight(base, blend) < 0.5 ? 0.0 : 1.0;
}

vec3 blendColor(vec3 base, vec3 blend) {
    return vec3(hardMix(base.r, blend.r), hardMix(base.g, blend.g), hardMix(base.b, blend.b));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    vec3 result = blendColor(base.rgb, blend.rgb);
    outColor = vec4(mix(base.rgb, result, amount * blend.a), base.a);
}
