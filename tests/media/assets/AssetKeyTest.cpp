/*
 * Tests the asset key's hash and equality, and the file-type checks. Keys compare and hash -0 as 0
 * and any NaN as one value. The path is compared case-sensitively. isImageFile and isSvgFile
 * accept only the listed all-lower and all-upper extensions at the very end of the path.
 */
#include "media/assets/AssetKey.h"
#include "media/assets/MediaFileTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenlark::lumatrope {
namespace {

TEST(AssetKeyTest, HashesFieldsWithFnv1aCombinedInOrder) {
    // Worked out by hand from the bytes of each field.
    EXPECT_EQ(AssetKeyHash{}(AssetKey{"/media/a.mov", 1.5f, true, 0.0f, 4.0f}), 15652600092513623048ull);
}

TEST(AssetKeyTest, NegativeZeroAndNanAreEachOneValue) {
    const float otherNan = std::nanf("7");
    const AssetKey zero{"a.mov", 0.0f, false, 0.0f, 1.0f};
    const AssetKey negativeZero{"a.mov", -0.0f, false, -0.0f, 1.0f};
    // These NaNs differ in payload and sign, yet each key equals itself and the other NaN key, and
    // both hash alike.
    const AssetKey nan{"a.mov", std::numeric_limits<float>::quiet_NaN(), true, 0.0f, -std::nanf("")};
    const AssetKey anotherNan{"a.mov", otherNan, true, 0.0f, otherNan};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(AssetKeyHash{}(zero), AssetKeyHash{}(negativeZero));
    EXPECT_EQ(nan, nan);
    EXPECT_EQ(nan, anotherNan);
    EXPECT_EQ(AssetKeyHash{}(nan), AssetKeyHash{}(anotherNan));
    EXPECT_NE(zero, (AssetKey{"a.mov", 0.0f, false, 0.0f, 1.5f}));
    EXPECT_NE(zero, (AssetKey{"a.mov", 0.0f, true, 0.0f, 1.0f}));
    EXPECT_NE(zero, (AssetKey{"A.mov", 0.0f, false, 0.0f, 1.0f}));
}

TEST(MediaFileTypesTest, OnlyTheExactSpellingsAreImagesOrVectorDrawings) {
    struct Case {
        const char* path;
        bool image;
        bool svg;
    };
    const Case cases[] = {
        {"/a/b.jpg", true, false},  {"/a/b.JPG", true, false},      {"/a/b.png", true, false},
        {"/a/b.PNG", true, false},  {"/a/b.jpeg", true, false},     {"/a/b.JPEG", true, false},
        {"/a/b.Png", false, false}, {"/a/b.Jpg", false, false},     {"/a/b.jPEG", false, false},
        {"/a/b.svg", false, true},  {"/a/b.SVG", false, true},      {"/a/b.Svg", false, false},
        {"/a/b.mov", false, false}, {"/a/png", false, false},       {"/a.png/b", false, false},
        {"", false, false},         {"/a/b.png.mov", false, false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(isImageFile(each.path), each.image) << each.path;
        EXPECT_EQ(isSvgFile(each.path), each.svg) << each.path;
    }
}

} // namespace
} // namespace quenlark::lumatrope
