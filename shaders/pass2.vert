#version 150

// Besides the texture coordinate, hands the fragment stage the target size in pixels
// and a square coordinate system centred on the image: vuUv runs from -1 to 1 across
// the longer side and uses the same unit on the shorter one.

uniform mat4 ciModelViewProjection;
uniform ivec2 vuTexDim0;

in vec4 ciPosition;
in vec2 ciTexCoord0;

out vec2 texCoord0;
flat out ivec2 texDim0;
out vec2 absTexCoord0;
out vec2 texRatio;
out float texScaler;
out vec2 xAbsoluteRange;
out vec2 yAbsoluteRange;
out vec2 vuUv;

void main() {
    vec2 size = vec2(vuTexDim0);
    texCoord0 = ciTexCoord0;
    texDim0 = vuTexDim0;
    absTexCoord0 = texCoord0 * size;
    texRatio = size.x > size.y ? vec2(1.0, size.x / size.y) : vec2(size.y / size.x, 1.0);
    texScaler = min(size.x, size.y);
    vec2 surplus = (vec2(max(size.x, size.y)) - size) / 2.0;
    xAbsoluteRange = vec2(-surplus.x, size.x + surplus.x);
    yAbsoluteRange = vec2(-surplus.y, size.y + surplus.y);
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    vuUv = (absTexCoord0 - low) / (high - low) * 2.0 - 1.0;
    gl_Position = ciModelViewProjection * ciPosition;
}
