// Slice boundaries of a region, by equal parts and by beats.
#include "plugins/simpler/settings/SimplerEngineProperties.h"

#include <gtest/gtest.h>

#include <limits>

namespace quenlark::lumatrope {
namespace {

// One row of the table: sliceBy 1 cuts the region into `regions` equal parts, and sliceBy 0 cuts
// it into steps of `sliceBeats` beats. `expected` holds every boundary in seconds of the file, the
// region's end included.
struct SliceCase {
    const char* name;
    SimplerTiming timing;
    int sliceBy;
    float sliceBeats;
    int regions;
    std::vector<float> expected;
};

TEST(SimplerSlicesTest, BoundariesInSecondsOfTheFile) {
    const SimplerTiming fourSeconds{false, 120.0f, 0, 100, 25.0f};
    // Frames 25 to 275 at 25 a second is 1 s to 11 s. Six beats at 120 make 3 s steps, so the
    // boundaries are 1, 4 and 7, and the last slice runs 4 s to the end at 11.
    const SimplerTiming tenSecondsFromOne{false, 120.0f, 25, 275, 25.0f};
    const SimplerTiming warpedAt60{true, 60.0f, 0, 100, 25.0f};
    const std::vector<SliceCase> cases = {
        {"four regions", fourSeconds, 1, 0.0f, 4, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"no regions", fourSeconds, 1, 0.0f, 0, {0.0f, 4.0f}},
        {"steps of 3 s, the last slice takes the rest",
         tenSecondsFromOne,
         0,
         6.0f,
         0,
         {1.0f, 4.0f, 7.0f, 11.0f}},
        {"unwarped beats are at 120 whatever the bpm",
         SimplerTiming{false, 60.0f, 0, 100, 25.0f},
         0,
         2.0f,
         0,
         {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"warped beats follow the bpm", warpedAt60, 0, 1.0f, 0, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"not one step fits", fourSeconds, 0, 16.0f, 0, {4.0f}},
        {"beats too small to slice", fourSeconds, 0, 0.0001f, 0, {0.0f, 4.0f}},
    };
    // Each case streams its name, so a failing comparison says which row broke.
    for (const auto& testCase : cases) {
        EXPECT_EQ(computeSlices(testCase.timing, testCase.sliceBy, testCase.sliceBeats, testCase.regions),
                  testCase.expected)
            << testCase.name;
    }
}

TEST(SimplerSlicesTest, StepsTooSmallToMoveABoundaryEndTheWalk) {
    // 0.0001 s steps at 20000 s, where a float cannot hold the difference.
    const SimplerTiming lateRegion{false, 120.0f, 500'000, 500'100, 25.0f};
    // Region 20000 s to 20004 s. The walk must stop rather than loop forever on a boundary that
    // never moves, and it must still close at the region's end.
    const auto slices = computeSlices(lateRegion, 0, 0.0002f, 0);
    ASSERT_FALSE(slices.empty());
    EXPECT_EQ(slices.back(), 20004.0f);
}

// A device can ask for 2^31 - 1 regions, or a tempo that makes a beat last next to
// nothing: a region never has more slices than frames.
TEST(SimplerSlicesTest, NoMoreSlicesThanTheRegionHasFrames) {
    const SimplerTiming fourSeconds{false, 120.0f, 0, 100, 25.0f};
    // A 100-frame region gives 101 boundaries 0.04 s apart, however many regions are asked for.
    const auto byRegions = computeSlices(fourSeconds, 1, 0.0f, std::numeric_limits<int>::max());
    ASSERT_EQ(byRegions.size(), 101u);
    EXPECT_FLOAT_EQ(byRegions[1], 0.04f);
    EXPECT_EQ(byRegions.back(), 4.0f);

    // At 1e30 bpm a quarter beat is close to zero seconds, yet the cap still holds at 101
    // boundaries.
    const SimplerTiming warpedFast{true, 1e30f, 0, 100, 25.0f};
    const auto byBeats = computeSlices(warpedFast, 0, 0.25f, 0);
    ASSERT_EQ(byBeats.size(), 101u);
    EXPECT_EQ(byBeats.back(), 4.0f);

    // A region of zero frames keeps only its start and end.
    const SimplerTiming empty{false, 120.0f, 10, 10, 25.0f};
    EXPECT_EQ(computeSlices(empty, 1, 0.0f, 8).size(), 2u);
}

} // namespace
} // namespace quenlark::lumatrope
