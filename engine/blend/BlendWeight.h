#pragma once

#include <algorithm>
#include <cmath>

namespace quenlark::lumatrope {

// A weight as a blend takes it: clamped to [0, 1], 0 when not finite. Every blend applies
// it; mixing uses it where its own weights must lie in [0, 1].
inline float usableWeight(float weight) {
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

} // namespace quenlark::lumatrope
