#version 150

// Paints a grid of cells from the picture's colours at the cell corners, as flat blocks
// or blended between the corners. Cells are measured in the square coordinates of
// pass2.vert and grow with the eased amounts.

uniform sampler2D tex0;
uniform float xamount;
uniform float yamount;
uniform float interpolate;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;

out vec4 outColor;

vec2 equidistCoordToNormCoord(vec2 equidist) {
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    return ((equidist + 1.0) * 0.5 * (high - low) + low) / vec2(texDim0);
}

vec4 sampleAt(vec2 equidistant) {
    return texture(tex0, equidistCoordToNormCoord(equidistant));
}

// The cross-fade of this effect: the alpha is mixed linearly and left unclamped, the
// colour weighted by the second colour's share of it.
vec4 mixPlus(vec4 a, vec4 b, float m) {
    float alpha = a.a + m * (b.a - a.a);
    float ratio = alpha == 0.0 ? 0.0 : b.a * m / alpha;
    return vec4(mix(a.rgb, b.rgb, ratio), alpha);
}

void main() {
    vec2 p = vuUv;
    float dx = 1.0 / (1080.0 * max(1.0 - xamount, 0.001));
    float dy = 1.0 / (1080.0 * max(1.0 - yamount, 0.001));
    vec2 ul = vec2(dx * floor(p.x / dx), dy * floor(p.y / dy));
    vec4 upperLeft = sampleAt(ul);
    vec4 upperRight = sampleAt(ul + vec2(dx, 0.0));
    vec4 lowerLeft = sampleAt(ul + vec2(0.0, dy));
    vec4 lowerRight = sampleAt(ul + vec2(dx, dy));
    vec2 f = vec2(abs(p.x - ul.x) / dx, abs(p.y - ul.y) / dy);
    if (interpolate == 0.0)
        f = floor(f + 0.5);
    else
        f = clamp(0.5 + (f - 0.5) / interpolate, 0.0, 1.0);
    vec4 top = mixPlus(upperLeft, upperRight, f.x);
    vec4 bottom = mixPlus(lowerLeft, lowerRight, f.x);
    outColor = mixPlus(top, bottom, f.y);
}
