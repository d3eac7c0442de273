/*
 * Tests the mapping from a resolution option to a render size, and the list of presets. Option 0
 * follows the window, 1 takes the custom size, 2 to 12 give their fixed sizes, and any other value
 * gives 1920 x 1080. The preset list must hold the thirteen options in order with their labels.
 * `fitRenderSize` must bring a size within the largest side while keeping its proportions.
 */
#include "app/settings/ResolutionOption.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

struct SizeCase {
    int option;
    glm::ivec2 size;
};

TEST(RenderSize, EachOptionGivesItsSizeAndAnyOtherFullHd) {
    // The window and custom sizes differ, so a case that takes the wrong one shows up.
    const glm::ivec2 window{333, 222};
    const glm::ivec2 custom{640, 480};
    // Options 13 and -1 have no preset and fall back to 1920 x 1080.
    const std::vector<SizeCase> cases{
        {0, window},        {1, custom},        {2, {800, 600}},    {3, {1024, 768}},   {4, {1280, 960}},
        {5, {1600, 1200}},  {6, {720, 480}},    {7, {720, 486}},    {8, {720, 576}},    {9, {1280, 720}},
        {10, {1920, 1080}}, {11, {2560, 1440}}, {12, {3840, 2160}}, {13, {1920, 1080}}, {-1, {1920, 1080}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(renderSizeFor(static_cast<ResolutionOption>(entry.option), custom, window), entry.size)
            << "option " << entry.option;
}

TEST(RenderSize, PresetsListEveryOptionWithItsLabelInOrder) {
    const std::vector<std::string> labels{"Same As Window",
                                          "Custom",
                                          "800 x 600 (4:3) SVGA",
                                          "1024 x 768 (4:3) XGA",
                                          "1280 x 960 (4:3) QVGA",
                                          "1600 x 1200 (4:3) UXGA",
                                          "720 x 480 (3:2) NTSC DV",
                                          "720 x 486 (3:2) NTSC",
                                          "720 x 576 (5:4) PAL",
                                          "1280 x 720 (16:9) HD 720P",
                                          "1920 x 1080 (16:9) Full HD 1080P",
                                          "2560 x 1440 (16:9) Quad HD",
                                          "3840 x 2160 (16:9) 4K Ultra HD"};
    const auto& presets = getResolutionPresets();
    ASSERT_EQ(presets.size(), labels.size());
    for (std::size_t index = 0; index < presets.size(); ++index) {
        EXPECT_EQ(presets[index].label, labels[index]);
        // Each preset's option equals its index, so the list can be indexed by option.
        EXPECT_EQ(static_cast<int>(presets[index].option), static_cast<int>(index));
    }
}

TEST(RenderSize, ACustomSizeIsTakenAsItIs) {
    // No minimum is imposed: a custom size 19 wide, and a 0 x 0 window under SameAsWindow, pass
    // through unchanged.
    EXPECT_EQ(renderSizeFor(ResolutionOption::Custom, {19, 1080}, {640, 480}), glm::ivec2(19, 1080));
    EXPECT_EQ(renderSizeFor(ResolutionOption::Custom, {20, 20}, {640, 480}), glm::ivec2(20, 20));
    EXPECT_EQ(renderSizeFor(ResolutionOption::SameAsWindow, {20, 20}, {0, 0}), glm::ivec2(0, 0));
}

TEST(RenderSize, ASizeBeyondTheLargestSideIsScaledDownInItsProportions) {
    const std::pair<glm::ivec2, glm::ivec2> cases[] = {
        {{1920, 1080}, {1920, 1080}},   {{16384, 16384}, {16384, 16384}}, {{32768, 16384}, {16384, 8192}},
        {{9999, 99999}, {1638, 16384}}, {{2147483647, 1}, {16384, 1}},    {{-5, 40000}, {1, 16384}},
    };
    // With a largest side of 16384, 9999 x 99999 is scaled by 16384 / 99999, so the short side is
    // 9999 * 16384 / 99999 = 1638.25, kept as 1638. The case 2147483647 x 1 keeps its short side
    // at 1. In -5 x 40000 the negative side is lifted to 1.
    for (const auto& [asked, fitted] : cases)
        EXPECT_EQ(fitRenderSize(asked, 16384), fitted) << asked.x << " x " << asked.y;
}

} // namespace
} // namespace quenlark::lumatrope
