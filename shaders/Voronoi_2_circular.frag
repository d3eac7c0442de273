#version 150
#extension GL_GOOGLE_include_directive : enable
#define CIRCULAR

// Cells of a hexagonal lattice whose seeds wobble, drift, cycle through colours and fade
// in and out, drawn as discs with feathered edges; neighbouring cells may bleed into
// each other with a tint, take brightness and colour from the picture, and are laid over
// it. Each seed's random fingerprint is the noise texture's texel at its lattice index;
// the lattice and the fingerprints repeat over the drift's wrap box, and every per-seed
// speed runs whole cycles between two wraps of a running time, so no wrap shows. The
// drift arrives split into a coarse part and a fine part in 1/1024 units; vectors between
// seeds and the fragment are built from separately transformed terms so that the large
// ones cancel before rounding.

uniform sampler2D tex0;
uniform sampler2D noise256;

uniform vec2 uScale;
uniform float uAngle;
uniform vec2 uAnchor;
uniform vec2 uSeedScaleStretch;
uniform vec2 uOffsetBig;
uniform vec2 uOffsetSmall;
uniform float uAntiAliasAmt;
uniform float uDensTime;
uniform float uColTime;
uniform float uPointDisplaceTime;
uniform float uMonoColor;
uniform float uMultiColorMix;

uniform float uSpreadAngle;
uniform float uDryWet;
uniform float uSpread_input;
uniform float uBrightness_input;
uniform float uBleed_input;
uniform float uColor_input;
uniform float uDensityMinVal;
uniform float uDensityMaxVal;
uniform float uHueShift;
uniform float uBrightness;
uniform float uSaturation;
uniform float uDisplace;
uniform float uDensity;
uniform float uDensityTransition;
uniform float uBleed;
uniform vec4 uBleedTint;
uniform float uBleedTintArea;
uniform float uBleedTintFeather;
uniform float uBleedTintShape;
uniform bool uBleedEnabled;
uniform bool uInputEnabled;
uniform float uFill;
uniform float uFeather;
#ifndef CIRCULAR
uniform float uRoundness;
uniform float uFeatherMultInfluence;
#endif

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;

out vec4 outColor;

const float PI = 3.14159265358979;
const vec3 LUMA = vec3(0.299, 0.587, 0.114);
// Turns by -150 and +150 degrees (row vector times matrix).
const mat2 ROT150 = mat2(-0.866025, -0.5, 0.5, -0.866025);
const mat2 ROT150_BACK = mat2(-0.866025, 0.5, -0.5, -0.866025);

// Columns (cos a, sin a) and (-sin a, cos a); v * rot(a) turns the row vector v.
mat2 rot(float a) {
    return mat2(cos(a), sin(a), -sin(a), cos(a));
}

#include "smoothStep.glsl"

float linearstep(float edge0, float edge1, float x) {
    if (edge0 == edge1) {
        return x < edge0 ? 0.0 : 1.0;
    }
    return clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
}

float mapClamped(float x, float inMin, float inMax, float outMin, float outMax) {
    return mix(outMin, outMax, linearstep(inMin, inMax, x));
}

float sminPoly(float a, float b, float k) {
    if (k == 0.0) {
        return min(a, b);
    }
    float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return mix(b, a, h) - k * h * (1.0 - h);
}

float smaxPoly(float a, float b, float k) {
    return sminPoly(a, b, -k);
}

float smoothFloat(float a, float b, float g, float k) {
    return mix(a, b, g) - g * (1.0 - g) * k / (1.0 + 3.0 * k);
}

float gap(float x, float start, float centre, float end, float feather) {
    start += 0.00001;
    if (x < start || x > end || start >= end) {
        return 1.0;
    }
    if (x < centre) {
        return 1.0 - smoothStep(start, start + (centre - start) * feather, x);
    }
    return smoothStep(end - (end - centre) * feather, end, x);
}

vec2 equidistCoordToNormCoord(vec2 equidist) {
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    return ((equidist + 1.0) * 0.5 * (high - low) + low) / vec2(texDim0);
}

vec2 mirrored(vec2 coord) {
    vec2 m = mod(coord, 1.0);
    return mix(m, 1.0 - m, floor(mod(coord, 2.0)));
}

// Keeps a divisor away from 0 (a scale that has not arrived yet).
vec2 safeDivisor(vec2 d) {
    return mix(d, vec2(1e-6), lessThan(abs(d), vec2(1e-6)));
}

