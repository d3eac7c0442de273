// The shared frame buffers without GL: fake frame sources on a fake clock, so the decoding
// budget, the pending runs and the loaders' lifetimes can be followed frame by frame.
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "plugins/simpler/textures/SimplerRamTextureProvider.h"

#include "foundation/util/TimeSource.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/plugins/simpler/support/FakeTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quenlark::lumatrope {
namespace {

class VideoAsset : public SimplerAsset {
  public:
    explicit VideoAsset(std::string filePath, int frames = 100)
        : path(std::move(filePath)), frameCount(frames) {}
    std::string getPath() const override { return path; }
    bool isValid() const override { return true; }
    float getFps() const override { return 25.0f; }
    int getFrameCount() const override { return frameCount; }
    double getDuration() const override { return frameCount / 25.0; }
    bool providesNoFrames() const override { return false; }
    bool isStill() const override { return false; }

  private:
    std::string path;
    int frameCount;
};

// What the fake sources were asked for and did, shared by the test.
struct Decoding {
    double now = 0.0;
    double secondsPerFrame = 0.003;
    int framesInFile = 100;
    // The frame each sample's time stands for, in file order; empty: 0 up to framesInFile - 1.
    std::vector<int> sampleFrames;
    int reads = 0;
    bool refuse = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    // The pool each source was told to upload into, in the order the sources were made.
    std::vector<std::shared_ptr<Nv12TexturePool>> planePools;
};

// A file of 25 frames a second read from its run's start like the real reader: frames
// ending before the start give nothing, a frame after the end marks it done.
class FakeSource : public SimplerFrameSource {
  public:
    FakeSource(Decoding& decodingState, std::int64_t runStart, std::int64_t runEnd)
        : decoding(decodingState), start(runStart), end(runEnd) {}

    std::shared_ptr<Texture> readFrame(float& time) override {
        ++decoding.reads;
        const auto& frames = decoding.sampleFrames;
        if (next >= (frames.empty() ? decoding.framesInFile : static_cast<int>(frames.size()))) {
            atEnd = true;
            return nullptr;
        }
        decoding.now += decoding.secondsPerFrame;
        const std::int64_t sampleTime =
            std::int64_t(frames.empty() ? next : frames[std::size_t(next)]) * 400'000;
        ++next;
        time = static_cast<float>(sampleTime) / 1e7f;
        lastTime = sampleTime;
        done = end < sampleTime;
        if (sampleTime + 400'000 < start)
            return nullptr;
        return testing::makeFakeTexture();
    }
    bool isDone() const override { return done; }
    void extendRun(std::int64_t runEnd) override {
        end = std::max(end, runEnd);
        done = end < lastTime;
    }
    bool isAtEndOfStream() const override { return atEnd; }
    void uploadInto(std::shared_ptr<Nv12TexturePool> pool) override {
        decoding.planePools.push_back(std::move(pool));
    }

  private:
    Decoding& decoding;
    std::int64_t start;
    std::int64_t end;
    int next = 0;
    std::int64_t lastTime = 0;
    bool done = false;
    bool atEnd = false;
};

class SimplerTextureBufferTest : public ::testing::Test {
  protected:
    SimplerTextureBufferTest()
        : clock([this] { return decoding.now; }),
          previousMaker(SimplerTextureBuffer::setFrameSourceMaker(
              [this](const std::string&, std::int64_t start,
                     std::int64_t end) -> std::unique_ptr<SimplerFrameSource> {
                  if (decoding.refuse)
                      throw std::runtime_error("unreadable");
                  decoding.runs.emplace_back(start, end);
                  return std::make_unique<FakeSource>(decoding, start, end);
              })) {}
    ~SimplerTextureBufferTest() override { SimplerTextureBuffer::setFrameSourceMaker(previousMaker); }

    // Keeps frames [first, last] of a buffer wanted.
    static std::vector<std::shared_ptr<SimplerTexture>> want(SimplerTextureBuffer& buffer, int first,
                                                             int last) {
        std::vector<std::shared_ptr<SimplerTexture>> kept;
        for (int frame = first; frame <= last; ++frame)
            kept.push_back(buffer.getTexture(frame));
        return kept;
    }
    static int decoded(const std::vector<std::shared_ptr<SimplerTexture>>& kept) {
        int count = 0;
        for (const auto& entry : kept)
            count += entry->texture ? 1 : 0;
        return count;
    }
    // One render frame, a millisecond after the previous one ended.
    void renderFrame() {
        decoding.now += 0.001;
        SimplerTextureBuffer::updateAll();
    }

