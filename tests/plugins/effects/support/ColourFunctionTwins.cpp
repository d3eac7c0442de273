/*
 * CPU counterparts of shader colour code: sRGB transfer curves, YUV and Oklab conversions,
 * alpha-weighted mixes, gain-and-curve shaping, luma-and-chroma mixing in YUV, and a hue rotation.
 * The Oklab mixes share one path: decode to linear, convert to LMS, take signed cube roots,
 * interpolate, cube, convert back, optionally floor, then encode. OklabVariant chooses the
 * transfer curve and the floor. The alpha-weighted mixes all take their colour ratio from
 * mixRatio.
 */
#include "tests/plugins/effects/support/ColourFunctionTwins.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace colour_twins {

namespace {

// Keeps the sign through fractional powers, where std::pow of a negative base would give NaN;
// signedPow(-8, 1/3) is -2.
float signedPow(float v, float e) {
    return std::copysign(std::pow(std::abs(v), e), v);
}

glm::vec3 signedPow(glm::vec3 v, float e) {
    return {signedPow(v.x, e), signedPow(v.y, e), signedPow(v.z, e)};
}

glm::vec3 linearRgbToLms(glm::vec3 c) {
    return {glm::dot(glm::vec3(0.4121656120f, 0.5362752080f, 0.0514575653f), c),
            glm::dot(glm::vec3(0.2118591070f, 0.6807189584f, 0.1074065790f), c),
            glm::dot(glm::vec3(0.0883097947f, 0.2818474174f, 0.6302613616f), c)};
}

glm::vec3 lmsToLinearRgb(glm::vec3 lms) {
    return {glm::dot(glm::vec3(4.0767245293f, -3.3072168827f, 0.2307590544f), lms),
            glm::dot(glm::vec3(-1.2681437731f, 2.6093323231f, -0.3411344290f), lms),
            glm::dot(glm::vec3(-0.0041119885f, -0.7034763098f, 1.7068625689f), lms)};
}

glm::vec3 decode(glm::vec3 c, const OklabVariant& variant) {
    // Without the sRGB flag, a plain power of 1/0.4545 (about 2.2) is used, signed so that
    // negative channels survive.
    return variant.srgb ? srgbToLinear(c) : signedPow(c, 1.0f / 0.4545f);
}

glm::vec3 encode(glm::vec3 c, const OklabVariant& variant) {
    return variant.srgb ? linearToSrgb(c) : signedPow(c, 0.4545f);
}

// An even split when both weights are zero, so two fully transparent colours meet at their
// midpoint instead of dividing by zero.
float mixRatio(float weight, float total) {
    return total == 0.0f ? 0.5f : weight / total;
}

} // namespace

float linearToSrgb(float v) {
    return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

float srgbToLinear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

glm::vec3 linearToSrgb(glm::vec3 c) {
    return {linearToSrgb(c.x), linearToSrgb(c.y), linearToSrgb(c.z)};
}

glm::vec3 srgbToLinear(glm::vec3 c) {
    return {srgbToLinear(c.x), srgbToLinear(c.y), srgbToLinear(c.z)};
}

glm::vec3 rgb2yuv(glm::vec3 c) {
    return {glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f)), glm::dot(c, glm::vec3(-0.147f, -0.289f, 0.436f)),
            glm::dot(c, glm::vec3(0.615f, -0.515f, -0.100f))};
}

glm::vec3 yuv2rgb(glm::vec3 yuv) {
    return {yuv.x + 1.140f * yuv.z, yuv.x - 0.394f * yuv.y - 0.581f * yuv.z, yuv.x + 2.032f * yuv.y};
}

float luma(glm::vec3 c) {
    return glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f));
}

glm::vec3 rgbToOklab(glm::vec3 c) {
    // Unlike oklabMix, this always decodes with the sRGB curve and takes no variant.
    const glm::vec3 lms = signedPow(linearRgbToLms(srgbToLinear(c)), 1.0f / 3.0f);
    return {glm::dot(glm::vec3(0.2104542553f, 0.7936177850f, -0.0040720468f), lms),
            glm::dot(glm::vec3(1.9779984951f, -2.4285922050f, 0.4505937099f), lms),
            glm::dot(glm::vec3(0.0259040371f, 0.7827717662f, -0.8086757660f), lms)};
}

