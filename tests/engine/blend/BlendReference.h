#pragma once

#include "engine/blend/BlendMode.h"

#include <glm/vec4.hpp>

namespace quenlark::lumatrope::testing {

// What a blend mode makes of one base (destination) and one blend (source) pixel at the
// weight, computed on the CPU straight from the modes' formulas.
glm::vec4 blendReference(BlendMode mode, glm::vec4 base, glm::vec4 blend, float weight);

} // namespace quenlark::lumatrope::testing
