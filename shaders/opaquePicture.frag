#version 150

// A picture's colours as they are, made opaque.

uniform sampler2D tex0;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    outColor = vec4(texture(tex0, texCoord0).rgb, 1.0);
}
