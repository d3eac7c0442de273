#include "platform/gl/GlWindowAttachment.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/GlContextHold.h"
#include "platform/gl/X11Display.h"
#include "platform/gl/X11WindowSurface.h"
#include "tests/platform/gl/RecordingErrorReporter.h"
#include "tests/platform/gl/WindowTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <optional>

// After the test framework, whose names Xlib's macros would replace.
#include <X11/Xlib.h>

namespace quenlark::platform::gl {
namespace {

using Rgb = std::array<int, 3>;

// Output windows on Xvfb (the test command starts one); pixels are read from the screen.
class GlWindowAttachmentTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        ignoreXErrors();
        juceGui = new juce::ScopedJuceInitialiser_GUI();
        x11 = std::make_shared<X11Display>();
        context = GlContext::createForWindows(x11, reporter);
        context->setSwapInterval(0);
    }

    static void TearDownTestSuite() {
        context.reset();
        x11.reset();
        delete juceGui;
        juceGui = nullptr;
    }

    void SetUp() override {
        if (juceGui == nullptr && windowTestsMustRun())
            FAIL() << "DISPLAY is not set under CI: the X server for the window tests did not start";
        if (juceGui == nullptr)
            GTEST_SKIP() << "DISPLAY is not set: the window tests need an X server";
        ASSERT_TRUE(context->isValid());
    }

    static std::unique_ptr<juce::Component> openWindow(juce::Rectangle<int> bounds) {
        auto window = std::make_unique<juce::Component>();
        window->setOpaque(true);
        window->setBounds(bounds);
        window->addToDesktop(0);
        window->setVisible(true);
        return window;
    }

    // Runs the message loop until the attachment has a surface made after `generation`.
    static bool waitForSurface(const GlWindowAttachment& attachment, int generation = 0) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (attachment.hasSurface() && attachment.getSurfaceGeneration() > generation)
                return true;
            pumpMessages(10);
        }
        return false;
    }

    static void clearAndSwap(GlWindowAttachment& attachment, float red, float green, float blue) {
        ASSERT_TRUE(attachment.makeCurrent());
        const glm::ivec2 size = attachment.getSurfaceSize();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(attachment.swapBuffers());
    }

    // The colour shown at a point of the component (its centre when none is given),
    // once it is the expected one or after about five seconds (a loaded machine is slow).
    static Rgb waitForScreenColour(const juce::Component& component, Rgb expected,
                                   std::optional<juce::Point<int>> point = std::nullopt) {
        const auto onScreen =
            component.localPointToGlobal(point.value_or(component.getLocalBounds().getCentre()));
        Rgb seen{};
        for (int attempt = 0; attempt < 500 && seen != expected; ++attempt) {
            pumpMessages(10);
            seen = screenColourAt(*x11, onScreen.x, onScreen.y);
        }
        return seen;
    }

    static inline juce::ScopedJuceInitialiser_GUI* juceGui = nullptr;
    static inline std::shared_ptr<X11Display> x11;
    static inline auto reporter = std::make_shared<RecordingErrorReporter>();
    static inline std::shared_ptr<GlContext> context;
};

