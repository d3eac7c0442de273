#version 150

// Paints a grid of cells counted in pixels: the colour at each cell's centre, or a linear
// blend of its corners.

uniform sampler2D tex0;
uniform ivec2 vuTexDim0;
uniform float xamount;
uniform float yamount;
uniform float interpolate;

in vec2 texCoord0;

out vec4 outColor;

vec4 sampleAt(vec2 p) {
    return texture(tex0, p * 0.5 + 0.5);
}

void main() {
    vec2 p = texCoord0 * 2.0 - 1.0;
    // The floor keeps a full amount from making the cell infinitely large.
    float dx = 1.0 / (float(vuTexDim0.x) * max(1.0 - xamount, 0.001));
    float dy = 1.0 / (float(vuTexDim0.y) * max(1.0 - yamount, 0.001));
    vec2 ul = vec2(dx * floor(p.x / dx), dy * floor(p.y / dy));
    if (interpolate > 0.5) {
        vec2 f = vec2(abs(p.x - ul.x) / dx, abs(p.y - ul.y) / dy);
        vec4 top = mix(sampleAt(ul), sampleAt(ul + vec2(dx, 0.0)), f.x);
        vec4 bottom = mix(sampleAt(ul + vec2(0.0, dy)), sampleAt(ul + vec2(dx, dy)), f.x);
        outColor = mix(top, bottom, f.y);
    } else {
        outColor = sampleAt(ul + vec2(dx, dy) * 0.5);
    }
}
