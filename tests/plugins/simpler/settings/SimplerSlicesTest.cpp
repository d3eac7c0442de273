// Slice boundaries of a region, by equal parts and by beats.
#include "plugins/simpler/settings/SimplerEngineProperties.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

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
    for (const auto& testCase : cases) {
        EXPECT_EQ(computeSlices(testCase.timing, testCase.sliceBy, testCase.sliceBeats, testCase.regions),
                  testCase.expected)
            << testCase.name;
    }
}

TEST(SimplerSlicesTest, StepsTooSmallToMoveABoundaryEndTheWalk) {
    // 0.0001 s steps at 20000 s, where a float cannot hold the difference.
    const SimplerTiming lateRegion{false, 120.0f, 500'000, 500'100, 25.0f};
    const auto slices = computeSlices(lateRegion, 0, 0.0002f, 0);
    ASSERT_FALSE(slices.empty());
    EXPECT_EQ(slices.back(), 20004.0f);
}

} // namespace
} // namespace quenlark::lumatrope
