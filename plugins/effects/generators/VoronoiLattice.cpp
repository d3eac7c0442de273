/*
 * Plain functions on the cell lattice: the seed stretch curve, wrapping of the offset compensation
 * into the turned repeat box, setup of the drift's wrap, and two uniform curves.
 */
#include "plugins/effects/generators/VoronoiLattice.h"

#include "foundation/util/Curves.h"

#include <algorithm>
#include <cmath>

namespace voronoi_lattice {

glm::vec2 seedScaleStretch(float seedScale, bool doubleNegativePower) {
    using quenlark::foundation::mapPower;
    const float h = std::sin((seedScale + 0.5f) * std::numbers::pi_v<float>);
    const float t = seedScale >= 0.0f ? mapPower((2.0f - h) * 0.5f, 0.5f, 1.0f, 0.5f, 1.0f, 2.0f)
                                      : mapPower(h * 0.5f, 0.0f, 0.5f, -0.33f, 0.5f, 0.7f);
    // b is 1 when t is 0.5 and grows as t moves away. The positive branch squeezes x by 1/b², the
    // negative branch y by 1/b^1.3.
    const float b = std::pow(15.0f, std::abs(t - 0.5f) * 0.8f);
    if (seedScale >= 0.0f)
        return {1.0f / (b * b), 1.0f};
    const float squeezed =
        doubleNegativePower ? static_cast<float>(std::pow(static_cast<double>(b), 1.3)) : std::pow(b, 1.3f);
    return {1.0f, 1.0f / squeezed};
}

glm::vec2 wrapCompensation(glm::vec2 compensation) {
    const float c = std::cos(wrapAngle);
    const float s = std::sin(wrapAngle);
    // Turns into the box frame, wraps each axis to ±compensationWrap, then turns back.
    const float u =
        wrapToRange(compensation.x * c + compensation.y * s, -compensationWrap.x, compensationWrap.x);
    const float w =
        wrapToRange(-compensation.x * s + compensation.y * c, -compensationWrap.y, compensationWrap.y);
    const glm::vec2 back{u * c - w * s, u * s + w * c};
    const glm::vec2 moved = back - compensation;
    // The turned-back value is returned only if it moved by more than 0.001, so rotation rounding
    // never nudges a value already inside the box.
    if (std::sqrt(moved.x * moved.x + moved.y * moved.y) > 0.001f)
        return back;
    return compensation;
}

void configureMove(PhaseAccumulator2D& move) {
    move.setWrap({halfWidthX, halfWidthY});
    move.setWrapAngle(static_cast<double>(wrapAngle));
}

float featherInfluence(float fill, float feather, float roundness) {
    return quenlark::foundation::mapSineOut(2.0f * (1.0f - fill) + feather + 4.0f * roundness, 0.0f, 0.03f,
                                            0.0f, 1.0f, 1.0f);
}

float roundnessUniform(float value) {
    const float x = std::clamp(value, 0.0f, 1.0f);
    // For example, 0.5 becomes 0.6 · 0.25 · 2 = 0.3, and inputs outside 0..1 are clamped first.
    return 0.6f * x * x * (3.0f - 2.0f * x);
}

} // namespace voronoi_lattice
