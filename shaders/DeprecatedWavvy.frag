#version 150

// Displaces the picture by two moving layers of value noise (one per axis), read through
// a crossfade of two edge modes. The lattice repeats every 5000 units, the range the time
// and the drift wrap in.

uniform sampler2D tex0;
uniform float amount;
uniform float scale;
uniform float shape;
uniform vec4 wrapMode;
uniform bool complex;
uniform float xmove;
uniform float ymove;
uniform float progressX;
uniform float progressY;
uniform ivec2 texdim;

in vec2 texCoord0;

out vec4 outColor;

float cornerValue(vec2 k) {
    return fract(sin(k.x + 13.4321 * k.y) * 3.3);
}

float smoothNoise(vec2 q) {
    vec2 lo = mod(floor(q), 5000.0);
    vec2 hi = mod(ceil(q), 5000.0);
    vec2 f = smoothstep(0.0, 1.0, fract(q));
    float organic = mix(mix(cornerValue(lo), cornerValue(vec2(hi.x, lo.y)), f.x),
                        mix(cornerValue(vec2(lo.x, hi.y)), cornerValue(hi), f.x), f.y);
    float blocks = cornerValue(vec2(lo.x, hi.y));
    return mix(organic, blocks, shape);
}

float noise(vec2 p, float t) {
    float n = 0.616 * (smoothNoise(p - t) + 0.5 * smoothNoise(2.0 * p + t) + 0.25 * smoothNoise(4.0 * p - t));
    if (complex) {
        n += 0.125 * smoothNoise(8.0 * p + t) + 0.0625 * smoothNoise(16.0 * p - t);
        n *= 0.85;
    }
    return n;
}

// The coordinate under each edge mode: 0 as it is, 1 wrapped, 2 mirrored, 3 clamped.
vec2 blendedEdgeCoord(vec2 coord) {
    vec2 m = fract(coord);
    vec2 modes[4] = vec2[4](coord, m, mix(m, 1.0 - m, floor(mod(coord, 2.0))), clamp(coord, 0.0, 1.0));
    vec2 sum = vec2(0.0);
    for (int i = 0; i < 4; ++i) {
        if (wrapMode[i] > 0.0) {
            sum += wrapMode[i] * modes[i];
        }
    }
    return sum;
}

void main() {
    vec2 c = texCoord0 - 0.5;
    c.y /= float(texdim.x) / float(texdim.y);
    vec2 p = c * scale + vec2(xmove, ymove);
    vec2 d = vec2(noise(p, progressX) - 0.5, noise(p, progressY) - 0.5) * amount;
    outColor = texture(tex0, blendedEdgeCoord(texCoord0 + d));
}
