#version 150

// Shows a uDrawSize image centred in the target, its colour premultiplied and made
// opaque; opaque black around it.

uniform sampler2D tex0;
uniform vec2 uDrawSize;
uniform float uOpacity;

in vec2 texCoord0;
flat in ivec2 texDim0;

out vec4 outColor;

void main() {
    vec2 source = (texCoord0 - 0.5) * vec2(texDim0) / uDrawSize + 0.5;
    if (any(lessThan(source, vec2(0.0))) || any(greaterThan(source, vec2(1.0)))) {
        outColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 color = texture(tex0, source);
    outColor = vec4(color.rgb * color.a * uOpacity, 1.0);
}
