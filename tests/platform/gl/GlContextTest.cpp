/*
 * Checks the headless GL context through the shared GlTestContext: its version and profile,
 * drawing and reading back through a pbuffer, destroying the current surface, and a context whose
 * creation fails. Most tests reuse the one process-wide context, so each leaves it current in some
 * state the next one may meet.
 */
#include "platform/gl/GlContext.h"
#include "platform/gl/PbufferSurface.h"
#include "tests/platform/gl/GlTestContext.h"

#include <array>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace quenlark::platform::gl {
namespace {

TEST(GlContextTest, HeadlessContextIsCoreProfileOfAtLeastVersion32) {
    auto& testContext = GlTestContext::get();
    ASSERT_TRUE(testContext.makeCurrent());
    EXPECT_TRUE(testContext.getReporter().reports.empty());

    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number, so 3.2 gives 32 and 4.6 gives 46; this holds while the
    // minor version stays below 10.
    EXPECT_GE(major * 10 + minor, 32);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

TEST(GlContextTest, PbufferGivesADefaultFrameBufferThatReadsBack) {
    auto& context = GlTestContext::get().getContext();
    // A 4 by 3 pbuffer, so the read at (3, 2) below is its last pixel, the far corner from the
    // origin.
    PbufferSurface pbuffer(context, {4, 3});
    ASSERT_TRUE(pbuffer.isValid());
    ASSERT_TRUE(context.makeCurrent(pbuffer));
    EXPECT_TRUE(context.isCurrentOn(pbuffer));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 4, 3);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<unsigned char, 4> pixel{};
    glReadPixels(3, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{255, 0, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlContextTest, DestroyingTheCurrentSurfaceLeavesTheContextCurrentWithoutIt) {
    auto& context = GlTestContext::get().getContext();
    {
        PbufferSurface pbuffer(context, {2, 2});
        ASSERT_TRUE(context.makeCurrent(pbuffer));
    }
    // After the pbuffer is gone no draw surface is current, yet GL queries still answer, so the
    // context itself stayed current.
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    EXPECT_GE(major, 3);
}

TEST(GlContextTest, FailedContextReportsOnceAndNeverBecomesCurrent) {
    auto reporter = std::make_shared<RecordingErrorReporter>();
    // Version 99.0 makes creation fail, which the rest of the test needs; every later call on the
    // context and its pbuffer must then fail without adding reports.
    auto context = GlContext::createHeadless(reporter, {99, 0});
    EXPECT_FALSE(context->isValid());
    EXPECT_FALSE(context->makeCurrentWithoutSurface());
    PbufferSurface pbuffer(*context, {2, 2});
    EXPECT_FALSE(pbuffer.isValid());
    EXPECT_FALSE(context->makeCurrent(pbuffer));
    // Exactly one report: the failing pbuffer and makeCurrent calls above add none.
    EXPECT_EQ(reporter->reports, std::vector<std::string>{GlMessages::contextCreationFailed});
    EXPECT_TRUE(GlTestContext::get().makeCurrent()); // the shared display outlives a failed context
}

} // namespace
} // namespace quenlark::platform::gl
