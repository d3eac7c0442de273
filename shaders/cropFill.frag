#version 150

// Stretches the quadrilateral of the four corners over the whole frame. Corners count y
// from the top, texture coordinates from the bottom.

uniform sampler2D tex;
uniform vec2 upperLeft;
uniform vec2 upperRight;
uniform vec2 lowerLeft;
uniform vec2 lowerRight;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    float u = texCoord0.x;
    float v = texCoord0.y;
    float xBottom = lowerLeft.x + u * (lowerRight.x - lowerLeft.x);
    float xTop = upperLeft.x + u * (upperRight.x - upperLeft.x);
    float x = xBottom + v * (xTop - xBottom);
    float yLeft = lowerLeft.y + v * (upperLeft.y - lowerLeft.y);
    float yRight = lowerRight.y + v * (upperRight.y - lowerRight.y);
    float y = yLeft + u * (yRight - yLeft);
    outColor = texture(tex, vec2(x, 1.0 - y));
}
