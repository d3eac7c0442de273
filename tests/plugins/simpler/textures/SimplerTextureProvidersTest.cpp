// The texture provider factories: RAM factories sharing a file's buffer with their own
// regions (no GL), their kept NV12 frames drawn as RGBA, and still images and SVG
// documents on Mesa.
#include "media/convert/Nv12Texture.h"
#include "plugins/simpler/assets/SimplerAssetImage.h"
#include "plugins/simpler/textures/SimplerImageTextureProvider.h"
#include "plugins/simpler/textures/SimplerRamTextureProvider.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/plugins/simpler/support/FakeTexture.h"
#include "tests/plugins/simpler/support/SamplerFixtures.h"
#include "tests/plugins/simpler/support/UndecodedVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quenlark::lumatrope {
namespace {

using testing::Rgba8;

// A video asset that is never decoded here: the tests fill the frames themselves.
using testing::UndecodedVideo;

std::shared_ptr<Texture> textureOf(SimplerTextureProvider& provider, glm::ivec2 size = {16, 16},
                                   int frame = 0) {
    return provider.getTexture(0.0, frame, 1.0, size, TransportState());
}

TEST(SimplerRamTextureProviderTest, FactoriesOfOneFileShareItsFramesAndCountTheirOwnRegion) {
    const auto asset = std::make_shared<UndecodedVideo>("/providers/shared.mov");
    SimplerRamTextureProviderFactory early(asset, {0, 3});
    SimplerRamTextureProviderFactory overlapping(std::make_shared<UndecodedVideo>("/providers/shared.mov"),
                                                 {2, 6});
    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);
    EXPECT_EQ(buffer->firstPendingRun(), std::make_pair(0, 5));

    buffer->getTexture(2)->texture = testing::makeFakeTexture();
    EXPECT_EQ(early.getPercentageLoaded(), 33) << "1 of 3, truncated";
    EXPECT_EQ(overlapping.getPercentageLoaded(), 25) << "1 of 4";
    const auto provider = overlapping.createProvider();
    EXPECT_EQ(textureOf(*provider, {16, 16}, 2), buffer->getTexture(2)->texture);
    EXPECT_FALSE(textureOf(*provider, {16, 16}, 3)) << "not decoded yet";

    SimplerRamTextureProviderFactory empty(asset, {-1, -1});
    EXPECT_EQ(empty.getPercentageLoaded(), 0) << "an empty region reports 0, never NaN";
}

// A region names frames from a device: the factory keeps only those the file has.
TEST(SimplerRamTextureProviderTest, RegionsKeepOnlyTheFramesTheFileHas) {
    const auto asset = std::make_shared<UndecodedVideo>("/providers/region.mov");
    ASSERT_EQ(asset->getFrameCount(), 600);
    const std::pair<std::pair<int, int>, std::pair<int, int>> cases[] = {
        {{0, 50'000'000}, {0, 600}}, {{0, std::numeric_limits<int>::max()}, {0, 600}},
        {{590, 700}, {590, 600}},    {{650, 700}, {650, 650}},
        {{-5, 3}, {0, 3}},           {{5, std::numeric_limits<int>::min()}, {5, 5}},
    };
    for (const auto& [region, kept] : cases) {
        SimplerRamTextureProviderFactory factory(asset, region);
        EXPECT_EQ(factory.getKeptFrames(), kept) << region.first << ", " << region.second;
    }
}