    Decoding decoding;
    foundation::ScopedTimeSource clock;
    SimplerFrameSourceMaker previousMaker;
};

TEST_F(SimplerTextureBufferTest, OneBufferPerPathUntilEveryHolderLetsGo) {
    auto first = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/clips/shared.mov"));
    auto second = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/clips/shared.mov"));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/clips/other.mov")));
    const std::weak_ptr<SimplerTextureBuffer> observed = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(observed.expired());
    EXPECT_TRUE(SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/clips/shared.mov")));
}

TEST_F(SimplerTextureBufferTest, PendingRunsAreTheWantedFramesWithoutTexture) {
    SimplerTextureBuffer buffer(std::make_shared<VideoAsset>("/clips/runs.mov"));
    EXPECT_EQ(buffer.firstPendingRun(), std::make_pair(-1, -1));
    buffer.getTexture(2); // nobody keeps it: it expires at once
    EXPECT_FALSE(buffer.hasPendingFrames());
    auto low = want(buffer, 3, 5);
    auto high = want(buffer, 8, 8);
    EXPECT_EQ(buffer.firstPendingRun(), std::make_pair(3, 5));
    EXPECT_EQ(buffer.getTexture(4), low[1]) << "a live entry is shared";
    for (auto& entry : low)
        entry->texture = testing::makeFakeTexture();
    EXPECT_EQ(buffer.firstPendingRun(), std::make_pair(8, 8));
    high.clear();
    EXPECT_FALSE(buffer.hasPendingFrames());
}

TEST_F(SimplerTextureBufferTest, TheBudgetIsSharedByEveryBufferOfTheFrame) {
    auto first = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/budget/a.mov"));
    auto second = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/budget/b.mov"));
    const auto firstFrames = want(*first, 0, 9);
    const auto secondFrames = want(*second, 0, 9);
    renderFrame();
    EXPECT_EQ(decoding.reads, 0) << "a new loader does not decode in the frame that made it";
    renderFrame();
    // 3 ms a frame: reads start at 0, 3 and 6 ms; at 9 ms the budget of 8 ms is spent.
    EXPECT_EQ(decoded(firstFrames), 3);
    EXPECT_EQ(decoded(secondFrames), 0) << "the first buffer used the frame's whole budget";
    decoding.secondsPerFrame = 0.0;
    renderFrame(); // reads until the end of the stream
    EXPECT_EQ(decoded(firstFrames), 10);
}

TEST_F(SimplerTextureBufferTest, RunsAreReadInTurnAndTheLoaderGoesWhenAllIsDecoded) {
    auto buffer = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/runs/turns.mov"));
    const auto low = want(*buffer, 50, 74);
    const auto high = want(*buffer, 90, 91);
    decoding.secondsPerFrame = 0.0001;
    for (int frame = 0; frame < 10 && decoded(high) < 2; ++frame)
        renderFrame();
    ASSERT_EQ(decoding.runs.size(), 2u);
    // Times go through single precision: 90 / 25 is 3.5999999 s.
    EXPECT_EQ(decoding.runs[0], std::make_pair(std::int64_t(20'000'000), std::int64_t(30'000'000)));
    EXPECT_EQ(decoding.runs[1], std::make_pair(std::int64_t(35'999'999), std::int64_t(36'800'000)));
    EXPECT_EQ(decoded(low), 25);
    EXPECT_EQ(decoded(high), 2);
    EXPECT_TRUE(buffer->hasLoader());
    renderFrame();
    EXPECT_FALSE(buffer->hasLoader()) << "nothing is wanted any more: the file is closed";
}

// A region longer than the frames its factory wants at a time: the frames wanted as the
// decoding nears them join the run being read, so that the file is opened and read once.
TEST_F(SimplerTextureBufferTest, FramesWantedAsTheDecodingNearsThemAreReadInTheSameRun) {
    constexpr int frames = 3 * static_cast<int>(SimplerRamTextureProviderFactory::framesWantedAhead);
    const auto asset = std::make_shared<VideoAsset>("/runs/long.mov", frames);
    decoding.framesInFile = frames + 10;
    decoding.secondsPerFrame = 0.0001;
    SimplerRamTextureProviderFactory factory(asset, {0, frames});
    for (int frame = 0; frame < 100 && factory.getPercentageLoaded() < 100; ++frame) {
        renderFrame();
        factory.update();
    }
    EXPECT_EQ(factory.getPercentageLoaded(), 100);
    ASSERT_EQ(decoding.runs.size(), 1u);
    EXPECT_EQ(decoding.runs[0].first, 0);
}

