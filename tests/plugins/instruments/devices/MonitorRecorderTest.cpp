/*
 * Checks, on a real GL context, that the video recorder and monitor devices publish frames under a
 * sender name made from their device id. Each test renders once, calls sendFrames on the manager
 * and reads the newest frame through a FrameReader. The recorder cases compare the first sent
 * pixel across codec settings, and the monitor test checks its always-active threshold, the
 * preview size, and that the target still receives the picture.
 */
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "media/outputs/OutputManager.h"
#include "platform/framesharing/FrameReader.h"
#include "plugins/instruments/devices/VideoMonitor.h"
#include "plugins/instruments/devices/VideoRecorder.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

using quenlark::foundation::Symbol;
using quenlark::foundation::live::AbletonDeviceRepresentation;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::OutputManager;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;
using quenlark::platform::framesharing::FrameLayout;
using quenlark::platform::framesharing::FrameReader;

// A device id no other test run uses at the same time, so sender names never meet.
std::shared_ptr<AbletonDeviceRepresentation> deviceWithUniqueId(const std::string& deviceClass) {
    // The static counter keeps ids apart within one process, and the process id times 1000 keeps
    // concurrent runs apart. With process id 4321, the first device gets id 4321001.
    static std::uint64_t next = 0;
    auto device = std::make_shared<AbletonDeviceRepresentation>();
    device->setClass(Symbol(deviceClass));
    device->setVersion(1);
    device->setId(static_cast<std::uint64_t>(getpid()) * 1000 + ++next);
    return device;
}

// The first pixel of the sender's newest frame.
std::optional<Rgba8> firstSentPixel(FrameReader& reader) {
    Rgba8 pixel{};
    const auto result =
        reader.read([&](const std::byte* rows, const FrameLayout&) { std::memcpy(&pixel, rows, 4); });
    // Gives nothing unless the read reports a new frame, so a sender that published nothing fails
    // the test's check.
    if (result != FrameReader::ReadResult::NewFrame)
        return std::nullopt;
    return pixel;
}

class MonitorRecorderOnMesa : public GlTest {
  protected:
    // Each test calls sendFrames on it after rendering and before reading.
    OutputManager manager;
};

} // namespace

TEST_F(MonitorRecorderOnMesa, RecorderPublishesConsolidatedUnlessTheCodecKeepsAlpha) {
    struct Case {
        const char* codec;
        Rgba8 sent;
    };
    const Rgba8 halfRed{255, 0, 0, 128};
    // Half-transparent red is expected as 128, 0, 0, 255 with no codec and with h264, that is red
    // scaled by 128/255 and made opaque. prores4444 keeps 255, 0, 0, 128.
    for (const auto& c : {Case{nullptr, {128, 0, 0, 255}}, Case{"h264", {128, 0, 0, 255}},
                          Case{"prores4444", {255, 0, 0, 128}}}) {
        SCOPED_TRACE(c.codec ? c.codec : "no codec");
        auto device = deviceWithUniqueId("VideoRecorder");
        if (c.codec)
            device->getOrCreateParam(Symbol("codec"))->setValues({Symbol(c.codec)}, TransportState());
        VideoRecorder recorder(device);
        EXPECT_EQ(recorder.getAlwaysActive(), 1);
        // Opened before rendering, under the name built from the device id.
        FrameReader reader("Lumatrope Recorder " + std::to_string(device->getId()));
        const auto source = makeFbo({8, 4}, halfRed);
        const auto target = makeFbo({8, 4}, {9, 99, 199, 77});
        recorder.render({}, source, target, {});
        manager.sendFrames();
        const auto sent = firstSentPixel(reader);
        ASSERT_TRUE(sent);
        EXPECT_TRUE(quenlark::lumatrope::testing::nearColor(*sent, c.sent));
        // Whatever is sent, the target gets the source unchanged.
        EXPECT_EQ(pixelAt(target, 3, 2), halfRed);
    }
}

TEST_F(MonitorRecorderOnMesa, MonitorPublishesAPreviewAndAsksToRunWhenSilentFromHalfOn) {
    auto device = deviceWithUniqueId("VideoMonitor");
    const auto silent = device->getOrCreateParam(Symbol("processAtZeroVolumeOrMute"));
    VideoMonitor monitor(device);
    EXPECT_EQ(monitor.getAlwaysActive(), 0);
    // The switch turns on at 0.5 and turns off again at 0.49.
    silent->setValues({0.5f}, TransportState());
    EXPECT_EQ(monitor.getAlwaysActive(), 1);
    silent->setValues({0.49f}, TransportState());
    EXPECT_EQ(monitor.getAlwaysActive(), 0);

    FrameReader reader("Lumatrope Monitor " + std::to_string(device->getId()));
    const Rgba8 green{0, 255, 0, 255};
    const auto source = makeFbo({672, 100}, green);
    const auto target = makeFbo({672, 100});
    monitor.render({}, source, target, {});
    manager.sendFrames();
    ASSERT_TRUE(firstSentPixel(reader));
    // The 672 x 100 source is published at half size, 336 x 50, while the target still holds the
    // full-size source: pixel 600, 50 lies beyond the preview's width and is still green.
    EXPECT_EQ(reader.getLayout().width, 336);
    EXPECT_EQ(reader.getLayout().height, 50);
    EXPECT_EQ(pixelAt(target, 600, 50), green);
}
