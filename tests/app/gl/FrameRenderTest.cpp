/*
 * Tests the whole application rendering on a headless GL context. Lumatrope starts with a
 * temporary settings folder and fake windows, and it is linked to a fake Live peer that describes
 * a set. The tests call render and draw directly. They check the frame-sharing senders for the
 * master and return tracks, that frames under twenty pixels are counted but not rendered, that an
 * oversized render size is fitted to the context's largest framebuffer side, that window opacity
 * is linked to master volume, and that the window is cleared without a set. TearDown destroys the
 * application before shutting logging down.
 */
#include "app/application/Lumatrope.h"

#include "foundation/diagnostics/Logging.h"
#include "platform/framesharing/FrameReader.h"
#include "render/OpenGLFbo.h"
#include "tests/app/support/LinkedApplication.h"
#include "tests/app/windows/FakeWindow.h"
#include "tests/engine/support/EngineTestPlugins.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/render/RenderTestSupport.h"
#include "ui/windows/DesktopAtoms.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstring>
#include <optional>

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

    // The GL base comes first so a context exists, and options must be complete before Lumatrope
    // is built from them; start follows construction.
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

    void connectWithReturns(int returns) {
        // linkWithSet links the application to the peer and calls this lambda with the port to
        // send the set's description to.
        ASSERT_TRUE(testing::linkWithSet(*application, peer, [&](int port) {
            PeerOutMessage list("/quenlark/song");
            list.f(0).f(0).s("return_tracks");
            // Return tracks get ids 200, 201 and so on; the master is track 100.
            for (int index = 0; index < returns; ++index)
                list.i(200 + index);
            peer.send(port, list.i(0));
            peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(100));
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
    // Thirteen return tracks yield only twelve senders. Setting changes take effect on the next
    // render, and switching this one off removes every return sender.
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
    // 19 x 1080: a width under 20 is enough to skip rendering. The frame is still counted, and no
    // main sender is published.
    application->getManualRenderWidth().value = 19;
    application->getManualRenderHeight().value = 1080;
    const auto framesBefore = application->getFrameStatistics().getCount();
    application->render({640, 480});
    EXPECT_EQ(application->getFrameStatistics().getCount(), framesBefore + 1);
    EXPECT_FALSE(application->getSharedOutputs().hasMain());

    // 20 x 20 is the smallest size that renders, so the main sender appears.
    application->getManualRenderWidth().value = 20;
    application->getManualRenderHeight().value = 20;
    application->render({640, 480});
    EXPECT_TRUE(application->getSharedOutputs().hasMain());

    // Switching the master output off removes the main sender on the next render.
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
    // The expected sizes below rely on the context's largest side lying between 1024 and
    // largestFrameBufferSideEver.
    ASSERT_GE(largest, 1024);
    ASSERT_LE(largest, largestFrameBufferSideEver);
    application->getResolutionOption().value = ResolutionOption::Custom;
    // The requested 4L x L/16 has a 64:1 ratio. Width is cut to L, a factor of 1/4, and height
    // follows to L/64. With L = 16384, 65536 x 1024 becomes 16384 x 256.
    application->getManualRenderWidth().value = 4 * largest;
    application->getManualRenderHeight().value = largest / 16;
    application->render({640, 480});
    // Two renders with the same oversized setting, yet the console warning must be counted once.
    application->render({640, 480});
    // Track 100 is the master described in connectWithReturns; its current buffer shows the size
    // actually rendered.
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

// The picture in the middle of the newest frame a sender published, or nothing.
std::optional<testing::Rgba8> middleOfSentFrame(const std::string& sender) {
    platform::framesharing::FrameReader reader(sender);
    std::optional<testing::Rgba8> middle;
    // The optional stays empty unless the reader calls back with a frame. The offset is stride ×
    // (height / 2) plus 4 bytes × (width / 2); for 64 x 48 that is row 24, column 32.
    reader.read([&](const std::byte* rows, const platform::framesharing::FrameLayout& layout) {
        testing::Rgba8 pixel;
        std::memcpy(&pixel,
                    rows + layout.stride * static_cast<std::size_t>(layout.height / 2) +
                        std::size_t{4} * static_cast<std::size_t>(layout.width / 2),
                    sizeof pixel);
        middle = pixel;
    });
    return middle;
}

// A device that paints its track opaque white, as the Live side describes one.
void describeWhiteDevice(FakeLivePeer& peer, int port, int track, int device) {
    // Puts the device into the track's chain, then describes it and sets its colour parameter to
    // 1, 1, 1, 1, which is opaque white.
    peer.send(port, PeerOutMessage("/quenlark/chain").f(0).f(0).i(track).s("devices").i(device).i(0));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(device).s("class").s("solid"));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(device).s("role").s("instrument"));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(device).s("version").i(1));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(device).s("app").i(0));
    peer.send(port, PeerOutMessage("/quenlark/native_device").f(0).f(0).i(device).s("is_active").i(1));
    peer.send(
        port,
        PeerOutMessage("/quenlark/device").f(0).f(0).i(device).s("params").s("colour").f(1).f(1).f(1).f(1));
}