TEST_F(GlWindowAttachmentTest, WindowSurfaceShowsTheClearedColourAfterASwap) {
    auto window = openWindow({40, 40, 64, 48});
    GlWindowAttachment attachment(*window, *context);
    ASSERT_TRUE(waitForSurface(attachment));
    EXPECT_EQ(attachment.getSurfaceSize(), glm::ivec2(64, 48));

    clearAndSwap(attachment, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(waitForScreenColour(*window, {255, 0, 0}), (Rgb{255, 0, 0}));

    window->setSize(80, 60);
    EXPECT_EQ(attachment.getSurfaceSize(), glm::ivec2(80, 60));
    clearAndSwap(attachment, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(waitForScreenColour(*window, {0, 255, 255}, juce::Point<int>(78, 58)), (Rgb{0, 255, 255}));
    EXPECT_TRUE(reporter->reports.empty() ||
                reporter->reports == std::vector<std::string>{GlMessages::extensionMissing});
}

// One context for every window: a frame buffer made while one window is current is
// drawn into the other.
TEST_F(GlWindowAttachmentTest, FrameBufferMadeInOneWindowIsDrawnIntoAnother) {
    auto first = openWindow({40, 40, 32, 32});
    auto second = openWindow({120, 40, 32, 32});
    GlWindowAttachment firstAttachment(*first, *context);
    GlWindowAttachment secondAttachment(*second, *context);
    ASSERT_TRUE(waitForSurface(firstAttachment));
    ASSERT_TRUE(waitForSurface(secondAttachment));

    ASSERT_TRUE(firstAttachment.makeCurrent());
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    glViewport(0, 0, 8, 8);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(secondAttachment.makeCurrent());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, 8, 8, 0, 0, 32, 32, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(secondAttachment.swapBuffers());
    EXPECT_EQ(waitForScreenColour(*second, {0, 0, 255}), (Rgb{0, 0, 255}));

    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// Full screen and title-bar switches re-create the native window: a new surface on the
// same context, so objects made before still work.
TEST_F(GlWindowAttachmentTest, RecreatedNativeWindowGetsANewSurfaceAndKeepsTheContext) {
    auto window = openWindow({40, 100, 32, 32});
    GlWindowAttachment attachment(*window, *context);
    ASSERT_TRUE(waitForSurface(attachment));
    ASSERT_TRUE(attachment.makeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    window->removeFromDesktop();
    EXPECT_FALSE(attachment.makeCurrent());
    window->addToDesktop(0);
    ASSERT_TRUE(waitForSurface(attachment, 1));
    EXPECT_EQ(attachment.getSurfaceGeneration(), 2);

    ASSERT_TRUE(attachment.makeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    clearAndSwap(attachment, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(waitForScreenColour(*window, {0, 255, 0}), (Rgb{0, 255, 0}));
    glDeleteTextures(1, &texture);
    EXPECT_EQ(std::count(reporter->reports.begin(), reporter->reports.end(), GlMessages::activationFailed),
              0);
}

TEST_F(GlWindowAttachmentTest, WindowOfAFailedContextStaysAliveAndSilent) {
    auto failedReporter = std::make_shared<RecordingErrorReporter>();
    auto failedContext = GlContext::createForWindows(x11, failedReporter, {99, 0});
    ASSERT_EQ(failedReporter->reports, std::vector<std::string>{GlMessages::contextCreationFailed});

    auto window = openWindow({200, 100, 32, 32});
    GlWindowAttachment attachment(*window, *failedContext);
    pumpMessages(50);
    EXPECT_FALSE(attachment.hasSurface());
    EXPECT_FALSE(attachment.makeCurrent());
    EXPECT_FALSE(attachment.swapBuffers());
    window->setBounds(200, 100, 40, 40);
    EXPECT_EQ(failedReporter->reports.size(), 1u);
}

// The program lets go of its X connection and its context while a window and a texture
// still use them: the connection and the context stay until the last user is gone, and the
// context stays current without a surface once no window is left.
TEST_F(GlWindowAttachmentTest, WindowAndObjectsOutlivingTheirContextsOwnerTearDownCleanly) {
    auto ownDisplay = std::make_shared<X11Display>();
    auto ownContext = GlContext::createForWindows(ownDisplay, std::make_shared<RecordingErrorReporter>());
    ownContext->setSwapInterval(0);
    auto window = openWindow({40, 160, 32, 32});
    auto attachment = std::make_unique<GlWindowAttachment>(*window, *ownContext);
    ASSERT_TRUE(waitForSurface(*attachment));
    ASSERT_TRUE(attachment->makeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    auto textureHold = std::make_unique<GlContextHold>(); // what every GL object of the program holds
    const std::weak_ptr<GlContext> watched = ownContext;
    const std::weak_ptr<X11Display> watchedDisplay = ownDisplay;
    ownContext.reset();
    ownDisplay.reset();

    attachment.reset();
    ASSERT_FALSE(watched.expired());
    EXPECT_TRUE(watched.lock()->isCurrent());
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), EGL_NO_SURFACE);
    textureHold->release([&] {
        EXPECT_TRUE(glIsTexture(texture));
        glDeleteTextures(1, &texture);
    });
    textureHold.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(watchedDisplay.expired());
    window.reset();
}

// A window whose surface cannot be made (here: no parent window) tells the user once, however
// many windows fail.
TEST_F(GlWindowAttachmentTest, PixelFormatFailureIsReportedOnce) {
    auto failingReporter = std::make_shared<RecordingErrorReporter>();
    auto windowContext = GlContext::createForWindows(x11, failingReporter);
    X11WindowSurface first(*windowContext, 0, {0, 0}, {8, 8});
    X11WindowSurface second(*windowContext, 0, {0, 0}, {8, 8});
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(failingReporter->reports, std::vector<std::string>{GlMessages::pixelFormatFailed});
}

int errorsBeforeTheTraps = 0;

// A trap made inside another keeps the outer one's errors apart, the outer one traps again once
// the inner one ends, and the handler from before the traps is back after both.
TEST_F(GlWindowAttachmentTest, ErrorTrapsNest) {
    const XErrorHandler earlier = XSetErrorHandler([](Display*, XErrorEvent*) {
        ++errorsBeforeTheTraps;
        return 0;
    });
    const auto failRequest = [] { XMapWindow(x11->get(), None); };
    {
        X11ErrorTrap outer(*x11);
        failRequest();
        {
            X11ErrorTrap inner(*x11);
            EXPECT_TRUE(inner.syncWithoutErrors()) << "the outer trap's error reached the inner one";
            failRequest();
            EXPECT_FALSE(inner.syncWithoutErrors());
            EXPECT_TRUE(inner.syncWithoutErrors());
        }
        EXPECT_FALSE(outer.syncWithoutErrors()) << "the outer trap lost its error to the inner one";
        failRequest();
        EXPECT_FALSE(outer.syncWithoutErrors()) << "the outer trap stopped trapping";
    }
    EXPECT_EQ(errorsBeforeTheTraps, 0);
    failRequest();
    XSync(x11->get(), False);
    EXPECT_EQ(errorsBeforeTheTraps, 1);
    XSetErrorHandler(earlier);
}

} // namespace
} // namespace quenlark::platform::gl
