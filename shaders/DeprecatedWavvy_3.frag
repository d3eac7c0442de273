#version 150

// As the version 2 shader; a displaced sample outside the picture fades by the weight of
// the first edge mode.

uniform sampler2D tex0;
uniform float amount;
uniform float scale;
uniform float shape;
uniform vec4 wrapMode;
uniform bool complex;
uniform float xmove;
uniform float ymove;
uniform float progress;
uniform ivec2 texdim;

in vec2 texCoord0;

out vec4 outColor;

float cornerRandom(vec2 q, float z) {
    return fract(sin(z + q.x + 13.4321 * q.y) * 3.3);
}

float cornerTime(vec2 q, int k) {
    return sin(2.0 * float(k)) + 0.3215 * q.x + 0.3521 * q.y + progress;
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

float smoothNoise(vec2 q, int k) {
    vec2 f = smoothstep(0.0, 1.0, fract(q));
    vec2 lo = wrapLoop(floor(q));
    vec2 hi = wrapLoop(ceil(q));
    float organic = mix(mix(timedCornerValue(lo, k), timedCornerValue(vec2(hi.x, lo.y), k), f.x),
                        mix(timedCornerValue(vec2(lo.x, hi.y), k), timedCornerValue(hi, k), f.x), f.y);
    float blocks = timedCornerValue(vec2(lo.x, hi.y), k);
    return mix(organic, blocks, shape);
}

// k counts the calls of smoothNoise in the fragment; it continues from first.
float noise(vec2 p, int first) {
    float n = 0.616 * (smoothNoise(p, first) + 0.5 * smoothNoise(2.0 * p, first + 1) +
                       0.25 * smoothNoise(4.0 * p, first + 2));
    if (complex) {
        n += 0.125 * smoothNoise(8.0 * p, first + 3) + 0.0625 * smoothNoise(16.0 * p, first + 4);
        n *= 0.85;
    }
    return n;
}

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
    int calls = complex ? 5 : 3;
    vec2 d = vec2(noise(p, 0) - 0.5, -(noise(p + 0.5, calls) - 0.5)) * amount;
    vec2 coord = texCoord0 + d;
    vec4 pix = texture(tex0, blendedEdgeCoord(coord));
    if (any(lessThan(coord, vec2(0.0))) || any(greaterThan(coord, vec2(1.0)))) {
        pix *= 1.0 - wrapMode[0];
    }
    outColor = pix;
}
