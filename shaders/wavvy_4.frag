#version 150

// Displaces the picture by moving value noise in equidistant coordinates, with a smooth
// to blocky edge ("uEdge") and the common wrapped sampling outside the picture.

uniform sampler2D tex0;
uniform float amount;
uniform float scale;
uniform float uEdge;
uniform int uWrap;
uniform float uWrapGain;
uniform bool complex;
uniform float xmove;
uniform float ymove;
uniform float progress;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;

out vec4 outColor;

// The random value of corner q at time sample z.
float cornerRandom(vec2 q, float z) {
    float tz = 21.3 * z;
    vec2 k = (q + vec2(tz, 0.666 * tz)) / 256.0;
    return 2.0 * fract(sin(dot(k, vec2(12.9898, 78.233))) * 43758.5453123) - 1.0;
}

float cornerTime(vec2 q, int k) {
    return 0.3215 * q.x + 0.44321 * q.y + progress;
}

// Corners and times wrap into [-LOOPPOINT, LOOPPOINT), the range the running time and the
// drift wrap in, so the wrap does not show.
const float LOOPPOINT = 600.0;

float wrapLoop(float x) {
    return mod(x + LOOPPOINT, 2.0 * LOOPPOINT) - LOOPPOINT;
}

vec2 wrapLoop(vec2 x) {
    return mod(x + LOOPPOINT, 2.0 * LOOPPOINT) - LOOPPOINT;
}

float timedCornerValue(vec2 q, int k) {
    float tau = wrapLoop(cornerTime(q, k));
    float before = wrapLoop(floor(tau));
    float after = wrapLoop(ceil(tau));
    return mix(cornerRandom(q, before), cornerRandom(q, after), smoothstep(0.0, 1.0, tau - before));
}

float smoothNoise(vec2 q) {
    vec2 f = fract(q);
    float m = clamp(1.0 - uEdge, 0.0, 1.0);
    if (m == 0.0) {
        f = floor(f + 0.5);
    } else {
        f = 0.5 + (f - 0.5) / m;
    }
    vec2 g = smoothstep(0.0, 1.0, f);
    vec2 lo = wrapLoop(floor(q));
    vec2 hi = wrapLoop(ceil(q));
    return mix(mix(timedCornerValue(lo, 0), timedCornerValue(vec2(hi.x, lo.y), 0), g.x),
               mix(timedCornerValue(vec2(lo.x, hi.y), 0), timedCornerValue(hi, 0), g.x), g.y) +
           0.5;
}

float noise(vec2 p) {
    float n = 0.616 * (smoothNoise(p) + 0.5 * smoothNoise(2.0 * p) + 0.25 * smoothNoise(4.0 * p));
    if (complex) {
        n += 0.125 * smoothNoise(8.0 * p) + 0.0625 * smoothNoise(16.0 * p);
        n *= 0.85;
    }
    return n;
}

vec2 equidistCoordToNormCoord(vec2 equidist) {
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    return ((equidist + 1.0) * 0.5 * (high - low) + low) / vec2(texDim0);
}

vec4 getWrappedPix(sampler2D tex, vec2 coord, int mode, float wrapGain) {
    if (mode < 0 || mode > 3) {
        return vec4(0.0);
    }
    if (all(greaterThanEqual(coord, vec2(0.0))) && all(lessThanEqual(coord, vec2(1.0)))) {
        return texture(tex, coord);
    }
    if (mode == 0) {
        return vec4(0.0);
    }
    vec2 folded = clamp(coord, 0.0, 1.0);
    if (mode == 1) {
        folded = mod(coord, 1.0);
    } else if (mode == 2) {
        vec2 m = mod(coord, 1.0);
        folded = mix(m, 1.0 - m, floor(mod(coord, 2.0)));
    }
    vec4 pix = texture(tex, folded);
    pix.a *= wrapGain;
    return pix;
}

void main() {
    vec2 q = vuUv * scale + vec2(xmove, ymove);
    vec2 d = vec2(noise(q) - 0.5, noise(q + 0.5) - 0.5);
    outColor = getWrappedPix(tex0, equidistCoordToNormCoord(vuUv + d * amount), uWrap, uWrapGain);
}
