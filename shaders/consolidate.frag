#version 150

// Premultiplies the colour by its alpha and makes it opaque.

uniform sampler2D tex0;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 color = texture(tex0, texCoord0);
    outColor = vec4(color.rgb * color.a, 1.0);
}
