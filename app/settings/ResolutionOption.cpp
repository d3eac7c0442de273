/*
 * Turns the render-size choice into a size and builds the settings list of presets from one table.
 * The table's order fixes both the enum values (table index plus 2) and the order in which the
 * list shows the fixed sizes. fitRenderSize then shrinks a chosen size so its longer side stays
 * within a limit.
 */
#include "app/settings/ResolutionOption.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quenlark::lumatrope {

namespace {

struct FixedSize {
    const char* label;
    glm::ivec2 size;
};

// Options 2 to 12, in order.
constexpr std::array<FixedSize, 11> fixedSizes{{
    {"800 x 600 (4:3) SVGA", {800, 600}},
    {"1024 x 768 (4:3) XGA", {1024, 768}},
    {"1280 x 960 (4:3) QVGA", {1280, 960}},
    {"1600 x 1200 (4:3) UXGA", {1600, 1200}},
    {"720 x 480 (3:2) NTSC DV", {720, 480}},
    {"720 x 486 (3:2) NTSC", {720, 486}},
    {"720 x 576 (5:4) PAL", {720, 576}},
    {"1280 x 720 (16:9) HD 720P", {1280, 720}},
    {"1920 x 1080 (16:9) Full HD 1080P", {1920, 1080}},
    {"2560 x 1440 (16:9) Quad HD", {2560, 1440}},
    {"3840 x 2160 (16:9) 4K Ultra HD", {3840, 2160}},
}};

// Values 0 and 1 are the two named options, so the table entry at index i has value i + 2 and 3840
// x 2160 has value 12.
constexpr int firstFixedOption = 2;
constexpr glm::ivec2 otherOptionSize{1920, 1080};

} // namespace

const std::vector<ResolutionPreset>& getResolutionPresets() {
    // The list is built once, on the first call, and every later call returns the same object by
    // reference.
    static const std::vector<ResolutionPreset> presets = [] {
        std::vector<ResolutionPreset> list{{"Same As Window", ResolutionOption::SameAsWindow},
                                           {"Custom", ResolutionOption::Custom}};
        for (std::size_t index = 0; index < fixedSizes.size(); ++index)
            list.push_back({fixedSizes[index].label,
                            static_cast<ResolutionOption>(firstFixedOption + static_cast<int>(index))});
        return list;
    }();
    return presets;
}

glm::ivec2 renderSizeFor(ResolutionOption option, glm::ivec2 customSize, glm::ivec2 windowSize) {
    if (option == ResolutionOption::SameAsWindow)
        return windowSize;
    if (option == ResolutionOption::Custom)
        return customSize;
    // Example: value 9 gives index 7, the 1280 x 720 entry; values such as 13 or -1 fall outside
    // the table and get 1920 x 1080.
    const int index = static_cast<int>(option) - firstFixedOption;
    if (index >= 0 && index < static_cast<int>(fixedSizes.size()))
        return fixedSizes[static_cast<std::size_t>(index)].size;
    return otherOptionSize;
}

// Scaled as one: a master stretched out of shape would be drawn so into the window.
glm::ivec2 fitRenderSize(glm::ivec2 size, int largestSide) {
    const int longest = std::max(size.x, size.y);
    if (longest <= largestSide)
        return size;
    // Example: 3840 x 2160 with largestSide 2048 gives a scale of 0.5333, so the result is 2048 x
    // 1152; the clamp keeps a very thin side from rounding down to 0.
    const double scale = static_cast<double>(largestSide) / longest;
    const auto scaled = [scale, largestSide](int side) {
        return std::clamp(static_cast<int>(std::lround(side * scale)), 1, largestSide);
    };
    return {scaled(size.x), scaled(size.y)};
}

} // namespace quenlark::lumatrope
