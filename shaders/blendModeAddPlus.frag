#version 150

// The blend mode "Additive".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    float total = base.a + blend.a * amount;
    float ratio = total == 0.0 ? 0.5 : blend.a * amount / total;
    outColor = vec4(mix(base.rgb, blend.rgb, ratio) * max(total, 1.0), min(total, 1.0));
}
