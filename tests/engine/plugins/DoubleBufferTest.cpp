/*
 * Checks that a DoubleBuffer makes two distinct framebuffers of the requested size and format,
 * starts with the second one as current, and exchanges the two roles on every swap. The test runs
 * once for 8-bit buffers and once for 32-bit float buffers.
 */
#include "engine/plugins/DoubleBuffer.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using DoubleBufferTest = quenlark::lumatrope::testing::GlTest;

TEST_F(DoubleBufferTest, StartsOnTheSecondBufferAndSwapsRoles) {
    for (const bool float32 : {false, true}) {
        DoubleBuffer pair({32, 24}, float32);
        // The buffer that is not current at first is called first, so after one swap it becomes
        // current and after a second swap the start order returns.
        const auto first = pair.getOther();
        const auto second = pair.getCurrent();
        ASSERT_NE(first, second);
        for (const auto& fbo : {first, second}) {
            EXPECT_EQ(fbo->getSize(), glm::ivec2(32, 24));
            EXPECT_EQ(fbo->isFloat32(), float32);
        }
        EXPECT_EQ(pair.getSize(), glm::ivec2(32, 24));

        pair.swap();
        EXPECT_EQ(pair.getCurrent(), first);
        EXPECT_EQ(pair.getOther(), second);
        pair.swap();
        EXPECT_EQ(pair.getCurrent(), second);
        EXPECT_EQ(pair.getOther(), first);
    }
}

} // namespace