glm::vec3 oklabMix(glm::vec3 a, glm::vec3 b, float h, OklabVariant variant) {
    const glm::vec3 rootsA = signedPow(linearRgbToLms(decode(a, variant)), 1.0f / 3.0f);
    const glm::vec3 rootsB = signedPow(linearRgbToLms(decode(b, variant)), 1.0f / 3.0f);
    // Lab is a linear map of these roots, so mixing the roots directly equals mixing in Oklab, and
    // the Lab matrix can be skipped.
    const glm::vec3 roots = glm::mix(rootsA, rootsB, h);
    glm::vec3 linear = lmsToLinearRgb(roots * roots * roots);
    // Without a floor, out-of-gamut negatives go straight to the encoder; both curves accept them.
    if (variant.linearFloor)
        linear = glm::max(linear, glm::vec3(*variant.linearFloor));
    return encode(linear, variant);
}

glm::vec4 oklabMix(glm::vec4 a, glm::vec4 b, float h, OklabVariant variant) {
    // Alpha is mixed linearly, outside Oklab.
    return {oklabMix(glm::vec3(a), glm::vec3(b), h, variant), glm::mix(a.a, b.a, h)};
}

glm::vec4 mixPlus(glm::vec4 color1, glm::vec4 color2, float mixVal, bool clampedRatio) {
    // Colour 1's weight shrinks with mixVal while colour 2's grows. Alphas 1 and 0.5 at mixVal 0.5
    // give weights 0.5 and 0.25, a ratio of 1/3 and an alpha of 0.75.
    const float a2 = color2.a * mixVal;
    const float total = color1.a * (1.0f - mixVal) + a2;
    float ratio = mixRatio(a2, total);
    // The ratio can leave 0..1 only for alphas or a mixVal outside 0..1; clamping stops the colour
    // from extrapolating.
    if (clampedRatio)
        ratio = std::clamp(ratio, 0.0f, 1.0f);
    return {glm::mix(glm::vec3(color1), glm::vec3(color2), ratio), std::clamp(total, 0.0f, 1.0f)};
}

glm::vec4 alphaAddMixPlus(glm::vec4 base, glm::vec4 blend, bool useOklab, OklabVariant variant) {
    // Alphas add, e.g. 0.6 and 0.6 give ratio 0.5 and an alpha clamped to 1.
    const float total = base.a + blend.a;
    const float ratio = mixRatio(blend.a, total);
    const glm::vec3 rgb = useOklab ? oklabMix(glm::vec3(base), glm::vec3(blend), ratio, variant)
                                   : glm::mix(glm::vec3(base), glm::vec3(blend), ratio);
    return {rgb, std::clamp(total, 0.0f, 1.0f)};
}

glm::vec4 mixPlus(glm::vec4 color1, glm::vec4 color2, float mixVal, bool useOklab, OklabVariant variant) {
    // Pre-scales each alpha by its share of mixVal, so the weights match the first mixPlus but
    // without its ratio clamp, and the mix can run in Oklab.
    return alphaAddMixPlus({glm::vec3(color1), color1.a * (1.0f - mixVal)},
                           {glm::vec3(color2), color2.a * mixVal}, useOklab, variant);
}

glm::vec4 addPlus(glm::vec4 base, glm::vec4 overlay, float amount) {
    const float added = overlay.a * amount;
    const float total = base.a + added;
    // Once the alphas sum past 1, the colour is scaled up by the total while alpha stops at 1. The
    // result is then the sum of each colour times its alpha; base alpha 1 plus 0.5 gives colour ×
    // 1.5 and alpha 1.
    return {glm::mix(glm::vec3(base), glm::vec3(overlay), mixRatio(added, total)) * std::max(total, 1.0f),
            std::min(total, 1.0f)};
}

glm::vec4 oklabAddPlus(glm::vec4 base, glm::vec4 overlay, float amount, OklabVariant variant) {
    const float added = overlay.a * amount;
    const float total = base.a + added;
    return {oklabMix(glm::vec3(base), glm::vec3(overlay), mixRatio(added, total), variant) *
                std::max(total, 1.0f),
            std::min(total, 1.0f)};
}

