#version 150
#extension GL_GOOGLE_include_directive : enable

// A flowing, many-layered value noise coloured by slowly cycling hues, drifting, flowing
// and breathing in density, laid over the picture or tinted and distorted by it.
//
// Every lattice corner and every running time wraps into [-LOOPPOINT, LOOPPOINT); the
// per-point speeds are multiples of 1/128, so the wraps of the running values do not
// show. Large offsets arrive split into a coarse part and a fine part (in 1/1024 units)
// and each layer rebuilds its fraction from the fractions of its terms, so that the
// large terms never swallow the small ones.

uniform sampler2D tex0;
uniform sampler2D blurredTex;
uniform sampler2D noise256;

uniform vec2 uScale;
uniform float uAngle;
uniform vec2 uAnchor;
uniform vec2 uOffsetCompensation;
uniform vec2 uMovementProgressBig;
uniform vec2 uMovementProgressSmall;
uniform vec2 uFlowProgress;
uniform float uMotionTime;
uniform float uColorTime;
uniform float uDensityTime;

uniform float uSpread_input;
uniform float uSpreadAngle;
uniform bool uComplex;
uniform bool uInputEnabled;
uniform float uBrightness_input;
uniform float uDistort_input;
uniform float uColor_input;
uniform float uDensity;
uniform float uDensityTransition;
uniform float uDensityMinVal;
uniform float uDensityMaxVal;
uniform float uHueShift;
uniform float uRgbVar;
uniform float uHueDeviationMult;
uniform float uHueDeviationBrightnessMult;
uniform float uPointColorAmount;
uniform float uColorRangeSaturation;
uniform float uPointColorNoiseMult;
uniform float uBrightness;
uniform float uSaturation;
uniform float uTwist;
uniform float uNestAmtInNested;
uniform float uDetail;
uniform float uNoiseQuantization;
uniform float uSquarish;
uniform float uRipple;
uniform float uDryWet;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;

out vec4 outColor;

const float LOOPPOINT = 128.0;
const float PI = 3.14159265358979;
const float SQRT2 = 1.41421356237;
const vec3 LUMA = vec3(0.299, 0.587, 0.114);

float wrapLoop(float x) {
    return mod(x + LOOPPOINT, 2.0 * LOOPPOINT) - LOOPPOINT;
}

vec2 wrapLoop(vec2 x) {
    return mod(x + LOOPPOINT, 2.0 * LOOPPOINT) - LOOPPOINT;
}

// Columns (cos a, sin a) and (-sin a, cos a); v * rot(a) turns the row vector v.
mat2 rot(float a) {
    return mat2(cos(a), sin(a), -sin(a), cos(a));
}

#include "smoothStep.glsl"

