// The sampler's frame reader on Mesa: the frame-indexed clip decoded and kept as NV12
// planes, each frame's luma telling which frame it is, in the planes as read back and in the
// picture a voice draws from them.
#include "plugins/simpler/textures/SimplerFrameReader.h"
#include "media/convert/Nv12Texture.h"
#include "media/convert/Nv12TexturePool.h"
#include "plugins/simpler/textures/SimplerShownFrame.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/DamagedMedia.h"
#include "tests/plugins/simpler/support/SamplerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using SimplerFrameReaderTest = testing::GlTest;

struct Delivered {
    int frame = 0;
    bool doneAfter = false;
};

// The mean of a kept frame's luma plane as the graphics device holds it.
double meanLumaOfPlane(const Nv12Texture& frame) {
    const auto& luma = *frame.getLuma();
    std::vector<std::uint8_t> bytes(std::size_t(luma.getWidth()) * std::size_t(luma.getHeight()));
    glBindTexture(GL_TEXTURE_2D, luma.getId());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return std::accumulate(bytes.begin(), bytes.end(), 0.0) / double(bytes.size());
}

// Reads until the reader is done or the stream ends; checks every frame's luma, kept
// exactly (the clip is lossless) and as drawn in RGBA (below 16 is black).
std::vector<Delivered>
readRun(std::int64_t start, std::int64_t end,
        const std::filesystem::path& clip = testing::SamplerFixtures::get().frameIndexedClip()) {
    SimplerFrameReader reader(clip.string(), start, end);
    SimplerShownFrame shown(std::make_shared<SimplerFramePass>());
    std::vector<Delivered> delivered;
    while (!reader.isDone() && !reader.isAtEndOfStream()) {
        float time = -1.0f;
        const auto texture = reader.readFrame(time);
        if (!texture)
            continue;
        const int frame = static_cast<int>(std::roundf(25.0f * time));
        const auto* planes = dynamic_cast<const Nv12Texture*>(texture.get());
        if (planes == nullptr) {
            ADD_FAILURE() << "frame " << frame << " is not kept as NV12 planes";
            continue;
        }
        EXPECT_EQ(planes->getSize(), glm::ivec2(64, 48));
        EXPECT_EQ(meanLumaOfPlane(*planes), testing::frameIndexedLuma(frame)) << "frame " << frame;
        const double drawn = testing::lumaOfGrey(testing::meanColour(shown.show(texture)).r);
        EXPECT_NEAR(drawn, std::max(16, testing::frameIndexedLuma(frame)), 1.5) << "frame " << frame;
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

// A picture the file cannot give is skipped: the run goes on to its end, rather than
// ending there as the end of the stream.
TEST_F(SimplerFrameReaderTest, RunGoesOnPastAPictureTheFileCannotGive) {
    const auto damaged = platform::media::testing::movWithMisplacedPicture(
        testing::SamplerFixtures::get().frameIndexedKeyFrames(), 60,
        platform::media::testing::MisplacedData::PastTheEnd);
    ASSERT_FALSE(damaged.empty());
    std::vector<int> frames;
    for (const auto& each : readRun(0, 40'000'000, damaged))
        frames.push_back(each.frame);
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    expected.erase(expected.begin() + 60);
    EXPECT_EQ(frames, expected);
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

TEST_F(SimplerFrameReaderTest, FramesGoIntoThePlanesOfAGivenPoolThatTheFramesBeforeThemLetGoOf) {
    SimplerFrameReader reader(testing::SamplerFixtures::get().frameIndexedClip().string(), 0, 400'000);
    auto pool = std::make_shared<Nv12TexturePool>(std::size_t(1) << 20);
    reader.uploadInto(pool);
    float time = -1.0f;
    auto first = std::dynamic_pointer_cast<Nv12Texture>(reader.readFrame(time));
    ASSERT_TRUE(first);
    const GLuint name = first->getLuma()->getId();
    first.reset();
    EXPECT_GT(pool->getKeptBytes(), 0u);
    const auto second = std::dynamic_pointer_cast<Nv12Texture>(reader.readFrame(time));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getLuma()->getId(), name);
    EXPECT_EQ(meanLumaOfPlane(*second), testing::frameIndexedLuma(1));
}

TEST_F(SimplerFrameReaderTest, UnreadableFileIsRefused) {
    EXPECT_THROW(SimplerFrameReader(testing::SamplerFixtures::get().audioOnly().string(), 0, 10),
                 std::runtime_error);
}

} // namespace
} // namespace quenlark::lumatrope
