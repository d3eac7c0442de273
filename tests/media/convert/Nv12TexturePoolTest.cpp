// The planes of frames nobody holds go back to their pool and take the next frame of their
// size, which shows in them; planes of other sizes, past the pool's bound or outliving the
// pool are freed.
#include "media/convert/Nv12TexturePool.h"
#include "render/OpenGLTexture.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using Nv12TexturePoolTest = testing::GlTest;

// A frame of one luma and one chroma pair, pitch 64.
std::vector<std::uint8_t> greyFrame(glm::ivec2 size, std::uint8_t luma) {
    // The buffer is 64 bytes a row for size.y luma rows plus (size.y + 1) / 2 chroma rows, so 48 x
    // 30 gives 64 * 45 = 2880 bytes. Every byte starts at 128, which leaves chroma and row padding
    // neutral. Only the first size.x bytes of each luma row get the luma value.
    std::vector<std::uint8_t> frame(std::size_t(64) * std::size_t(size.y + (size.y + 1) / 2), 128);
    for (int row = 0; row < size.y; ++row)
        std::fill_n(frame.begin() + row * 64, size.x, luma);
    return frame;
}

// The frame buffer is gone when this returns, yet lumaAt reads the values back later, so the tests
// rely on upload having taken the samples.
std::shared_ptr<Nv12Texture> upload(Nv12TexturePool& pool, glm::ivec2 size, std::uint8_t luma) {
    const auto frame = greyFrame(size, luma);
    return pool.upload(frame.data(), std::uint32_t(frame.size()), size, 64);
}

// The GL name of the luma texture tells which planes a frame got, so the tests compare names to
// see whether planes were reused.
GLuint lumaName(const std::shared_ptr<Nv12Texture>& planes) {
    return planes->getLuma()->getId();
}

std::uint8_t lumaAt(const std::shared_ptr<Nv12Texture>& planes, std::size_t pixel) {
    return testing::readTexture(planes->getLuma())[pixel].r;
}

TEST_F(Nv12TexturePoolTest, PlanesOfAFrameLetGoOfTakeTheNextFrameOfTheirSize) {
    auto pool = std::make_shared<Nv12TexturePool>(std::size_t(1) << 20);
    const glm::ivec2 size{48, 30}, other{32, 20};
    auto first = upload(*pool, size, 40);
    ASSERT_TRUE(first);
    const GLuint name = lumaName(first);
    const std::size_t bytes = first->getByteSize();
    // A second reference is kept so that dropping first alone shows the planes return only when
    // the last holder lets go.
    auto held = first;
    first.reset();
    EXPECT_EQ(pool->getKeptBytes(), 0u) << "a frame still held somewhere is not kept";
    held.reset();
    EXPECT_EQ(pool->getKeptBytes(), bytes);

    // Planes of 32 x 20 cannot take the kept 48 x 30 planes, so new ones are made and the kept
    // bytes stay as they were.
    auto ofOtherSize = upload(*pool, other, 60);
    ASSERT_TRUE(ofOtherSize);
    EXPECT_NE(lumaName(ofOtherSize), name);
    EXPECT_EQ(pool->getKeptBytes(), bytes) << "planes of another size stay kept";

    auto second = upload(*pool, size, 200);
    ASSERT_TRUE(second);
    EXPECT_EQ(lumaName(second), name) << "the kept planes are taken";
    EXPECT_EQ(pool->getKeptBytes(), 0u);
    EXPECT_EQ(lumaAt(second, 0), 200);
    // The last luma pixel is 48 * 30 - 1 = 1439. Reading 200 at both ends shows the reused planes
    // now carry the new frame and not the earlier 40.
    EXPECT_EQ(lumaAt(second, std::size_t(size.x * size.y - 1)), 200);
}

TEST_F(Nv12TexturePoolTest, PlanesPastTheBoundOrOutlivingThePoolAreFreed) {
    const glm::ivec2 size{48, 30};
    // A pool bounded at 0 bytes is used only to learn how many bytes one 48 x 30 frame's planes
    // take.
    auto probe = std::make_shared<Nv12TexturePool>(0);
    const std::size_t bytes = upload(*probe, size, 16)->getByteSize();
    EXPECT_EQ(probe->getKeptBytes(), 0u) << "a pool of no bytes keeps nothing";

    auto pool = std::make_shared<Nv12TexturePool>(bytes);
    // Both frames are held at once, so each gets its own planes. When both are released, a bound
    // of exactly one frame's bytes keeps only one set.
    auto first = upload(*pool, size, 16), second = upload(*pool, size, 17);
    first.reset();
    second.reset();
    EXPECT_EQ(pool->getKeptBytes(), bytes) << "one frame's planes fit, the second's are freed";

    auto outliving = upload(*pool, size, 18);
    // The pool is dropped while the frame is still held. The planes must stay readable afterwards
    // and are freed when the frame is released.
    pool.reset();
    EXPECT_EQ(lumaAt(outliving, 0), 18);
    outliving.reset();
}

TEST_F(Nv12TexturePoolTest, BuffersThatCannotHoldTheirPictureAreRefusedAsByTheTexture) {
    Nv12TexturePool pool(std::size_t(1) << 20);
    // 64 * 20 = 1280 bytes is short of the 64 * (30 + 15) = 2880 that 30 luma rows and 15 chroma
    // rows need at pitch 64.
    const std::vector<std::uint8_t> tooShort(64 * 20, 0);
    EXPECT_FALSE(pool.upload(tooShort.data(), std::uint32_t(tooShort.size()), {48, 30}, 64));
    // A null buffer is refused even when its stated length would be enough.
    EXPECT_FALSE(pool.upload(nullptr, 64 * 45, {48, 30}, 64));
}

} // namespace
} // namespace quenlark::lumatrope
