#pragma once

#include "engine/blend/BlendPasses.h"

#include <string>

namespace quenlark::lumatrope::testing {

// Draws every blend mode over a test pattern at the weight and writes the pictures as one
// PNG grid, each mode beside its Oklab twin and labelled with its number and text, over a
// checkerboard where the result is transparent. False, with the reason on stderr, when the
// file cannot be written.
bool writeBlendGrid(BlendPasses& passes, float weight, const std::string& path);

} // namespace quenlark::lumatrope::testing