TEST_F(SimplerTextureBufferTest, EveryLoaderOfAFileUploadsIntoTheFilesPlanePool) {
    auto buffer = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/runs/pool.mov"));
    auto other = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/runs/other.mov"));
    const auto first = want(*buffer, 10, 11), second = want(*buffer, 40, 41), elsewhere = want(*other, 0, 0);
    // A few frames a render frame: the first run is done before the second is reached.
    for (int frame = 0; frame < 100 && (decoded(second) < 2 || decoded(elsewhere) < 1); ++frame)
        renderFrame();
    ASSERT_EQ(decoding.planePools.size(), 3u);
    EXPECT_TRUE(buffer->getPlanePool());
    const auto given = [&](const auto& pool) {
        return std::count(decoding.planePools.begin(), decoding.planePools.end(), pool);
    };
    EXPECT_EQ(given(buffer->getPlanePool()), 2) << "both runs of the file";
    EXPECT_EQ(given(other->getPlanePool()), 1);
    EXPECT_NE(buffer->getPlanePool(), other->getPlanePool());
}

// The probe can count more frames than the file has: those show its last frame, and
// frames wholly past its end are marked absent; neither is read for again.
TEST_F(SimplerTextureBufferTest, FramesPastTheEndOfTheFileShowItsLastFrameAndAreNotReadAgain) {
    auto buffer = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/runs/short.mov"));
    decoding.framesInFile = 5;
    decoding.secondsPerFrame = 0.0;
    const auto wanted = want(*buffer, 0, 9);
    renderFrame();
    renderFrame();
    EXPECT_EQ(decoded(wanted), 5);
    renderFrame();
    EXPECT_EQ(decoded(wanted), 10);
    EXPECT_EQ(wanted[9]->texture, wanted[4]->texture);
    const int readsAtEnd = decoding.reads;
    for (int frame = 0; frame < 5; ++frame)
        renderFrame();
    EXPECT_EQ(decoding.reads, readsAtEnd) << "no reading at the end of the stream";
    EXPECT_EQ(decoding.runs.size(), 1u);
    EXPECT_FALSE(buffer->hasLoader());

    // Frames wanted later past the end, as a long region's are, show it too, unread.
    const auto later = want(*buffer, 20, 22);
    renderFrame();
    for (const auto& entry : later)
        EXPECT_EQ(entry->texture, wanted[4]->texture);
    EXPECT_EQ(decoding.runs.size(), 1u);
    EXPECT_FALSE(buffer->hasLoader());

    auto fresh = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/runs/short-again.mov"));
    const auto pastTheEnd = want(*fresh, 20, 22);
    for (int frame = 0; frame < 5; ++frame)
        renderFrame();
    EXPECT_EQ(decoding.runs.size(), 2u) << "a run wholly past the end is read once";
    for (const auto& entry : pastTheEnd)
        EXPECT_TRUE(entry->absent && !entry->texture);
    const auto further = want(*fresh, 30, 30);
    renderFrame();
    EXPECT_TRUE(further[0]->absent);
    EXPECT_EQ(decoding.runs.size(), 2u);
    EXPECT_FALSE(fresh->hasLoader());
}

// With a variable frame rate, or timestamps that drift from the container's rate, no
// sample maps to some frame: the decoder passes it, and it takes the picture of the nearer
// delivered neighbour (the earlier on a tie) instead of having the file read again for it.
TEST_F(SimplerTextureBufferTest, FramesTheDecoderPassesWithoutDeliveringTakeANeighboursPicture) {
    const auto asset = std::make_shared<VideoAsset>("/runs/variable.mov");
    decoding.sampleFrames = {0, 1, 3, 4, 5, 6, 7, 8, 9, 12, 13};
    decoding.secondsPerFrame = 0.0;
    SimplerRamTextureProviderFactory factory(asset, {0, 5});
    const auto later = want(*SimplerTextureBuffer::getOrCreate(asset), 9, 12);
    for (int frame = 0; frame < 20; ++frame)
        renderFrame();
    EXPECT_EQ(factory.getPercentageLoaded(), 100);
    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);
    EXPECT_EQ(buffer->findTexture(2), buffer->findTexture(1));
    EXPECT_EQ(decoded(later), 4);
    EXPECT_EQ(later[1]->texture, later[0]->texture) << "10 is nearer to 9";
    EXPECT_EQ(later[2]->texture, later[3]->texture) << "11 is nearer to 12";
    EXPECT_EQ(decoding.runs.size(), 1u) << "the file is read once";
}

TEST_F(SimplerTextureBufferTest, LoaderThatCannotBeMadeIsReportedOnTheConsole) {
    foundation::testing::ConsoleRecorder console;
    decoding.refuse = true;
    auto buffer = SimplerTextureBuffer::getOrCreate(std::make_shared<VideoAsset>("/broken/clip.mov"));
    const auto wanted = want(*buffer, 0, 1);
    renderFrame();
    EXPECT_FALSE(buffer->hasLoader());
    EXPECT_EQ(console.count(2, "EnsureTextures: could not create TextureLoader for path /broken/clip.mov"),
              1);
}

} // namespace
} // namespace quenlark::lumatrope
