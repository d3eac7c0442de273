#pragma once

#include <glm/gtc/type_precision.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace effects_testing {

// Sixteen colours the colour effects are checked on: black, white and greys, the
// primaries and secondaries, skin and foliage tones, a dark and a light tint, and
// half-transparent and fully transparent pixels.
inline constexpr std::array<glm::u8vec4, 16> colourPalette{{
    {0, 0, 0, 255},
    {255, 255, 255, 255},
    {128, 128, 128, 255},
    {40, 40, 40, 255},
    {255, 0, 0, 255},
    {0, 255, 0, 255},
    {0, 0, 255, 255},
    {255, 255, 0, 255},
    {0, 255, 255, 255},
    {255, 0, 255, 255},
    {224, 172, 140, 255},
    {60, 120, 40, 255},
    {30, 20, 90, 255},
    {250, 230, 200, 255},
    {200, 60, 30, 128},
    {90, 160, 220, 0},
}};

inline glm::vec4 paletteColour(std::size_t index) {
    return glm::vec4(colourPalette[index]) / 255.0f;
}

} // namespace effects_testing