float hueToChannel(float p, float q, float h) {
    if (h < 0.0) {
        h += 1.0;
    } else if (h > 1.0) {
        h -= 1.0;
    }
    if (h < 1.0 / 6.0) {
        return p + (q - p) * 6.0 * h;
    }
    if (h < 0.5) {
        return q;
    }
    if (h < 2.0 / 3.0) {
        return p + (q - p) * (2.0 / 3.0 - h) * 6.0;
    }
    return p;
}

vec3 hslToRgb(float h, float s, float l) {
    if (s == 0.0) {
        return vec3(l);
    }
    float q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    float p = 2.0 * l - q;
    return vec3(hueToChannel(p, q, h + 1.0 / 3.0), hueToChannel(p, q, h), hueToChannel(p, q, h - 1.0 / 3.0));
}

vec3 rgbToYuv(vec3 c) {
    return vec3(dot(c, LUMA), dot(c, vec3(-0.147, -0.289, 0.436)), dot(c, vec3(0.615, -0.515, -0.100)));
}

vec3 yuvToRgb(vec3 c) {
    return vec3(c.x + 1.140 * c.z, c.x - 0.394 * c.y - 0.581 * c.z, c.x + 2.032 * c.y);
}

// Mixes the colour towards the input in YUV: brightness by one amount, chroma (each first
// measured against its legal range at its brightness) by another.
vec3 mixWithInput(vec3 color, vec3 inputColor) {
    vec3 a = rgbToYuv(color);
    vec3 b = rgbToYuv(inputColor);
    float y = mix(a.x, b.x, uBrightness_input);
    vec2 chromaA = a.yz / max(min(a.x, 1.0 - a.x), 1e-4);
    vec2 chromaB = b.yz / max(min(b.x, 1.0 - b.x), 1e-4);
    vec2 chroma = mix(chromaA, chromaB, uColor_input) * max(min(y, 1.0 - y), 0.0);
    return yuvToRgb(vec3(y, chroma));
}

vec3 fingerprintOf(vec2 cell) {
    return texelFetch(noise256, ivec2(mod(cell, 256.0)), 0).rgb;
}

vec2 seedPoint(vec2 cell) {
    return vec2(cell.x - 0.5 * cell.y, 0.866025 * cell.y);
}

// From the turned, stretched lattice frame back into the scaled picture frame.
vec2 toPictureFrame(vec2 v) {
    return ((v * ROT150_BACK) / safeDivisor(uSeedScaleStretch)) * rot(uAngle);
}

vec2 wobble(vec3 f) {
    vec2 u = vec2(f.x, f.z) * 0.2 + 0.2;
    vec2 speed = floor(u * 256.0 / (2.0 * PI)) * 2.0 * PI / 64.0;
    return sin(uPointDisplaceTime * speed + 2.0 * PI * vec2(f.y, f.x)) * uDisplace;
}

vec4 pointColor(vec3 f) {
    float t = uColTime;
    float hue = abs(mod(f.x + t, 1.0) - 0.5) * 2.0;
    float qs = floor((f.y * 0.2 + 0.8) * 0.85 * 128.0) / 128.0;
    float saturation = sqrt(abs(mod(f.y + t * qs, 1.0) - 0.5) * 2.0);
    float rh = hue < 0.75 ? 0.0 : 1.0;
    float transition = hue < 0.25 ? hue + 0.75 : hue - 0.25;
    float fh = smoothstep(0.32, 0.68, transition);
    vec3 reduced = hslToRgb(mod(uHueShift, 1.0), mix(abs(0.5 - fh) * sign(rh - 0.5), 0.5, uMonoColor), 0.5);
    vec3 full = hslToRgb(fract(hue + uHueShift), saturation, 0.5);
    vec3 color = min(mix(reduced, full, uMultiColorMix), 1.0);
    return vec4(mix(vec3(dot(color, LUMA)), color, uSaturation), 1.0);
}

float densityLevel(float m, float densityScale) {
    if (densityScale == 0.0) {
        return 0.0;
    }
    float transition = max(uDensityTransition, 1e-6);
    return 1.0 - clamp((m / densityScale - 0.5) * densityScale / transition + 0.5, 0.0, 0.99999);
}

