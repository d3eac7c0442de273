#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>

// The colour functions of the effect shaders ("colorSpaces.glsl", "colorMix.glsl",
// "colorShape.glsl") on the CPU, written from their rules, with the variants the shaders
// choose by macro as arguments. Tests hold the shaders to them.
namespace colour_twins {

float linearToSrgb(float v);
float srgbToLinear(float v);
glm::vec3 linearToSrgb(glm::vec3 c);
glm::vec3 srgbToLinear(glm::vec3 c);

glm::vec3 rgb2yuv(glm::vec3 c);
glm::vec3 yuv2rgb(glm::vec3 yuv);
// The BT.601 luma weights (0.299, 0.587, 0.114).
float luma(glm::vec3 c);
glm::vec3 rgbToOklab(glm::vec3 c);

struct OklabVariant {
    // Linear RGB is clamped to at least this before encoding; none: no clamp.
    std::optional<float> linearFloor;
    // The sRGB transfer instead of the 0.4545 gamma.
    bool srgb = false;
};

glm::vec3 oklabMix(glm::vec3 a, glm::vec3 b, float h, OklabVariant variant = {});
glm::vec4 oklabMix(glm::vec4 a, glm::vec4 b, float h, OklabVariant variant = {});

glm::vec4 mixPlus(glm::vec4 color1, glm::vec4 color2, float mixVal, bool clampedRatio = false);
glm::vec4 alphaAddMixPlus(glm::vec4 base, glm::vec4 blend, bool useOklab, OklabVariant variant = {});
// mixPlus as the alphaAddMixPlus form, Oklab or linear.
glm::vec4 mixPlus(glm::vec4 color1, glm::vec4 color2, float mixVal, bool useOklab, OklabVariant variant);
glm::vec4 addPlus(glm::vec4 base, glm::vec4 overlay, float amount);
glm::vec4 oklabAddPlus(glm::vec4 base, glm::vec4 overlay, float amount, OklabVariant variant = {});
glm::vec4 oklabMixPlus(glm::vec4 color1, glm::vec4 color2, float mixVal, bool asMixPlus,
                       OklabVariant variant = {});
glm::vec4 consolidate(glm::vec4 col);

float applyGainAndCurve(float value, float gain, float curve, bool lowerBoundOnly = false);
glm::vec3 applyGainAndCurve(glm::vec3 value, glm::vec3 gain, glm::vec3 curve, bool lowerBoundOnly = false);
glm::vec3 mixBrightColor(glm::vec3 yuv1, glm::vec3 yuv2, float mixBright, float mixCol,
                         float colorMult = 1.0f);
glm::vec3 brightSat(glm::vec3 color, float bright, float sat);
// The colour turned about the grey axis by `shift` turns (the hue shift matrix applied).
glm::vec4 hueShift(glm::vec4 color, float shift);

} // namespace colour_twins
