#include "app/windows/WindowText.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

TEST(WindowTextTest, TitleShowsTheFrameRateOnlyWhenAskedTo) {
    EXPECT_EQ(outputWindowTitle("Not Connected", "", false), "Lumatrope - Main Out - Not Connected");
    EXPECT_EQ(outputWindowTitle("Connected", frameRateText(59.9351f), false),
              "Lumatrope - Main Out - Connected");
    EXPECT_EQ(outputWindowTitle("Connected", frameRateText(59.9351f), true),
              "Lumatrope - Main Out - Connected - 59.94 fps");
    EXPECT_EQ(frameRateText(0.0f), "0.00 fps");
}

TEST(WindowTextTest, FrameExtentsAreStrippedFromTheWindowState) {
    const std::pair<const char*, const char*> cases[] = {
        {"100 100 640 480 frame 28 1 1 1", "100 100 640 480"},
        {"fs 0 0 1920 1080 frame 0 0 0 0", "fs 0 0 1920 1080"},
        {"100 100 640 480", "100 100 640 480"},
        {"", ""},
    };
    for (const auto& [state, stored] : cases)
        EXPECT_EQ(withoutFrameExtents(state), stored) << state;
}

} // namespace
} // namespace quenlark::lumatrope
