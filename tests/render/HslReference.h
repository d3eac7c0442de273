#pragma once

#include <glm/vec3.hpp>

namespace quenlark::lumatrope::testing {

// The HSL conversions of the shader library's "hsl.glsl" on the CPU, written from their
// rules: hue, saturation and lightness all in [0, 1].
glm::vec3 rgbToHslReference(glm::vec3 colour);
glm::vec3 hslToRgbReference(glm::vec3 hsl);

} // namespace quenlark::lumatrope::testing
