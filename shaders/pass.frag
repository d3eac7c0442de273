#version 150

uniform sampler2D tex0;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    outColor = texture(tex0, texCoord0);
}