float densityFactor(vec3 f, float densityScale) {
    float speed = floor((f.x * 0.2 + 0.8) * 128.0) / 128.0;
    float t = mod(uDensTime * speed + 1.5 * f.y + f.x, 2.0);
    float m = t > 1.0 ? 2.0 - t : t;
    float low = densityLevel(1.0, densityScale);
    float high = densityLevel(0.0, densityScale);
    float level = low + smoothStep(low, high, densityLevel(m, densityScale)) * (high - low);
    return mix(uDensityMinVal, uDensityMaxVal, level);
}

vec4 inputColorAt(vec2 v) {
    vec2 scale = safeDivisor(uScale);
    vec2 position = vuUv + v / scale - ((v * (uSpread_input / scale)) * rot(-uSpreadAngle));
    vec2 coord = mirrored(equidistCoordToNormCoord(position));
    if (uSpread_input > 1.0) {
        ivec2 texel = clamp(ivec2(coord * vec2(texDim0)), ivec2(0), texDim0 - 1);
        return texelFetch(tex0, texel, 0);
    }
    return texture(tex0, coord);
}

bool skipped(int i, int j) {
    ivec2 k = ivec2(i, j);
    if (k == ivec2(-1, 2) || k == ivec2(2, -1) || k == ivec2(-2, 1) || k == ivec2(-2, 2) || k == ivec2(1, -2)) {
        return true;
    }
    if (k == ivec2(-2, -2) && uDensity == 1.0) {
        return true;
    }
    return !uBleedEnabled && (i == -2 || j == -2);
}

bool skippedAroundNearest(int i, int j) {
    ivec2 k = ivec2(i, j);
    return k == ivec2(-2, 1) || k == ivec2(-2, 2) || k == ivec2(1, -2) || k == ivec2(2, -2) || k == ivec2(0, 0) ||
           k == ivec2(2, -1) || k == ivec2(-1, 2);
}

void main() {
    vec2 fine = uOffsetSmall / 1024.0;
    float tintArea = 0.85 * uBleedTintArea;
    float tintFade = sqrt(linearstep(0.0, 0.002, tintArea)) * linearstep(0.0, 0.1, uBleed) *
                     pow(max(uBleedTint.a, 0.0), 1.5) * 3.0;
    float fullTint = linearstep(0.85, 1.0, uBleedTintArea * (1.0 - uBleedTintFeather)) * uBleedTint.a;
    float centreEdge = 2.1 * uFill;
    float centreFeather = uFeather * centreEdge;
    float edgeFeather = min(0.2 * uAntiAliasAmt, 0.03);
    float borderEdge = clamp(0.71 * (1.0 - uFill) * (1.0 - uFill), 0.0, 0.71);
    float gapStart = smaxPoly(uBleedTintShape - tintArea, 0.0, 0.35);
    float gapEnd = sminPoly(uBleedTintShape + tintArea, 0.999, 0.4);
    float adherence = smoothstep(0.0, 1.0, mapClamped(uBleedTintShape, 0.75, 0.5, 0.0, 1.0));
    float bleedSquared = mapClamped(uBleed * uBleed, 0.1, 1.0, 0.0, 1.0);
    float range = mix(2.3, 1.9, 2.0 * uDisplace);
    float rangeFeather = mix(0.9, 1.2, 2.0 * uDisplace);
    float densityScale = mapClamped(uDensity, 0.0, 1.0, -uDensityTransition, 2.0001 + uDensityTransition);
    bool inputActive = uInputEnabled && !(uBrightness_input == 0.0 && uColor_input == 0.0 && uBleed_input == 0.0);

    vec2 p = ((((vuUv + uAnchor) * uScale) * rot(-uAngle)) * uSeedScaleStretch) * ROT150;
    vec2 x = p + uOffsetBig + fine;
    vec2 anchorCell = floor(vec2(x.x + 0.57735 * x.y, 1.1547 * x.y) + 0.33333333);
    vec2 fragmentTerm = toPictureFrame(fine) + toPictureFrame(p);

    float best = 8.0;
    float nearest = 99.0;
    vec2 nearestV = vec2(0.0);
    ivec2 nearestOffset = ivec2(0);
    vec4 color = vec4(0.0);
    vec4 inputColor = vec4(0.0);
    float tint = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            if (skipped(i, j)) {
                continue;
            }
            vec2 cell = anchorCell + vec2(i, j);
            vec3 f = fingerprintOf(cell);
            vec2 seed = seedPoint(cell);
            vec2 v = toPictureFrame(seed - uOffsetBig + wobble(f)) - fragmentTerm;
            float d = length(v);
            float seedDistance = length(seed - (uOffsetBig + fine) - p);
            float df = densityFactor(f, densityScale);
            vec4 cellColor = pointColor(f);
            vec4 cellInput = vec4(0.0);
            float bleedFactor = 0.0;
            if (inputActive) {
                cellInput = inputColorAt(v);
                float l = dot(cellInput.rgb, LUMA);
                float lumaSquared = uBleed_input > 0.0 ? 1.0 - l * l : l * l;
                bleedFactor = clamp(lumaSquared + uBleed - 0.5, 0.0, 1.0);
            }
#ifdef CIRCULAR
            float factor = mix(df, 1.0, smoothstep(0.8, 1.2, seedDistance));
#else
            float factor = 1.0;
#endif
            cellColor.a *= df;
            cellInput.a *= df;
            if (uBleedEnabled) {
                float bleed = inputActive ? mix(uBleed, bleedFactor, abs(uBleed_input)) : uBleed;
                float smoothness = max(0.5 * uAntiAliasAmt, bleed) * (1.0 - linearstep(range - rangeFeather, range, seedDistance));
                smoothness = max(smoothness, 1e-6);
                float g = smoothstep(-1.0, 1.0, (best - d) / smoothness);
                best = smoothFloat(best, d, g * factor, smoothness);
                color = sqrt(max(mix(color * color, cellColor * cellColor, g * mix(1.0, factor, bleedSquared)), 0.0));
                float feather = uBleedTintFeather + 0.001;
                float open = 1.0 - gap(g, gapStart, uBleedTintShape, 9999999999.0, feather);
                float closed = 1.0 - gap(g, gapStart, uBleedTintShape, gapEnd, feather);
                tint = mix(tint, mix(open, closed, adherence), g);
                inputColor = mix(inputColor, cellInput, g);
#ifndef CIRCULAR
                if (d < nearest) {
                    nearest = d;
                    nearestV = v;
                    nearestOffset = ivec2(i, j);
                }
#endif
            } else if (d < best) {
                best = d;
                color = cellColor;
                inputColor = cellInput;
                nearestV = v;
                nearestOffset = ivec2(i, j);
            }
        }
    }

    vec4 result = color;
    if (uInputEnabled) {
        result.rgb = mixWithInput(result.rgb, inputColor.rgb) * mix(uBrightness, 1.0, uBrightness_input);
        result.a = mix(result.a, inputColor.a, uBrightness_input);
    } else {
        result.rgb *= uBrightness;
    }
    result = mix(result, uBleedTint, tint * tintFade);
    result = mix(result, uBleedTint, fullTint);

