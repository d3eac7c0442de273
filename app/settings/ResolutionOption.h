#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace quenlark::lumatrope {

// The render size choice ("resolutionOption"). Stored values outside the presets are kept
// and render at 1920 x 1080.
enum class ResolutionOption : int { SameAsWindow = 0, Custom = 1 };

struct ResolutionPreset {
    std::string label;
    ResolutionOption option;
};

// The 13 presets in the order the settings list them: "Same As Window", "Custom", then the
// fixed sizes from "800 x 600 (4:3) SVGA" to "3840 x 2160 (16:9) 4K Ultra HD".
const std::vector<ResolutionPreset>& getResolutionPresets();

// The render size of an option: the window's size, the custom size, a preset's size, or
// 1920 x 1080 for any other value.
glm::ivec2 renderSizeFor(ResolutionOption option, glm::ivec2 customSize, glm::ivec2 windowSize);

// The size itself when neither side is above largestSide; else the size scaled down, in
// its own proportions, until the longer side is largestSide (each side at least 1).
glm::ivec2 fitRenderSize(glm::ivec2 size, int largestSide);

} // namespace quenlark::lumatrope