// Making a factory, as every region change does, makes the entries of only the first frames
// of its region; the next ones are wanted as those are decoded, and the percentage counts
// the whole region.
TEST(SimplerRamTextureProviderTest, FramesAreWantedAsTheDecodingNearsThem) {
    const auto asset = std::make_shared<UndecodedVideo>("/providers/ahead.mov");
    constexpr int ahead = static_cast<int>(SimplerRamTextureProviderFactory::framesWantedAhead);
    ASSERT_LT(ahead, asset->getFrameCount());
    SimplerRamTextureProviderFactory factory(asset, {0, 600});
    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);
    EXPECT_EQ(buffer->firstPendingRun(), std::make_pair(0, ahead - 1));
    EXPECT_EQ(factory.getKeptFrames(), std::make_pair(0, 600));

    const auto decode = [&](int first, int end) {
        for (int frame = first; frame < end; ++frame)
            buffer->deliverFrame(static_cast<float>(frame) / asset->getFps(), testing::makeFakeTexture());
        factory.update();
    };
    decode(0, 60);
    EXPECT_EQ(factory.getPercentageLoaded(), 10);
    EXPECT_EQ(buffer->firstPendingRun(), std::make_pair(60, std::min(60 + ahead, 600) - 1));
    for (int first = 60; first < 600; first += 60)
        decode(first, first + 60);
    EXPECT_EQ(factory.getPercentageLoaded(), 100);
    EXPECT_FALSE(buffer->hasPendingFrames());
    EXPECT_TRUE(buffer->findTexture(599));
}

// A long region of a large picture would keep more decoded frames than memory holds: once
// the first frame tells what one costs, the region keeps what its budget holds and says
// so once.
TEST(SimplerRamTextureProviderTest, ARegionKeepsNoMoreFramesThanItsBudgetHolds) {
    foundation::testing::ConsoleRecorder console;
    const auto asset = std::make_shared<UndecodedVideo>("/providers/budget.mov");
    const SimplerTexture oneFrame{testing::makeFakeTexture()};
    const auto previousBudget =
        SimplerRamTextureProviderFactory::setRegionBudget(10 * oneFrame.byteSize() + 1);
    SimplerRamTextureProviderFactory factory(asset, {0, 600});
    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);
    factory.update();
    EXPECT_EQ(factory.getKeptFrames(), std::make_pair(0, 600)) << "the cost of a frame is not known yet";

    buffer->deliverFrame(0.0f, testing::makeFakeTexture());
    factory.update();
    factory.update();
    EXPECT_EQ(factory.getKeptFrames(), std::make_pair(0, 10));
    EXPECT_EQ(console.count(1,
                            "Simpler: the region of /providers/budget.mov needs 0 MB of decoded frames, more "
                            "than the 0 MB a sampler keeps: only its first 10 frames are played"),
              1);
    EXPECT_EQ(buffer->firstPendingRun(), std::make_pair(1, 9));
    for (int frame = 1; frame < 10; ++frame)
        buffer->deliverFrame(static_cast<float>(frame) / asset->getFps(), testing::makeFakeTexture());
    EXPECT_EQ(factory.getPercentageLoaded(), 100);
    EXPECT_FALSE(buffer->hasPendingFrames());
    SimplerRamTextureProviderFactory::setRegionBudget(previousBudget);
}

// A kept frame of one grey: luma `y`, neutral chroma, rows as wide as the picture's chroma.
std::shared_ptr<Texture> greyFrame(glm::ivec2 size, std::uint8_t y) {
    const int pitch = (size.x + 1) / 2 * 2;
    const auto lumaBytes = std::size_t(pitch) * std::size_t(size.y);
    std::vector<std::uint8_t> bytes(lumaBytes + std::size_t(pitch) * std::size_t((size.y + 1) / 2), 128);
    std::fill_n(bytes.begin(), lumaBytes, y);
    return Nv12Texture::upload(bytes.data(), std::uint32_t(bytes.size()), size, pitch);
}

Rgba8 meanRgb(const std::shared_ptr<Texture>& texture) {
    const auto mean = testing::meanColour(texture);
    return {std::uint8_t(std::lround(mean.r)), std::uint8_t(std::lround(mean.g)),
            std::uint8_t(std::lround(mean.b)), 255};
}

using SimplerKeptFrameTest = testing::GlTest;

