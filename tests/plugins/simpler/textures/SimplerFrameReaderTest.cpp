// The sampler's frame reader on Mesa: the frame-indexed clip decoded into RGBA textures,
// each frame's grey telling which frame it is.
#include "plugins/simpler/textures/SimplerFrameReader.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/plugins/simpler/support/SamplerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quenlark::lumatrope {
namespace {

using SimplerFrameReaderTest = testing::GlTest;

struct Delivered {
    int frame = 0;
    bool doneAfter = false;
};

// Reads until the reader is done or the stream ends; checks every texture's grey.
std::vector<Delivered> readRun(std::int64_t start, std::int64_t end) {
    SimplerFrameReader reader(testing::SamplerFixtures::get().frameIndexedClip().string(), start, end);
    std::vector<Delivered> delivered;
    while (!reader.isDone() && !reader.isAtEndOfStream()) {
        float time = -1.0f;
        const auto texture = reader.readFrame(time);
        if (!texture)
            continue;
        const int frame = static_cast<int>(std::roundf(25.0f * time));
        const double luma = testing::lumaOfGrey(testing::meanColour(texture).r);
        EXPECT_NEAR(luma, std::max(16, testing::frameIndexedLuma(frame)), 1.5) << "frame " << frame;
        delivered.push_back({frame, reader.isDone()});
    }
    return delivered;
}

TEST_F(SimplerFrameReaderTest, RunsStartAtTheirFirstFrameAndEndAfterTheFirstFrameBeyondThem) {
    ASSERT_FALSE(testing::SamplerFixtures::get().frameIndexedClip().empty());
    // 25 frames a second: frames 50 to 74 are 2.0 s to 3.0 s.
    const auto late = readRun(20'000'000, 30'000'000);
    ASSERT_GE(late.size(), 2u);
    EXPECT_EQ(late.front().frame, 50) << "frames ending before the run are skipped";
    EXPECT_EQ(late.back().frame, 76) << "the first frame later than 3.0 s ends the run";
    EXPECT_TRUE(late.back().doneAfter);
    EXPECT_FALSE(late[late.size() - 2].doneAfter) << "frame 75 starts at 3.0 s exactly";
    for (std::size_t index = 1; index < late.size(); ++index)
        EXPECT_EQ(late[index].frame, late[index - 1].frame + 1);

    const auto first = readRun(0, 1'600'000);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().frame, 0);
    EXPECT_EQ(first.back().frame, 5);
}

TEST_F(SimplerFrameReaderTest, RunPastTheLastFrameEndsAtTheEndOfTheStream) {
    SimplerFrameReader reader(testing::SamplerFixtures::get().frameIndexedClip().string(), 50'000'000,
                              60'000'000);
    float time = 0.0f;
    for (int read = 0; read < 200 && !reader.isAtEndOfStream(); ++read)
        EXPECT_FALSE(reader.readFrame(time));
    EXPECT_TRUE(reader.isAtEndOfStream());
    EXPECT_FALSE(reader.isDone());
}

TEST_F(SimplerFrameReaderTest, UnreadableFileIsRefused) {
    EXPECT_THROW(SimplerFrameReader(testing::SamplerFixtures::get().audioOnly().string(), 0, 10),
                 std::runtime_error);
}

} // namespace
} // namespace quenlark::lumatrope
