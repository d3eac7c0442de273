#version 150
#extension GL_GOOGLE_include_directive : enable

// The older form of the corner pin's crop and bilinear mappings: the same coordinates and
// frame factor, but the factor replaces the picture's alpha and darkens its colour.

uniform sampler2D tex0;
uniform float usFeather;
uniform vec2 usTL;
uniform vec2 usTR;
uniform vec2 usBL;
uniform vec2 usBR;
uniform int uFill;
uniform int uWrap;
uniform int uInvert;
uniform int uWarp;

in vec2 texCoord0;
in vec2 texRatio;

out vec4 outColor;

const vec2 marker = vec2(-2.0);

const float PI = 3.14159265358979;

#include "smoothStep.glsl"

float scaleWithoutClamp(float f, float a, float b, float c, float d) {
    return (f - a) * (d - c) / (b - a) + c;
}

float scale(float f, float a, float b, float c, float d) {
    return clamp(scaleWithoutClamp(f, a, b, c, d), min(c, d), max(c, d));
}

float scaleEaseIn(float f, float a, float b, float c, float d, float p) {
    float g = scale(f, a, b, PI / 2.0, 0.0);
    g = pow(1.0 - sin(g), p);
    return c + g * (d - c);
}

float scaleEaseOut(float f, float a, float b, float c, float d, float p) {
    float g = scale(f, a, b, 0.0, PI / 2.0);
    g = 1.0 - pow(1.0 - sin(g), p);
    return c + g * (d - c);
}

float scalePow(float x, float a, float b, float c, float d, float p) {
    float r = (x - a) / (b - a);
    float q = abs(r) == 0.0 ? 0.0 : sign(r) * pow(abs(r), p);
    return clamp(q * (d - c) + c, min(c, d), max(c, d));
}

// Modes: 0 opaque black outside, 1 repeat, 2 mirror, 3 clamp, 4 opaque grey outside;
// any other samples at the coordinate as it is.
vec4 getPix(sampler2D tex, vec2 coord, int mode) {
    bool outside = any(lessThan(coord, vec2(0.0))) || any(greaterThanEqual(coord, vec2(1.0)));
    if (mode == 0 && outside)
        return vec4(0.0, 0.0, 0.0, 1.0);
    if (mode == 4 && outside)
        return vec4(0.5, 0.5, 0.5, 1.0);
    if (mode == 1)
        coord = mod(coord, 1.0);
    else if (mode == 2)
        coord = mix(mod(coord, 1.0), 1.0 - mod(coord, 1.0), floor(mod(coord, 2.0)));
    else if (mode == 3)
        coord = clamp(coord, 0.0, 1.0);
    return texture(tex, coord);
}

vec2 aspectCorrected(vec2 c) {
    return ((2.0 * c - 1.0) / texRatio + 1.0) / 2.0;
}

float cross2(vec2 s, vec2 t) {
    return s.x * t.y - s.y * t.x;
}

// Signed distance to the polygon (negative inside) and the product of the edge fades.
vec2 distanceAndEdgeFactor(vec2 p, vec2 v[4]) {
    float edgeWidth = max(1e-8, max(-usFeather * 1.5, 0.0) * 0.25);
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0;
    float edgeFactor = 1.0;
    for (int i = 0, j = 3; i < 4; j = i, ++i) {
        vec2 e = v[j] - v[i];
        vec2 w = p - v[i];
        vec2 b = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
        float squared = dot(b, b);
        d = min(d, squared);
        edgeFactor *= smoothStep(0.0, 1.0, pow(scale(squared, 0.0, edgeWidth, 0.0, 1.0), 0.3));
        bvec3 crossing = bvec3(p.y >= v[i].y, p.y < v[j].y, cross2(e, w) > 0.0);
        if (all(crossing) || all(not(crossing)))
            s = -s;
    }
    if (s > 0.0)
        edgeFactor = -edgeFactor;
    return vec2(s * sqrt(d), scalePow(edgeFactor, 0.0, 1.0, 0.0, 1.0, 1.7));
}

float invBilinearComponent(vec2 h, vec2 e, vec2 f, vec2 g, float v) {
    return (h.x - f.x * v) / (e.x + g.x * v);
}

// The coordinate of p in the quadrilateral a b c d (lower left, lower right, upper right,
// upper left), or the marker where it has none.
vec2 invBilinear(vec2 p, vec2 a, vec2 b, vec2 c, vec2 d) {
    vec2 e = b - a;
    vec2 f = d - a;
    vec2 g = a - b + c - d;
    vec2 h = p - a;
    float k2 = cross2(g, f);
    float k1 = cross2(e, f) + cross2(h, g);
    float k0 = cross2(h, e);
    if (abs(k2) < 0.001)
        return vec2((h.x * k1 + f.x * k0) / (e.x * k1 - g.x * k0), -k0 / k1);

    if (abs(p.x - 0.5) < 0.00005) {
        p.x += 0.00005;
        h = p - a;
        k1 = cross2(e, f) + cross2(h, g);
        k0 = cross2(h, e);
    }
    float w = k1 * k1 - 4.0 * k0 * k2;
    if (uWrap == 0 && w < 0.0)
        return marker;
    bool negative = w < 0.0;
    w = sqrt(abs(w));
    float va = (-k1 - w) * 0.5 / k2;
    float ua = invBilinearComponent(h, e, f, g, va);
    float vb = (-k1 + w) * 0.5 / k2;
    float ub = invBilinearComponent(h, e, f, g, vb);
    bool firstOut = !negative && (ua < 0.0 || ua > 1.0 || va < 0.0 || va > 1.0);
    bool secondOut = ub < 0.0 || ub > 1.0 || vb < 0.0 || vb > 1.0;
    if (!firstOut)
        return vec2(ua, va);
    if (!secondOut)
        return vec2(ub, vb);
    return k1 < 0.0 ? vec2(ua, va) : vec2(ub, vb);
}

vec2 bilinearPoint(vec2 p) {
    float x = mix(usBL.x + p.x * (usBR.x - usBL.x), usTL.x + p.x * (usTR.x - usTL.x), p.y);
    float y = mix(usBL.y + p.y * (usTL.y - usBL.y), usBR.y + p.y * (usTR.y - usBR.y), p.x);
    return vec2(x, y);
}

float frameFactor(vec2 p) {
    if (uFill != 0)
        return 1.0;
    vec2 corrected[4] = vec2[4](aspectCorrected(usTL), aspectCorrected(usTR), aspectCorrected(usBR),
                                aspectCorrected(usBL));
    vec2 result = distanceAndEdgeFactor(aspectCorrected(p), corrected);
    float factor;
    if (usFeather <= 0.0) {
        factor = result.y;
    } else {
        float minBright = scaleEaseIn(usFeather, 0.8, 1.0, 0.0, 1.0, 1.0);
        factor = scale(result.x, 0.0, usFeather, 1.0, minBright);
    }
    factor = clamp(factor, 0.0, 1.0);
    return uInvert == 1 ? 1.0 - factor : factor;
}

vec2 samplingCoordinate(vec2 p) {
    if (uWarp == 0)
        return p;
    if (uFill == 0)
        return invBilinear(p, usBL, usBR, usTR, usTL);
    return bilinearPoint(p);
}

void main() {
    vec2 p = texCoord0;
    float factor = frameFactor(p);
    vec2 coordinate = samplingCoordinate(p);
    vec3 color = coordinate == marker ? vec3(0.0) : getPix(tex0, coordinate, uWrap).rgb;
    outColor = vec4(color * factor, factor);
}
