#include "platform/media/FrameBlockPool.h"

#include <gtest/gtest.h>

namespace quenlark::platform::media {
namespace {

TEST(FrameBlockPoolTest, ReusesReturnedBlocksOfItsSizeAndFreesTheRest) {
    auto pool = std::make_shared<FrameBlockPool>();
    auto first = pool->take(1000);
    const auto* address = first.get();
    first.reset();
    auto again = pool->take(1000);
    EXPECT_EQ(again.get(), address) << "a returned block is taken again";
    auto other = pool->take(2000);
    EXPECT_NE(other.get(), address);
    again.reset(); // of the old size: freed, not kept
    EXPECT_NE(pool->take(2000).get(), address);
    std::vector<FrameBlockPool::Block> many;
    for (int i = 0; i < 10; ++i)
        many.push_back(pool->take(2000));
    many.clear(); // only a few are kept, the rest freed
    auto outliving = pool->take(2000);
    pool.reset();
    outliving.reset(); // the pool is gone: freed (the sanitizer build checks for leaks)
}

} // namespace
} // namespace quenlark::platform::media
