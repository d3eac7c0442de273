#version 150

// The blend mode "Pin Light".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

float pinLight(float base, float blend) {
    return blend < 0.5 ? min(2.0 * blend, base) : max(2.0 * (blend - 0.5), base);
}

vec3 blendColor(vec3 base, vec3 blend) {
    return vec3(pinLight(base.r, blend.r), pinLight(base.g, blend.g), pinLight(base.b, blend.b));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    vec3 result = blendColor(base.rgb, blend.rgb);
    outColor = vec4(mix(base.rgb, result, amount * blend.a), base.a);
}
