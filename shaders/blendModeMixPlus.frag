#version 150

// The blend mode "Crossfade".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    float baseAlpha = base.a * (1.0 - amount);
    float blendAlpha = blend.a * amount;
    float total = baseAlpha + blendAlpha;
    float ratio = total == 0.0 ? 0.5 : blendAlpha / total;
    outColor = vec4(mix(base.rgb, blend.rgb, ratio), clamp(total, 0.0, 1.0));
}
