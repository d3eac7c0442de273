// Alpha-aware mixing of colours, linear or in Oklab.
//
// A shader picks its variants by defining these before the include:
//   OKLAB_LINEAR_FLOOR x         oklabMix clamps linear RGB to at least x before encoding
//                                again; without it nothing is clamped and every power
//                                keeps the sign of its base, so no channel turns into NaN
//   OKLAB_SRGB                   oklabMix decodes and encodes with the sRGB transfer
//                                instead of the 0.4545 gamma
//   MIX_PLUS_CLAMPED_RATIO       mixPlus clamps its ratio to [0, 1]
//   OKLAB_MIX_PLUS_AS_MIX_PLUS   oklabMixPlus is mixPlus with Oklab colours instead of the
//                                oklabAddPlus form

#ifndef COLORMIX_GLSL
#define COLORMIX_GLSL
#include "colorSpaces.glsl"

vec3 signedPow(vec3 v, float e) {
    return sign(v) * pow(abs(v), vec3(e));
}

vec3 oklabDecode(vec3 c) {
#ifdef OKLAB_SRGB
    return srgbToLinear(c);
#else
    return signedPow(c, 1.0 / 0.4545);
#endif
}

vec3 oklabEncode(vec3 c) {
#ifdef OKLAB_SRGB
    return linearToSrgb(c);
#else
    return signedPow(c, 0.4545);
#endif
}

// Interpolation in the cube roots of the cone responses: a straight line in Oklab.
vec3 oklabMix(vec3 colA, vec3 colB, float h) {
    vec3 a = signedCubeRoot(linearRgbToLms(oklabDecode(colA)));
    vec3 b = signedCubeRoot(linearRgbToLms(oklabDecode(colB)));
    vec3 lms = mix(a, b, h);
    vec3 linear = lmsToLinearRgb(lms * lms * lms);
#ifdef OKLAB_LINEAR_FLOOR
    linear = max(linear, vec3(OKLAB_LINEAR_FLOOR));
#endif
    return oklabEncode(linear);
}

vec4 oklabMix(vec4 colA, vec4 colB, float h) {
    return vec4(oklabMix(colA.rgb, colB.rgb, h), mix(colA.a, colB.a, h));
}

// A cross-fade in which a transparent side gives way to the other.
vec4 mixPlus(vec4 color1, vec4 color2, float mixVal) {
    float a1 = color1.a * (1.0 - mixVal);
    float a2 = color2.a * mixVal;
    float total = a1 + a2;
    float ratio = total == 0.0 ? 0.5 : a2 / total;
#ifdef MIX_PLUS_CLAMPED_RATIO
    ratio = clamp(ratio, 0.0, 1.0);
#endif
    return vec4(mix(color1.rgb, color2.rgb, ratio), clamp(total, 0.0, 1.0));
}

// Two colours whose alphas are their weights, the colours interpolated in Oklab or linearly.
vec4 alphaAddMixPlus(vec4 base, vec4 blend, bool useOklab) {
    float total = base.a + blend.a;
    float ratio = total == 0.0 ? 0.5 : blend.a / total;
    vec3 rgb = useOklab ? oklabMix(base.rgb, blend.rgb, ratio) : mix(base.rgb, blend.rgb, ratio);
    return vec4(rgb, clamp(total, 0.0, 1.0));
}

// mixPlus with the interpolation chosen by useOklab.
vec4 mixPlus(vec4 color1, vec4 color2, float mixVal, bool useOklab) {
    return alphaAddMixPlus(vec4(color1.rgb, color1.a * (1.0 - mixVal)), vec4(color2.rgb, color2.a * mixVal),
                           useOklab);
}

// Adds a weighted overlay; alpha beyond 1 turns into extra brightness.
vec4 addPlus(vec4 base, vec4 overlay, float amount) {
    float added = overlay.a * amount;
    float total = base.a + added;
    float ratio = total == 0.0 ? 0.5 : added / total;
    return vec4(mix(base.rgb, overlay.rgb, ratio) * max(total, 1.0), min(total, 1.0));
}

vec4 oklabAddPlus(vec4 base, vec4 overlay, float amount) {
    float added = overlay.a * amount;
    float total = base.a + added;
    float ratio = total == 0.0 ? 0.5 : added / total;
    return vec4(oklabMix(base.rgb, overlay.rgb, ratio) * max(total, 1.0), min(total, 1.0));
}

vec4 oklabMixPlus(vec4 color1, vec4 color2, float mixVal) {
#ifdef OKLAB_MIX_PLUS_AS_MIX_PLUS
    float a1 = color1.a * (1.0 - mixVal);
    float a2 = color2.a * mixVal;
    float total = a1 + a2;
    float ratio = total == 0.0 ? 0.5 : a2 / total;
    return vec4(oklabMix(color1.rgb, color2.rgb, ratio), clamp(total, 0.0, 1.0));
#else
    return oklabAddPlus(vec4(color1.rgb, color1.a * (1.0 - mixVal)), vec4(color2.rgb, color2.a * mixVal), 1.0);
#endif
}

// Premultiplies the colour by its alpha and makes it opaque.
vec4 consolidate(vec4 col) {
    return vec4(col.rgb * col.a, 1.0);
}

#endif
