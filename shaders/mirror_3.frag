#version 150

// Flips the picture and mirrors the side below the centre onto the side above it, the
// centre given in the square coordinates of pass2.vert.

uniform sampler2D tex0;
uniform bool uMirrorX;
uniform bool uMirrorY;
uniform bool uFlipX;
uniform bool uFlipY;
uniform vec2 uCenter;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;

out vec4 outColor;

vec2 equidistCoordToNormCoord(vec2 equidist) {
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    return ((equidist + 1.0) * 0.5 * (high - low) + low) / vec2(texDim0);
}

void main() {
    float tx = uFlipX ? 1.0 - texCoord0.x : texCoord0.x;
    float ty = uFlipY ? 1.0 - texCoord0.y : texCoord0.y;
    vec2 c = equidistCoordToNormCoord(uCenter);
    if (uFlipX)
        c.x = 1.0 - c.x;
    if (uFlipY)
        c.y = 1.0 - c.y;
    float x = uMirrorX ? c.x - abs(c.x - tx) : tx;
    float y = uMirrorY ? c.y - abs(c.y - ty) : ty;
    outColor = texture(tex0, vec2(x, y));
}
