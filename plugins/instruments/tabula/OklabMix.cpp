/*
 * Blends two colours by raising each to linear light with a power, then taking three weighted sums
 * with cube roots into cone space, where the two are mixed linearly by t. Both steps are then
 * undone: the mix is cubed, inverse weights are applied, and a power converts back, with negatives
 * clamped to 0. t is not clamped, so values outside 0..1 extrapolate.
 */
#include "plugins/instruments/tabula/OklabMix.h"

#include <cmath>

namespace {

constexpr float toLinearExponent = 2.2002201f;
constexpr float fromLinearExponent = 0.4545f;

glm::vec3 toLinear(glm::vec3 colour) {
    return {std::pow(colour.r, toLinearExponent), std::pow(colour.g, toLinearExponent),
            std::pow(colour.b, toLinearExponent)};
}

glm::vec3 cones(glm::vec3 c) {
    return {std::cbrt(0.4121656f * c.r + 0.5362752f * c.g + 0.05145757f * c.b),
            std::cbrt(0.2118591f * c.r + 0.680719f * c.g + 0.1074066f * c.b),
            std::cbrt(0.0883098f * c.r + 0.2818474f * c.g + 0.6302614f * c.b)};
}

float fromLinear(float value) {
    return std::pow(std::max(value, 0.0f), fromLinearExponent);
}

} // namespace

glm::vec3 mixOklab(glm::vec3 a, glm::vec3 b, float t) {
    const glm::vec3 from = cones(toLinear(a));
    const glm::vec3 to = cones(toLinear(b));
    const glm::vec3 mixed = from + (to - from) * t;
    const glm::vec3 lms = mixed * mixed * mixed;
    return {fromLinear(4.0767245f * lms.x - 3.3072169f * lms.y + 0.2307591f * lms.z),
            fromLinear(-1.2681438f * lms.x + 2.6093323f * lms.y - 0.3411344f * lms.z),
            fromLinear(-0.004112f * lms.x - 0.7034763f * lms.y + 1.7068626f * lms.z)};
}
