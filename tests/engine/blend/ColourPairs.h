#pragma once

#include <glm/gtc/type_precision.hpp>

#include <array>

namespace quenlark::lumatrope::testing {

// A destination (base) and a source (blend) colour that show something about the modes.
struct ColourPair {
    const char* description;
    glm::u8vec4 base;
    glm::u8vec4 blend;
};

// Primaries, the extremes 0 and 1, alphas 0 and one half, and channels either side of the
// middle, where several modes change formula.
inline constexpr std::array<ColourPair, 8> colourPairs{{
    {"red over green (0 / 0 in blue)", {255, 0, 0, 255}, {0, 255, 0, 255}},
    {"blue over green (negative linear red in an Oklab mix)", {0, 255, 0, 255}, {0, 0, 255, 255}},
    {"white over black", {0, 0, 0, 255}, {255, 255, 255, 255}},
    {"black over white", {255, 255, 255, 255}, {0, 0, 0, 255}},
    {"half-transparent source", {51, 102, 153, 255}, {230, 25, 204, 128}},
    {"half-transparent destination", {200, 150, 100, 128}, {30, 220, 90, 255}},
    {"both transparent", {77, 180, 20, 0}, {140, 60, 250, 0}},
    {"either side of the middle", {250, 128, 5, 255}, {127, 128, 200, 255}},
}};

} // namespace quenlark::lumatrope::testing
