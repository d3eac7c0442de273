#version 150

// Composites blendTex, shown at uDrawSize pixels centred in the target, over baseTex by
// alpha-plus, each side's alpha scaled by its amount.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float baseAmount;
uniform float blendAmount;
uniform vec2 uDrawSize;
uniform bool uFlip;

in vec2 texCoord0;
flat in ivec2 texDim0;

out vec4 outColor;

vec4 alphaPlus(vec4 base, vec4 blend) {
    float total = blend.a + (1.0 - blend.a) * base.a;
    float ratio = total == 0.0 ? 0.5 : blend.a / total;
    return vec4(mix(base.rgb, blend.rgb, ratio), clamp(total, 0.0, 1.0));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec2 source = (texCoord0 - 0.5) * vec2(texDim0) / uDrawSize + 0.5;
    if (uFlip)
        source.y = 1.0 - source.y;
    vec4 blend = vec4(0.0);
    if (all(greaterThanEqual(source, vec2(0.0))) && all(lessThanEqual(source, vec2(1.0))))
        blend = texture(blendTex, source);
    outColor = alphaPlus(vec4(base.rgb, baseAmount * base.a), vec4(blend.rgb, blendAmount * blend.a));
}