// "Link Main Volume to Opacity" of the first window: the master's volume of 0.425 (an
// opacity of 0.5, its volume linked as by default) dims the window's picture and "Main".
// A return track's sender keeps its own track's opacity (0.75 at a volume of 0.6375)
// whatever the setting says.
TEST_F(FrameRenderTest, TheFirstWindowLinksTheMasterVolumeToTheOutputsOpacity) {
    engine_testing::registerTestPlugins(application->getEngine().getPluginManager());
    ASSERT_TRUE(testing::linkWithSet(*application, peer, [&](int port) {
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(1).i(0));
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("return_tracks").i(200).i(0));
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(100));
        // Track 1 at 0.85 leaves its white at full strength, as the unlinked main's 255 shows.
        for (const auto& [track, volume] :
             {std::pair{100, 0.425f}, std::pair{1, 0.85f}, std::pair{200, 0.6375f}})
            peer.send(port, PeerOutMessage("/quenlark/track").f(0).f(0).i(track).s("volume").f(volume));
        // Track 1 is a MIDI track with the white instrument, playing into the master and,
        // by a full send, into return A, which plays into the master too.
        peer.send(port, PeerOutMessage("/quenlark/track").f(0).f(0).i(1).s("type").i(2));
        for (const int track : {1, 200})
            peer.send(
                port,
                PeerOutMessage("/quenlark/track").f(0).f(0).i(track).s("output_routing_type").i(0).i(0));
        describeWhiteDevice(peer, port, 1, 11);
        peer.send(port, PeerOutMessage("/quenlark/track").f(0).f(0).i(1).s("send").i(0).f(1));
    }));
    application->getResolutionOption().value = ResolutionOption::Custom;
    application->getManualRenderWidth().value = 64;
    application->getManualRenderHeight().value = 48;
    application->getMasterSyphonOut().value = true;
    application->getReturnTracksSyphonOut().value = true;
    auto* first = application->getWindowManager().getFirstWindow();
    ASSERT_NE(first, nullptr);

    const struct {
        bool linked;
        testing::Rgba8 main;
    } cases[] = {{true, {128, 128, 128, 255}}, {false, {255, 255, 255, 255}}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.linked ? "linked" : "not linked");
        first->linkFader.value = each.linked;
        application->render({64, 48});
        // Prefilled with 9s, so a drawn picture is told apart from whatever the target held
        // before.
        const auto window = testing::makeFbo({64, 48}, {9, 9, 9, 9});
        application->draw(window);
        EXPECT_TRUE(testing::nearColor(testing::pixelAt(window, 32, 24), each.main, 2));
        const auto main = middleOfSentFrame("Lumatrope Main");
        ASSERT_TRUE(main.has_value());
        EXPECT_TRUE(testing::nearColor(*main, each.main, 2));
        const auto returnA = middleOfSentFrame("Lumatrope Return A");
        ASSERT_TRUE(returnA.has_value());
        // The return sender reads 191, about 255 × 0.75, from its own track's opacity, and it is
        // the same in both cases.
        EXPECT_TRUE(testing::nearColor(*returnA, {191, 191, 191, 255}, 2));
    }
}

TEST_F(FrameRenderTest, WithoutASetTheWindowIsCleared) {
    const auto target = testing::makeFbo({64, 48}, {9, 9, 9, 9});
    application->render({64, 48});
    application->draw(target);
    // Without a set, draw overwrites the 9s with transparent black.
    EXPECT_TRUE(testing::nearColor(testing::pixelAt(target, 32, 24), testing::Rgba8{0, 0, 0, 0}));
}

} // namespace
} // namespace quenlark::lumatrope
