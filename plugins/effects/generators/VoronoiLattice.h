#pragma once

#include "foundation/live/model/TransportState.h"
#include "plugins/effects/generators/PhaseAccumulator.h"

#include <glm/vec2.hpp>
#include <numbers>

// What the cell effects share about their lattice. The shader's cell index is
// floor((x + 0.57735 y, 1.1547 y) + 1/3) in a frame turned by 150 degrees, so the index
// repeats every 256 units along x and every 512 / 1.1547 units along y; with the noise
// texture's 256 x 256 fingerprints, the whole pattern repeats over that turned box.
namespace voronoi_lattice {

inline constexpr double halfWidthX = 256.0;
inline constexpr double halfWidthY = 443.4052134754;
inline constexpr float loopPoint = 128.0f;
inline const glm::vec2 compensationWrap{256.0f, 443.40521f};
inline const float wrapAngle = 5.0f * std::numbers::pi_v<float> / 6.0f;

// The anisotropic stretch of the lattice for one device value: 0 gives (1, 1), growing
// values squeeze along x, falling ones along y. `doubleNegativePower` takes the power of
// the negative branch in double precision.
glm::vec2 seedScaleStretch(float seedScale, bool doubleNegativePower);

// The compensation kept inside the lattice's turned repeat box (moved only when it left).
glm::vec2 wrapCompensation(glm::vec2 compensation);

// Sets the drift's wrap box.
void configureMove(PhaseAccumulator2D& move);

// "uFeatherMultInfluence" of fill, feather and roundness.
float featherInfluence(float fill, float feather, float roundness);

// 0.6 smoothstep(0, 1, clamp(v, 0, 1)): the shader's roundness.
float roundnessUniform(float value);

} // namespace voronoi_lattice
