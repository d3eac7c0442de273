#version 150

// Shows a uDrawSize image centred in the target over a grey checkerboard of 4-pixel
// squares (in image pixels), so that transparency is visible; opaque black around it.

uniform sampler2D tex0;
uniform vec2 uDrawSize;
uniform float uOpacity;

in vec2 texCoord0;
flat in ivec2 texDim0;

out vec4 outColor;

vec4 alphaPlus(vec4 base, vec4 blend) {
    float total = blend.a + (1.0 - blend.a) * base.a;
    float ratio = total == 0.0 ? 0.5 : blend.a / total;
    return vec4(mix(base.rgb, blend.rgb, ratio), clamp(total, 0.0, 1.0));
}

void main() {
    vec2 source = (texCoord0 - 0.5) * vec2(texDim0) / uDrawSize + 0.5;
    if (any(lessThan(source, vec2(0.0))) || any(greaterThan(source, vec2(1.0)))) {
        outColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 color = texture(tex0, source);
    color.a *= uOpacity;
    vec2 square = mod(source * uDrawSize, 8.0);
    float brightness = (square.x >= 4.0) == (square.y >= 4.0) ? 1.0 : 0.75;
    outColor = alphaPlus(vec4(vec3(brightness), 1.0), color);
}