glm::vec4 oklabMixPlus(glm::vec4 color1, glm::vec4 color2, float mixVal, bool asMixPlus,
                       OklabVariant variant) {
    // With asMixPlus false, the weighted colours are added and brighten past alpha 1, as in
    // oklabAddPlus; otherwise alpha is clamped and nothing brightens.
    if (!asMixPlus)
        return oklabAddPlus({glm::vec3(color1), color1.a * (1.0f - mixVal)},
                            {glm::vec3(color2), color2.a * mixVal}, 1.0f, variant);
    const float a2 = color2.a * mixVal;
    const float total = color1.a * (1.0f - mixVal) + a2;
    return {oklabMix(glm::vec3(color1), glm::vec3(color2), mixRatio(a2, total), variant),
            std::clamp(total, 0.0f, 1.0f)};
}

glm::vec4 consolidate(glm::vec4 col) {
    // Folds alpha into the colour and makes it opaque, e.g. (1, 0.5, 0, 0.5) becomes (0.5, 0.25,
    // 0, 1).
    return {glm::vec3(col) * col.a, 1.0f};
}

float applyGainAndCurve(float value, float gain, float curve, bool lowerBoundOnly) {
    // lowerBoundOnly lets values above 1 through.
    float v = lowerBoundOnly ? std::max(value, 0.0f) : std::clamp(value, 0.0f, 1.0f);
    // A positive gain uses the exponent 3^-curve and any other gain 3^curve, so curve 1 gives 1/3
    // or 3.
    v = std::pow(v, gain > 0.0f ? std::pow(3.0f, -curve) : std::pow(3.0f, curve));
    // A negative gain inverts: v - 1 lies in -1..0, so gain -1 maps 0 to 1 and 1 to 0. A gain of 0
    // gives 0.
    return gain > 0.0f ? v * gain : (v - 1.0f) * gain;
}

glm::vec3 applyGainAndCurve(glm::vec3 value, glm::vec3 gain, glm::vec3 curve, bool lowerBoundOnly) {
    return {applyGainAndCurve(value.x, gain.x, curve.x, lowerBoundOnly),
            applyGainAndCurve(value.y, gain.y, curve.y, lowerBoundOnly),
            applyGainAndCurve(value.z, gain.z, curve.z, lowerBoundOnly)};
}

glm::vec3 mixBrightColor(glm::vec3 yuv1, glm::vec3 yuv2, float mixBright, float mixCol, float colorMult) {
    const float y = glm::mix(yuv1.x, yuv2.x, mixBright);
    // rangeMix is the mixed luma's distance to the nearer of 0 and 1, the room left for chroma.
    const float rangeMix = std::min(y, 1.0f - y);
    // Rescales each input's chroma from its own room to the mixed room and never lets it grow.
    // Luma 0.2 into a mixed 0.5 gives scale 2 and keeps the chroma; luma 0.5 into 0.2 shrinks it
    // to 0.4. Pure black or white contributes a scale of 0.
    auto scale = [rangeMix](float luminance) {
        const float range = std::min(luminance, 1.0f - luminance);
        if (range == 0.0f)
            return 0.0f;
        return (rangeMix == 0.0f ? 1.0f : std::min(range / rangeMix, 1.0f)) / range;
    };
    const float s = glm::mix(scale(yuv1.x), scale(yuv2.x), mixCol);
    const float u = glm::mix(yuv1.y, yuv2.y, mixCol) * colorMult;
    const float v = glm::mix(yuv1.z, yuv2.z, mixCol) * colorMult;
    return {y, u * s * rangeMix, v * s * rangeMix};
}

glm::vec3 brightSat(glm::vec3 color, float bright, float sat) {
    // Negative channels are cut to 0 before brightening. sat 0 gives grey at the luma, 1 keeps the
    // colour, and values above 1 push it away from grey.
    color = glm::max(color, glm::vec3(0.0f)) * bright;
    return glm::mix(glm::vec3(luma(color)), color, sat);
}

glm::vec4 hueShift(glm::vec4 color, float shift) {
    const float angle = shift * 6.283185307f;
    const float c0 = std::cos(angle);
    // Rotation about the grey axis (1,1,1), with 1/√3 folded into the sine. Each row's weights sum
    // to 1, so greys stay unchanged at any shift, and a shift of 1 is a full turn.
    const float s = std::sin(angle) * 0.57735026919f;
    const float oc = (1.0f - c0) / 3.0f;
    const glm::vec3 c(color);
    return {c.r * (oc + c0) + c.g * (oc - s) + c.b * (oc + s),
            c.r * (oc + s) + c.g * (oc + c0) + c.b * (oc - s),
            c.r * (oc - s) + c.g * (oc + s) + c.b * (oc + c0), color.a};
}

} // namespace colour_twins
