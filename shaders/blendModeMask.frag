#version 150

// The blend mode "Mask".
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    float intensity = dot(blend.rgb, vec3(0.299, 0.587, 0.114));
    outColor = vec4(mix(base.rgb, base.rgb * intensity, amount), base.a);
}
