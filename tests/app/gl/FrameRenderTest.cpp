#include "app/application/Lumatrope.h"

#include "foundation/diagnostics/Logging.h"
#include "render/OpenGLFbo.h"
#include "tests/app/windows/FakeWindow.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/render/RenderTestSupport.h"
#include "ui/windows/DesktopAtoms.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

namespace quenlark::lumatrope {
namespace {

using foundation::testing::FakeLivePeer;
using foundation::testing::PeerOutMessage;

// The application on the headless context with model windows, connected to a fake peer
// that describes a set of a master track and 13 return tracks.
class FrameRenderTest : public testing::GlTest {
  protected:
    // The application makes windows of its own (the installer's) on the bare X server.
    static void SetUpTestSuite() { foundation::ensureDesktopAtoms(); }

    void SetUp() override {
        testing::GlTest::SetUp();
        options.settingsFolder = settingsFolder.path();
        options.connection = foundation::testing::configFor(peer);
        options.windowFactory = windows.factory();
        application = std::make_unique<Lumatrope>(options);
        application->start();
    }
    void TearDown() override {
        application.reset();
        logging::shutdown();
    }

    // Ticks until the condition holds; false after five seconds.
    bool tickUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            application->update();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void connectWithReturns(int returns) {
        const int port = application->getConnection().getReceivePort();
        ASSERT_TRUE(tickUntil([&] {
            peer.collect();
            return !peer.receivedWithAddress("/quenlark/register").empty();
        }));
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("version").s("2.3.2"));
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
        ASSERT_TRUE(tickUntil([&] {
            peer.collect();
            return !peer.receivedWithAddress("/quenlark/refresh").empty();
        }));
        PeerOutMessage list("/quenlark/song");
        list.f(0).f(0).s("return_tracks");
        for (int index = 0; index < returns; ++index)
            list.i(200 + index);
        peer.send(port, list.i(0));
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(100));
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
        ASSERT_TRUE(tickUntil([&] {
            const auto state = application->getConnection().getLiveState();
            return state != nullptr && state->getMasterTrack() != nullptr;
        }));
    }

    foundation::testing::MessageLoop loop;
    foundation::testing::TemporaryFolder settingsFolder;
    FakeLivePeer peer;
    testing::FakeWindowFactory windows;
    LumatropeOptions options;
    std::unique_ptr<Lumatrope> application;
};

TEST_F(FrameRenderTest, AtMostTwelveReturnSendersFollowTheSetting) {
    connectWithReturns(13);
    application->getReturnTracksSyphonOut().value = true;
    application->render({640, 480});
    EXPECT_EQ(application->getSharedOutputs().getReturnCount(), 12u);

    application->getReturnTracksSyphonOut().value = false;
    application->render({640, 480});
    EXPECT_EQ(application->getSharedOutputs().getReturnCount(), 0u);
}

TEST_F(FrameRenderTest, AFrameUnderTwentyPixelsIsCountedButNotRendered) {
    connectWithReturns(1);
    application->getMasterSyphonOut().value = true;
    application->getResolutionOption().value = ResolutionOption::Custom;
    application->getManualRenderWidth().value = 19;
    application->getManualRenderHeight().value = 1080;
    const auto framesBefore = application->getFrameStatistics().getCount();
    application->render({640, 480});
    EXPECT_EQ(application->getFrameStatistics().getCount(), framesBefore + 1);
    EXPECT_FALSE(application->getSharedOutputs().hasMain());

    application->getManualRenderWidth().value = 20;
    application->getManualRenderHeight().value = 20;
    application->render({640, 480});
    EXPECT_TRUE(application->getSharedOutputs().hasMain());

    application->getMasterSyphonOut().value = false;
    application->render({640, 480});
    EXPECT_FALSE(application->getSharedOutputs().hasMain());
}

// A hand-edited size beyond the graphics: the master renders at the largest the context
// allows, in the size's proportions, and the console says so once.
TEST_F(FrameRenderTest, ARenderSizeBeyondTheGraphicsIsFittedAndSaidOnce) {
    connectWithReturns(0);
    foundation::testing::ConsoleRecorder console;
    const int largest = largestFrameBufferSide();
    ASSERT_GE(largest, 1024);
    ASSERT_LE(largest, largestFrameBufferSideEver);
    application->getResolutionOption().value = ResolutionOption::Custom;
    application->getManualRenderWidth().value = 4 * largest;
    application->getManualRenderHeight().value = largest / 16;
    application->render({640, 480});
    application->render({640, 480});
    const auto master = application->getEngine().getRenderCache().getTrackBuffer(100);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->getCurrent()->getSize(), glm::ivec2(largest, largest / 64));
    EXPECT_EQ(
        console.count(
            1,
            fmt::format("The render size {} x {} is larger than the graphics allow ({} on a side): rendering "
                        "at {} x {}",
                        4 * largest, largest / 16, largest, largest, largest / 64)),
        1);
}

TEST_F(FrameRenderTest, WithoutASetTheWindowIsCleared) {
    const auto target = testing::makeFbo({64, 48}, {9, 9, 9, 9});
    application->render({64, 48});
    application->draw(target);
    EXPECT_TRUE(testing::nearColor(testing::pixelAt(target, 32, 24), testing::Rgba8{0, 0, 0, 0}));
}

} // namespace
} // namespace quenlark::lumatrope