float mapClamped(float x, float inMin, float inMax, float outMin, float outMax) {
    float t = inMax == inMin ? 0.0 : clamp((x - inMin) / (inMax - inMin), 0.0, 1.0);
    return mix(outMin, outMax, t);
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

// The random value of lattice point q at time sample tau, in [-1, 1).
float latticeHash(vec2 q, float tau) {
    vec2 k = (q + vec2(tau, 0.666 * tau)) / 256.0;
    return 2.0 * fract(sin(dot(k, vec2(12.9898, 78.233))) * 43758.5453123) - 1.0;
}

// The two time samples of a corner and the blend between them: (first, second, blend).
vec3 cornerSamples(vec2 q) {
    float t = wrapLoop(q.x * 0.3215 + q.y * 0.44321 + uMotionTime);
    float before = wrapLoop(floor(t));
    float after = wrapLoop(ceil(t));
    return vec3(latticeHash(q, 21.3 * before), latticeHash(q, 21.3 * after), smoothstep(0.0, 1.0, fract(t)));
}

float cornerValue(vec2 q) {
    vec3 s = cornerSamples(q);
    return mix(s.x, s.y, s.z);
}

// One cell of a layer: the corners (wrapped) and the fraction inside the cell.
struct Cell {
    vec2 lo;
    vec2 hi;
    vec2 f;
};

// terms[0..4] add up to the layer coordinate; the fraction is rebuilt from theirs.
Cell cellOf(vec2 terms[5], bool fallback) {
    vec2 p = terms[0] + terms[1] + terms[2] + terms[3] + terms[4];
    vec2 f = fract(fract(terms[0]) + fract(terms[1]) + fract(terms[2]) + fract(terms[3]) + fract(terms[4]));
    if (fallback) {
        f = mix(f, fract(p), step(0.5, abs(f - fract(p))));
    }
    return Cell(wrapLoop(floor(p)), wrapLoop(ceil(p)), f);
}

// The shared scene values of one fragment.
vec2 gP;
vec2 gOffset;
vec2 gFine;
float gSimpleness;
float gDensityScale;

// The interpolation weights of a fraction: squarish edges, then ripples.
vec2 interpolationWeights(vec2 f) {
    float m = clamp(1.0 - uSquarish, 0.0, 1.0);
    if (m == 0.0) {
        f = floor(f + 0.5);
    } else {
        f = 0.5 + (f - 0.5) / m;
    }
    vec2 g = smoothstep(0.0, 1.0, f);
    return mix(g, sin(4.0 * PI * g) + g, 0.7 * uRipple);
}

float bilinear(float a, float b, float c, float d, vec2 g) {
    return mix(mix(a, b, g.x), mix(c, d, g.x), g.y);
}

float squarishGain() {
    return max(1.0, mapClamped(uSquarish, 1.0, 2.0, 1.0, 1.6));
}

Cell plainCell(float s, vec2 pAdd, bool fallback) {
    vec2 terms[5] = vec2[5](gP * s, uFlowProgress, pAdd * s, gOffset * s, gFine * s);
    return cellOf(terms, fallback);
}

Cell rotatedCell(float s, vec2 pAdd, bool fallback) {
    mat2 r = rot(PI / 4.0);
    vec2 terms[5] = vec2[5]((gP * s) * r, (uFlowProgress * SQRT2) * r, pAdd * s, (gOffset * s) * r, (gFine * s) * r);
    return cellOf(terms, fallback);
}

float cellNoise(Cell c, out vec2 g) {
    g = interpolationWeights(c.f);
    float v = bilinear(cornerValue(c.lo), cornerValue(vec2(c.hi.x, c.lo.y)), cornerValue(vec2(c.lo.x, c.hi.y)),
                       cornerValue(c.hi), g);
    return v * squarishGain();
}

// Adds one plain or rotated layer to the running sum and weight.
void addLayer(Cell c, float threshold, float w, inout float sum, inout float weight) {
    float a = smoothstep(0.0, 1.0, 1.0 - gSimpleness * threshold) * w;
    vec2 g;
    sum += a * uNoiseQuantization * cellNoise(c, g);
    weight += a;
}

float reducedNoise(vec2 pAdd) {
    float sum = 0.0;
    float weight = 0.0;
    addLayer(plainCell(1.0, pAdd, true), 0.0, 1.0, sum, weight);
    addLayer(rotatedCell(2.0 * SQRT2, pAdd, true), 1.5, 0.5, sum, weight);
    if (uComplex) {
        addLayer(rotatedCell(16.0 * SQRT2, pAdd, true), 2.5, 0.01 * (2.0 - sum), sum, weight);
        addLayer(plainCell(8.0, pAdd, true), 2.0, 0.125, sum, weight);
    }
    return sum / (weight + 1e-12);
}

float minimalNoise(vec2 pAdd) {
    float sum = 0.0;
    float weight = 0.0;
    addLayer(plainCell(2.0, pAdd, true), 0.0, 0.2, sum, weight);
    if (uComplex) {
        addLayer(plainCell(8.0, pAdd, false), 2.8, 0.08, sum, weight);
    }
    return sum / (weight + 1e-12);
}

// The colour of a temporal sample's hash value.
vec3 sampleColor(float n) {
    float seed = 1.293 * n;
    vec2 fingerprint = vec2(fract(seed), fract(10.13 * seed));
    float hue = abs(mod(fingerprint.x + uColorTime, 1.0) - 0.5) * 2.0;
    float qs = floor((fingerprint.y * 0.2 + 0.8) * 0.85 * 128.0) / 128.0;
    float saturation = sqrt(abs(mod(fingerprint.y + uColorTime * qs, 1.0) - 0.5) * 2.0);
    return hslToRgb(hue, saturation, 0.5);
}

vec3 cornerColor(vec2 q) {
    vec3 s = cornerSamples(q);
    vec3 color = mix(sampleColor(s.x), sampleColor(s.y), s.z);
    return mix(vec3(0.5), color, uPointColorNoiseMult);
}

// Keeps a divisor away from 0 (a scale that has not arrived yet), with its sign.
vec2 safeDivisor(vec2 d) {
    return mix(d, vec2(1e-6), lessThan(abs(d), vec2(1e-6)));
}

// The picture seen from the fragment towards one corner of a colour cell.
vec4 cornerInput(vec2 corner, vec2 f, float s) {
    vec2 offset = ((corner - f) * rot(uAngle)) / safeDivisor(s * uScale);
    vec2 spread = ((-offset) * rot(-uSpreadAngle)) * uSpread_input;
    return texture(tex0, mirrored(equidistCoordToNormCoord(vuUv + offset + spread)));
}

float densityLevel(float m) {
    if (gDensityScale == 0.0) {
        return 0.0;
    }
    float transition = max(uDensityTransition, 1e-6);
    return 1.0 - clamp((m / gDensityScale - 0.5) * gDensityScale / transition + 0.5, 0.0, 0.9999999999);
}

float cornerDensity(vec2 q) {
    vec2 fingerprint = texelFetch(noise256, ivec2(mod(q, 256.0)), 0).rg;
    float speed = floor((fingerprint.x * 0.2 + 0.8) * 128.0) / 128.0;
    float t = mod(uDensityTime * speed + 10.0 * fingerprint.y, 2.0);
    float m = t > 1.0 ? 2.0 - t : t;
    float low = densityLevel(1.0);
    float high = densityLevel(0.0);
    return low + smoothStep(low, high, densityLevel(m)) * (high - low);
}

struct FullNoise {
    float value;
    float density;
    vec3 pointColor;
    vec4 inputColor;
};

FullNoise fullNoise(vec2 pAdd) {
    FullNoise result;
    float sum = 0.0;
    float weight = 0.0;

    Cell colorCell = plainCell(2.0, pAdd, false);
    float a = max(0.0, (1.0 - gSimpleness * 0.0) * 0.6);
    vec2 g;
    sum += a * uNoiseQuantization * cellNoise(colorCell, g);
    weight += a;
    vec2 lo = colorCell.lo;
    vec2 hi = colorCell.hi;
    result.pointColor = mix(mix(cornerColor(lo), cornerColor(vec2(hi.x, lo.y)), g.x),
                            mix(cornerColor(vec2(lo.x, hi.y)), cornerColor(hi), g.x), g.y);
    result.inputColor = vec4(0.0);
    if (uInputEnabled) {
        vec2 f = colorCell.f;
        result.inputColor = mix(mix(cornerInput(vec2(0.0), f, 2.0), cornerInput(vec2(1.0, 0.0), f, 2.0), g.x),
                                mix(cornerInput(vec2(0.0, 1.0), f, 2.0), cornerInput(vec2(1.0), f, 2.0), g.x), g.y);
    }

    Cell densityCell = plainCell(8.0, pAdd + 35.0, false);
    a = max(0.0, (1.0 - gSimpleness * 2.8) * 0.2);
    sum += a * uNoiseQuantization * cellNoise(densityCell, g);
    weight += a;
    lo = densityCell.lo;
    hi = densityCell.hi;
    float density = bilinear(cornerDensity(lo), cornerDensity(vec2(hi.x, lo.y)), cornerDensity(vec2(lo.x, hi.y)),
                             cornerDensity(hi), g);
    result.density = pow(max(density, 0.0), 0.4);

    addLayer(rotatedCell(64.0 * SQRT2, pAdd + 2.0, true), 5.0, 0.4 * pow(uDetail, 4.0), sum, weight);
    result.value = sum / (weight + 1e-12);
    return result;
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

void main() {
    float densityScale = mapClamped(uDensity, 0.0, 1.0, -uDensityTransition, 2.0 + uDensityTransition);
    gDensityScale = densityScale * 1.01;
    gSimpleness = 1.0 - pow(max(uDetail, 0.0), 0.125);

    vec4 background = texture(blurredTex, texCoord0);
    float brightnessInfluence = uInputEnabled ? mix(1.0, 2.0 * dot(background.rgb, LUMA), 2.0 * uDistort_input) : 1.0;
    float twist = uTwist + abs(brightnessInfluence - 1.0);

    gP = ((vuUv + uAnchor) * uScale) * rot(-uAngle);
    gOffset = uMovementProgressBig - uOffsetCompensation;
    gFine = uMovementProgressSmall / 1024.0;

    float n0 = 0.5 * reducedNoise(vec2(0.0)) * 1.5 * brightnessInfluence;
    float n1 = 0.5 * minimalNoise((-vec2(0.0, 31.4 * n0) * rot(n0)) * twist);
    float r = 1.54 * n1;
    n1 *= brightnessInfluence;
    FullNoise full = fullNoise((vec2(5.0 * n0, 2.5 * n1) * rot(r)) * uNestAmtInNested);
    float c = 0.5 * full.value;

    float red = 0.5 + c * (1.0 + uRgbVar);
    float green = mix(0.1 * red, 0.5 + 2.42 * n0 + 0.3 * c, uRgbVar);
    float blue = mix(0.5 * red, 0.5 + 0.9 * n1, uRgbVar);
    blue = mix(green, blue, uRgbVar * uRgbVar);
    float lightness = (red + green + blue + 1.5) * 0.3333;
    vec3 color = mix(vec3(red, green, blue), full.pointColor * lightness, uPointColorAmount);

    float deviation = 0.5 * full.pointColor.g + color.r + color.g - 0.85;
    vec3 yuv = rgbToYuv(color);
    float alpha = (uHueShift + deviation * uHueDeviationMult) * 2.0 * PI;
    yuv.yz = (yuv.yz * rot(-alpha)) * uColorRangeSaturation;
    color = yuvToRgb(yuv) * (1.0 + (deviation - 0.25) * uHueDeviationBrightnessMult);
    color = max(color, 0.0) * uBrightness;
    color = mix(vec3(dot(color, LUMA)), color, uSaturation);

    float resultAlpha = 1.0;
    if (uInputEnabled) {
        color = mixWithInput(color, full.inputColor.rgb);
        resultAlpha = mix(1.0, full.inputColor.a, uBrightness_input);
    }
    resultAlpha *= mapClamped(sqrt(full.density), 0.0, 1.0, uDensityMinVal, uDensityMaxVal);
    color = clamp(color, 0.0, 1.0);
    resultAlpha = clamp(resultAlpha, 0.0, 1.0);

    if (!uInputEnabled) {
        float a = uDryWet * resultAlpha;
        float total = a + (1.0 - a) * background.a;
        float share = total > 0.0 ? a / total : 0.5;
        outColor = vec4(mix(background.rgb, color, share), total);
    } else {
        float backgroundAlpha = background.a * (1.0 - uDryWet);
        float a = resultAlpha * uDryWet;
        float total = backgroundAlpha + a;
        float share = total > 0.0 ? a / total : 0.5;
        outColor = clamp(vec4(mix(background.rgb, color, share), min(total, 1.0)), 0.0, 1.0);
    }
}
