/*
 * Checks the window text helpers: the output window title, which adds the frame rate only when
 * asked, the stripping of frame extents from a saved window state, and the reading of a state into
 * a place. The reading cases mark its bounds: four whole numbers, an optional fs prefix, an
 * optional trailing frame part, a positive size, and a corner and far edges within signed 16 bits.
 */
#include "app/windows/WindowText.h"

#include <gtest/gtest.h>

#include <array>

namespace quenlark::lumatrope {
namespace {

TEST(WindowTextTest, TitleShowsTheFrameRateOnlyWhenAskedTo) {
    EXPECT_EQ(outputWindowTitle("Not Connected", "", false), "Lumatrope - Main Out - Not Connected");
    // The frame rate text is passed but left out while the flag is false.
    EXPECT_EQ(outputWindowTitle("Connected", frameRateText(59.9351f), false),
              "Lumatrope - Main Out - Connected");
    // 59.9351 is shown with two decimals, rounded to 59.94.
    EXPECT_EQ(outputWindowTitle("Connected", frameRateText(59.9351f), true),
              "Lumatrope - Main Out - Connected - 59.94 fps");
    EXPECT_EQ(frameRateText(0.0f), "0.00 fps");
}

TEST(WindowTextTest, FrameExtentsAreStrippedFromTheWindowState) {
    // Everything from the frame word on is dropped; a state with no frame part, and an empty one,
    // come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"100 100 640 480 frame 28 1 1 1", "100 100 640 480"},
        {"fs 0 0 1920 1080 frame 0 0 0 0", "fs 0 0 1920 1080"},
        {"100 100 640 480", "100 100 640 480"},
        {"", ""},
    };
    for (const auto& [state, stored] : cases)
        EXPECT_EQ(withoutFrameExtents(state), stored) << state;
}

TEST(WindowTextTest, AWindowStateIsReadOnlyAsFourWholeNumbersOfAPlaceWithArea) {
    struct Case {
        const char* text;
        bool readable;
        bool fullScreen;
        int left, top, width, height;
    };
    // Worked bounds: 32127 plus width 640 is 32767, the largest signed 16-bit value, so it is
    // read, while 32128 reaches 32768 and is refused; 32287 plus height 480 works the same way. A
    // comma between the pairs is accepted, while a doubled space, a fifth number or a unit suffix
    // is not.
    const Case cases[] = {
        {"100 100, 640 480", true, false, 100, 100, 640, 480},
        {"100 100 640 480 frame 28 1 1 1", true, false, 100, 100, 640, 480},
        {"fs 0 0 1920 1080", true, true, 0, 0, 1920, 1080},
        // X11 holds the corner and the far edges (corner plus size) in signed 16 bits.
        {"-50 -20 300 200", true, false, -50, -20, 300, 200},
        {"-640 -480 640 480", true, false, -640, -480, 640, 480},
        {"0 0 32767 32767", true, false, 0, 0, 32767, 32767},
        {"-32768 -32768 640 480", true, false, -32768, -32768, 640, 480},
        {"-32768 -32768 32767 32767", true, false, -32768, -32768, 32767, 32767},
        {"32127 0 640 480", true, false, 32127, 0, 640, 480},
        {"0 32287 640 480", true, false, 0, 32287, 640, 480},
        {"32766 32766 1 1", true, false, 32766, 32766, 1, 1},
        {"32128 0 640 480", false},
        {"0 32288 640 480", false},
        {"32767 32767 640 480", false},
        {"32767 0 1 1", false},
        {"fs 32767 32767 1920 1080", false},
        {"1 0 32767 480", false},
        {"0 1 640 32767", false},
        {"100 100 32767 480", false},
        {"-32769 0 1 1", false},
        {"2147483647 0 640 480", false},
        {"0 0 2147483647 2147483647", false},
        {"", false},
        {"100 100 640", false},
        {"100  640 480", false},
        {"100 100 640 480 7", false},
        {"100 100 0 480", false},
        {"100 100 640 0", false},
        {"100 100 -640 480", false},
        {"100 100 32768 480", false},
        {"100 100 640 32768", false},
        {"32768 100 640 480", false},
        {"100 -32769 640 480", false},
        {"100 100 640 99999999999", false},
        {"a b c d", false},
        {"100 100 640px 480", false},
        {"fs", false},
    };
    for (const auto& expected : cases) {
        const auto place = readWindowState(expected.text);
        // ASSERT ends the whole test at the first case whose readability differs.
        ASSERT_EQ(place.has_value(), expected.readable) << expected.text;
        if (!place)
            continue;
        EXPECT_EQ(place->toolkitFullScreen, expected.fullScreen) << expected.text;
        EXPECT_EQ((std::array{place->left, place->top, place->width, place->height}),
                  (std::array{expected.left, expected.top, expected.width, expected.height}))
            << expected.text;
    }
}

} // namespace
} // namespace quenlark::lumatrope