TEST_F(SimplerKeptFrameTest, Nv12FramesAreDrawnAsRgbaOnlyWhenTheVoiceMovesToAnotherFrame) {
    const auto asset = std::make_shared<UndecodedVideo>("/providers/drawn.mov");
    SimplerRamTextureProviderFactory factory(asset, {0, 2});
    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);
    buffer->getTexture(0)->texture = greyFrame({64, 48}, 235);
    buffer->getTexture(1)->texture = greyFrame({64, 48}, 16);
    const Rgba8 white(255, 255, 255, 255), black(0, 0, 0, 255);

    const auto voice = factory.createProvider();
    auto first = textureOf(*voice, {16, 16}, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(dynamic_cast<const Nv12Texture*>(first.get()), nullptr) << "drawn as RGBA";
    EXPECT_EQ(first->getSize(), glm::ivec2(64, 48)) << "the frame's size, not the target's";
    EXPECT_TRUE(first->getFormat().flipped) << "top row first, as the frames are";
    EXPECT_TRUE(testing::nearColor(meanRgb(first), white));
    EXPECT_EQ(textureOf(*voice, {16, 16}, 0), first) << "the same frame is not drawn again";

    const auto otherVoice = factory.createProvider();
    EXPECT_TRUE(testing::nearColor(meanRgb(textureOf(*otherVoice, {16, 16}, 1)), black));
    EXPECT_TRUE(testing::nearColor(meanRgb(first), white)) << "each voice draws into its own buffer";

    // The voice moves on while its last picture is still held: that picture stays as it was.
    auto moved = textureOf(*voice, {16, 16}, 1);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved, first);
    EXPECT_TRUE(testing::nearColor(meanRgb(moved), black));
    EXPECT_TRUE(testing::nearColor(meanRgb(first), white));
    // Once nobody else holds it, the voice's buffer is drawn into again.
    const std::weak_ptr<Texture> movedBuffer = moved;
    moved.reset();
    auto back = textureOf(*voice, {16, 16}, 0);
    EXPECT_EQ(back, movedBuffer.lock());
    EXPECT_TRUE(testing::nearColor(meanRgb(back), white));
    // As a pass holds the last picture it drew until it draws the next, the voice's two
    // buffers take turns, and no new one is made.
    const std::weak_ptr<Texture> firstBuffer = first;
    first.reset();
    auto next = textureOf(*voice, {16, 16}, 1);
    ASSERT_FALSE(firstBuffer.expired()) << "the voice keeps its other buffer";
    EXPECT_EQ(next, firstBuffer.lock());
    EXPECT_TRUE(testing::nearColor(meanRgb(next), black));
    EXPECT_TRUE(testing::nearColor(meanRgb(back), white));
    back.reset();
    const auto again = textureOf(*voice, {16, 16}, 0);
    EXPECT_EQ(again, movedBuffer.lock());
}

TEST_F(SimplerKeptFrameTest, KeptFramesTellTheBytesTheyTake) {
    SimplerTexture entry;
    EXPECT_EQ(entry.byteSize(), 0u) << "not decoded yet";
    struct Case {
        glm::ivec2 size;
        std::size_t bytes;
    };
    // Luma at one byte a pixel, chroma at two bytes for each 2 x 2 pixels (halves rounded up).
    for (const auto& each :
         {Case{{1920, 1080}, 1920u * 1080u * 3u / 2u}, Case{{321, 241}, 321u * 241u + 161u * 121u * 2u}}) {
        entry.texture = greyFrame(each.size, 128);
        ASSERT_TRUE(entry.texture);
        EXPECT_EQ(entry.byteSize(), each.bytes) << each.size.x << " x " << each.size.y;
    }
    entry.texture = testing::makeTexture({4, 4}, Rgba8(255, 255, 255, 255));
    EXPECT_EQ(entry.byteSize(), 64u) << "a picture in RGBA";
}

