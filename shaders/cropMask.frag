#version 150

// Keeps the picture where the mask is white: the mask has twice the picture's size and is
// read with linear filtering, so the crop's edges take four steps of coverage.

uniform sampler2D tex0;
uniform sampler2D tex1;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    outColor = texture(tex0, texCoord0) * texture(tex1, texCoord0);
}