#ifdef CIRCULAR
    float shape = 1.0 - smoothStep(centreEdge - centreFeather - edgeFeather, centreEdge + edgeFeather, best);
#else
    float borderExtra = min((1.0 - uRoundness) * uAntiAliasAmt, 0.08);
    float border = 999.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            if (skippedAroundNearest(i, j)) {
                continue;
            }
            vec2 cell = anchorCell + vec2(nearestOffset) + vec2(i, j);
            vec2 v = toPictureFrame(seedPoint(cell) - uOffsetBig + wobble(fingerprintOf(cell))) - fragmentTerm;
            vec2 across = v - nearestV;
            if (dot(across, across) == 0.0) {
                continue;
            }
            border = sminPoly(border, dot((v + nearestV) * 0.5, normalize(across)), uRoundness);
        }
    }
    float shape = smoothStep(borderEdge - borderExtra, borderEdge, border) *
                  mix(1.0, smoothStep(borderEdge - borderExtra, borderEdge + 0.7 * uFeather, border), uFeatherMultInfluence);
#endif

    result = clamp(result, 0.0, 1.0);
    result.a *= shape;
    vec4 background = texture(tex0, texCoord0);
    if (!uInputEnabled) {
        float a = uDryWet * result.a;
        float total = a + (1.0 - a) * background.a;
        float share = total > 0.0 ? a / total : 0.5;
        outColor = vec4(mix(background.rgb, result.rgb, share), total);
    } else {
        float backgroundAlpha = background.a * (1.0 - uDryWet);
        float a = result.a * uDryWet;
        float total = backgroundAlpha + a;
        float share = total > 0.0 ? a / total : 0.5;
        outColor = clamp(vec4(mix(background.rgb, result.rgb, share), min(total, 1.0)), 0.0, 1.0);
    }
}