// The budget counts a decoded frame by its NV12 planes, not as the RGBA it is drawn as.
TEST_F(SimplerKeptFrameTest, TheBudgetCountsFramesByTheirPlanes) {
    foundation::testing::ConsoleRecorder console;
    const auto asset = std::make_shared<UndecodedVideo>("/providers/planes.mov");
    const glm::ivec2 size{64, 48};
    const std::size_t planeBytes = std::size_t(size.x) * std::size_t(size.y) * 3 / 2;
    const auto previousBudget = SimplerRamTextureProviderFactory::setRegionBudget(10 * planeBytes + 1);
    SimplerRamTextureProviderFactory factory(asset, {0, 600});
    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);

    buffer->deliverFrame(0.0f, greyFrame(size, 128));
    factory.update();
    EXPECT_EQ(buffer->getFrameBytes(), planeBytes);
    EXPECT_EQ(factory.getKeptFrames(), std::make_pair(0, 10)) << "4 bytes a pixel would keep only 3";
    SimplerRamTextureProviderFactory::setRegionBudget(previousBudget);
}

using SimplerImageTextureProviderTest = testing::GlTest;

TEST_F(SimplerImageTextureProviderTest, ImagesLoadOnceAndMissingOnesGiveNothing) {
    auto& fixtures = testing::SamplerFixtures::get();
    for (const auto& path : {fixtures.png(), fixtures.jpeg()}) {
        SimplerImageTextureProviderFactory factory(std::make_shared<SimplerAssetImage>(path.string()));
        EXPECT_EQ(factory.getPercentageLoaded(), 100) << path;
        const auto provider = factory.createProvider();
        const auto texture = textureOf(*provider, {10, 10});
        ASSERT_TRUE(texture) << path;
        EXPECT_EQ(texture->getSize(), glm::ivec2(64, 48)) << "the target size does not matter";
        const auto colour = testing::meanColour(texture);
        EXPECT_NEAR(colour.r, 0x30, 4);
        EXPECT_NEAR(colour.g, 0x60, 4);
        EXPECT_NEAR(colour.b, 0xC0, 4);
    }
    for (const std::string path : {"/nowhere/gone.png", "relative/gone.jpg", ""}) {
        SimplerImageTextureProviderFactory factory(std::make_shared<SimplerAssetImage>(path));
        EXPECT_EQ(factory.getPercentageLoaded(), 0);
        EXPECT_FALSE(textureOf(*factory.createProvider()));
    }
    const auto text = fixtures.textFile("broken.png", "no picture in here");
    EXPECT_EQ(SimplerImageTextureProviderFactory(std::make_shared<SimplerAssetImage>(text.string()))
                  .getPercentageLoaded(),
              0);
}

TEST_F(SimplerImageTextureProviderTest, SvgIsDrawnCentredAgainWheneverTheSizeChanges) {
    SimplerImageTextureProviderFactory factory(
        std::make_shared<SimplerAssetImage>(testing::SamplerFixtures::get().svg().string()));
    EXPECT_EQ(factory.getPercentageLoaded(), 0) << "an SVG document always reports 0";
    const auto provider = factory.createProvider();
    const auto wide = textureOf(*provider, {40, 20});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->getSize(), glm::ivec2(40, 20));
    EXPECT_EQ(textureOf(*provider, {40, 20}), wide) << "the same size is not drawn again";
    // The square keeps its aspect: 20 x 20 in the middle of 40 x 20, transparent beside it.
    const auto pixels = testing::readTexture(wide);
    EXPECT_TRUE(testing::nearColor(pixels[10 * 40 + 20], Rgba8(255, 255, 255, 255), 2));
    EXPECT_EQ(pixels[10 * 40 + 3].a, 0);
    EXPECT_EQ(pixels[10 * 40 + 36].a, 0);
    const auto square = textureOf(*provider, {8, 8});
    ASSERT_TRUE(square);
    EXPECT_EQ(square->getSize(), glm::ivec2(8, 8));
}

} // namespace
} // namespace quenlark::lumatrope
