#version 150

// Adds blendTex, shown at uDrawSize pixels centred in the target, over baseTex by add-plus
// with the amount blendAmount, the base alpha scaled by baseAmount.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float baseAmount;
uniform float blendAmount;
uniform vec2 uDrawSize;
uniform bool uFlip;

in vec2 texCoord0;
flat in ivec2 texDim0;

out vec4 outColor;

vec4 addPlus(vec4 base, vec4 blend, float amount) {
    float total = base.a + blend.a * amount;
    float ratio = total == 0.0 ? 0.5 : blend.a * amount / total;
    return vec4(mix(base.rgb, blend.rgb, ratio) * max(total, 1.0), min(total, 1.0));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec2 source = (texCoord0 - 0.5) * vec2(texDim0) / uDrawSize + 0.5;
    if (uFlip)
        source.y = 1.0 - source.y;
    vec4 blend = vec4(0.0);
    if (all(greaterThanEqual(source, vec2(0.0))) && all(lessThanEqual(source, vec2(1.0))))
        blend = texture(blendTex, source);
    outColor = addPlus(vec4(base.rgb, baseAmount * base.a), blend, blendAmount);
}
