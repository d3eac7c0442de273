/*
 * Tests OutputPasses::draw. It fits a picture into the target with its proportions kept and black
 * bars, premultiplies it, scales it by the given opacity and makes the result opaque. It can also
 * show a checkerboard behind transparent parts, and it leaves the target untouched when there is
 * no picture.
 */
#include "app/tick/OutputPasses.h"

#include "tests/foundation/support/MessageLoop.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

using testing::makeFbo;
using testing::nearColor;
using testing::pixelAt;
using testing::Rgba8;

class OutputPassesTest : public testing::GlTest {
  protected:
    foundation::testing::MessageLoop loop;
};

// A 320 x 180 picture in a 640 x 480 window: scaled by 2, bars of 60 rows above and below.
constexpr glm::ivec2 pictureSize{320, 180};
// The scale is min(640 / 320, 480 / 180) = 2, giving a 640 x 360 picture with (480 − 360) / 2 = 60
// rows of bar above and below.
constexpr glm::ivec2 windowSize{640, 480};

TEST_F(OutputPassesTest, ThePictureIsFittedPremultipliedAndOpaqueWithBlackBars) {
    const auto picture = makeFbo(pictureSize, {200, 100, 50, 128});
    const auto target = makeFbo(windowSize, {9, 9, 9, 9});
    OutputPasses passes;
    passes.draw(picture, target, 0.5f, false);

    const Rgba8 black{0, 0, 0, 255};
    // The bars cover rows 0 to 59 and 420 to 479.
    for (const int y : {0, 30, 59, 420, 450, 479})
        for (const int x : {0, 320, 639})
            EXPECT_TRUE(nearColor(pixelAt(target, x, y), black)) << x << "," << y;
    // Premultiplied, then halved by the 0.5 opacity: 200 × 128 / 255 gives 100 in integer steps,
    // then 50. Alpha ends at 255.
    const Rgba8 inside{static_cast<std::uint8_t>(200 * 128 / 255 / 2),
                       static_cast<std::uint8_t>(100 * 128 / 255 / 2),
                       static_cast<std::uint8_t>(50 * 128 / 255 / 2), 255};
    for (const int y : {60, 240, 419})
        for (const int x : {0, 320, 639})
            EXPECT_TRUE(nearColor(pixelAt(target, x, y), inside)) << x << "," << y;
}

TEST_F(OutputPassesTest, ATransparentPictureShowsOnlyTheCheckerboardOfFourPixelSquares) {
    const auto picture = makeFbo(pictureSize, {0, 0, 0, 0});
    const auto target = makeFbo(windowSize);
    OutputPasses passes;
    passes.draw(picture, target, 1.0f, true);

    const Rgba8 light{255, 255, 255, 255};
    const Rgba8 dark{191, 191, 191, 255};
    // Squares start at the picture's corner (0, 60).
    EXPECT_TRUE(nearColor(pixelAt(target, 2, 62), light));
    // Squares are four pixels wide and alternate light and dark: x 2 and x 6 fall in neighbouring
    // columns, and x 10 is light again.
    EXPECT_TRUE(nearColor(pixelAt(target, 6, 62), dark));
    EXPECT_TRUE(nearColor(pixelAt(target, 2, 66), dark));
    EXPECT_TRUE(nearColor(pixelAt(target, 6, 66), light));
    EXPECT_TRUE(nearColor(pixelAt(target, 10, 62), light));
    // The checkerboard stays inside the picture, so the bars remain black.
    EXPECT_TRUE(nearColor(pixelAt(target, 4, 30), Rgba8{0, 0, 0, 255}));
    EXPECT_TRUE(nearColor(pixelAt(target, 4, 450), Rgba8{0, 0, 0, 255}));
}

TEST_F(OutputPassesTest, WithoutAPictureTheTargetKeepsWhatItHolds) {
    const auto target = makeFbo(windowSize, {1, 2, 3, 4});
    OutputPasses passes;
    // With a null picture, the target keeps its prefilled 1, 2, 3, 4.
    passes.draw(nullptr, target, 1.0f, false);
    EXPECT_TRUE(nearColor(pixelAt(target, 320, 240), Rgba8{1, 2, 3, 4}));
}

} // namespace
} // namespace quenlark::lumatrope
