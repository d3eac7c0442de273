#version 150

// Flips the picture and mirrors the side below the centre onto the side above it, the
// centre given in texture coordinates.

uniform sampler2D tex0;
uniform bool mirrorhorizontal;
uniform bool mirrorvertical;
uniform bool flipX;
uniform bool flipY;
uniform vec2 center;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    float tx = flipX ? 1.0 - texCoord0.x : texCoord0.x;
    float ty = flipY ? 1.0 - texCoord0.y : texCoord0.y;
    float x = mirrorhorizontal ? center.x - abs(center.x - tx) : tx;
    float y = mirrorvertical ? center.y - abs(center.y - ty) : ty;
    outColor = texture(tex0, vec2(x, y));
}
