/*
 * Checks capture device handling: turning a video node into a stable id through its by-id and
 * by-path links, opening a device through a scripted FakeCaptureDevice that can fail at any step,
 * and choosing its pixel format. Frames in YUYV, UYVY, NV12 and MJPEG are converted into NV12 with
 * padded rows and read back through sampleAt, and the converter's blocks can come from a shared
 * FrameBlockPool. The device monitor is started on a plain folder: it must call back once for each
 * video node that appears or goes, and give a negative errno when the folder cannot be watched.
 */
#include "platform/capture/CaptureDeviceList.h"
#include "platform/capture/CaptureDeviceMonitor.h"
#include "platform/capture/CaptureFrameConverter.h"
#include "platform/capture/CaptureOpening.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/platform/capture/FakeCaptureDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quenlark::platform::capture {
namespace {

using testing::FakeCaptureDevice;
using Step = FakeCaptureDevice::Step;
namespace fs = std::filesystem;

// The folder is laid out with device nodes and a v4l link folder. video0 has both a by-id and a
// by-path link, video2 only a by-path link and video4 none, so each preference is hit once. A
// links folder that does not exist leaves the node path as it is.
TEST(CaptureDeviceIdTest, PrefersTheByIdLinkThenTheByPathLinkThenTheNode) {
    foundation::testing::TemporaryFolder folder;
    fs::create_directories(folder / "v4l/by-id");
    fs::create_directories(folder / "v4l/by-path");
    for (const char* node : {"video0", "video2", "video4"})
        std::ofstream(folder / node) << "";
    // The links are relative: ../../video0 from v4l/by-id resolves to the node in the folder.
    fs::create_symlink("../../video0", folder / "v4l/by-id/usb-Maker_Camera-video-index0");
    fs::create_symlink("../../video0", folder / "v4l/by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0");
    fs::create_symlink("../../video2", folder / "v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0");
    std::string links = (folder / "v4l").string();

    EXPECT_EQ(stableDeviceId((folder / "video0").string(), links),
              (folder / "v4l/by-id/usb-Maker_Camera-video-index0").string());
    EXPECT_EQ(stableDeviceId((folder / "video2").string(), links),
              (folder / "v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0").string());
    EXPECT_EQ(stableDeviceId((folder / "video4").string(), links), (folder / "video4").string());
    EXPECT_EQ(stableDeviceId("/dev/video9", (folder / "missing").string()), "/dev/video9");
}

// The fake returns -16 at the one chosen step and 0 elsewhere. openCaptureDevice must throw
// CaptureOpenError carrying that step's own reason and the code unchanged; ADD_FAILURE catches a
// call that returns instead.
TEST(CaptureOpeningTest, EveryFailedStepHasItsReasonAndCode) {
    struct Case {
        Step failing;
        const char* reason;
    };
    for (auto [failing, reason] : std::vector<Case>{{Step::Open, "Failed to create device source"},
                                                    {Step::Capabilities, "Failed to set attributes"},
                                                    {Step::GetFormat, "Invalid media size"},
                                                    {Step::SetFormat, "Failed to set media type"},
                                                    {Step::Streaming, "Failed to create source reader"}}) {
        FakeCaptureDevice device({.failing = failing, .errorCode = -16});
        try {
            openCaptureDevice(device, "/dev/video0");
            ADD_FAILURE() << reason;
        } catch (const CaptureOpenError& error) {
            EXPECT_EQ(error.reason, reason);
            EXPECT_EQ(error.code, -16) << reason;
        }
    }
}

// These failures come from the values, not from a failing step: an empty node path, a zero size
// reported before or after setting the format, and a device offering no pixel formats. Each has
// its own reason and code.
TEST(CaptureOpeningTest, SizesAndFormatsThatCannotBeUsedAreRefused) {
    struct Case {
        const char* label;
        FakeCaptureDevice::Script script;
        std::string reason;
        std::int64_t code;
    };
    std::vector<Case> cases = {
        {"no node", {}, "No symbolic name", -2},
        {"0 x 0 before setting the format",
         {.current = {CapturePixelFormat::Yuyv, 0, 0, 0}},
         "Invalid media size",
         invalidSizeCode},
        {"0 x 0 once the format is set",
         {.settledWidth = 640, .settledHeight = 0},
         "Invalid media size",
         invalidSizeCode},
        {"no format capture takes", {.offered = {}}, "Failed to set media type", -22},
    };
    for (auto& testCase : cases) {
        FakeCaptureDevice device(testCase.script);
        try {
            // Only the "no node" case passes an empty path.
            openCaptureDevice(device, std::string(testCase.label) == "no node" ? "" : "/dev/video0");
            ADD_FAILURE() << testCase.label;
        } catch (const CaptureOpenError& error) {
            EXPECT_EQ(error.reason, testCase.reason) << testCase.label;
            EXPECT_EQ(error.code, testCase.code) << testCase.label;
        }
    }
}

// Each case drops the format preferred in the case before, so the choice falls through NV12, YUYV
// and UYVY to MJPEG. The formats are offered in reverse order, so the offer order does not decide.
// The returned size is the 320 x 240 the driver settled on, not the 4 x 2 of the current format.
TEST(CaptureOpeningTest, TakesNv12ThenYuyvThenUyvyThenMjpegAndTheSizeSettledOn) {
    struct Case {
        std::vector<CapturePixelFormat> offered;
        CapturePixelFormat chosen;
    };
    using F = CapturePixelFormat;
    for (auto [offered, chosen] : std::vector<Case>{{{F::Mjpeg, F::Uyvy, F::Yuyv, F::Nv12}, F::Nv12},
                                                    {{F::Mjpeg, F::Uyvy, F::Yuyv}, F::Yuyv},
                                                    {{F::Mjpeg, F::Uyvy}, F::Uyvy},
                                                    {{F::Mjpeg}, F::Mjpeg}}) {
        FakeCaptureDevice device({.offered = offered, .settledWidth = 320, .settledHeight = 240});
        CaptureFormat format = openCaptureDevice(device, "/dev/video0");
        EXPECT_EQ(device.chosen, chosen);
        EXPECT_EQ(format.pixelFormat, chosen);
        EXPECT_EQ(format.width, 320);
        EXPECT_EQ(format.height, 240);
    }
}

// The luma and chroma bytes of an NV12 picture at a pixel.
struct Yuv {
    int y, u, v;
};
// NV12 keeps the luma rows, pitch bytes apart, followed by one interleaved U,V row per two luma
// rows, with one U,V pair per two pixels. For the 4 x 2 picture with pitch 64, pixel (3, 0) reads
// luma byte 3 and chroma bytes 128 + 0 + 1 * 2 = 130 and 131.
Yuv sampleAt(const media::Nv12Frame& picture, int x, int y) {
    auto pitch = static_cast<std::size_t>(picture.getPitch());
    const std::uint8_t* chroma = picture.getData() + pitch * static_cast<std::size_t>(picture.getSize().y) +
                                 pitch * static_cast<std::size_t>(y / 2) +
                                 static_cast<std::size_t>(x / 2) * 2;
    return {picture.getData()[pitch * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)], chroma[0],
            chroma[1]};
}

// A 4 x 2 picture, left half (Y 81, U 90, V 240) and right half (Y 145, U 54, V 34), packed
// as YUYV or UYVY.
std::vector<std::uint8_t> packed(bool yuyv) {
    if (yuyv)
        return {81, 90, 81, 240, 145, 54, 145, 34, 81, 90, 81, 240, 145, 54, 145, 34};
    return {90, 81, 240, 81, 54, 145, 34, 145, 90, 81, 240, 81, 54, 145, 34, 145};
}

TEST(CaptureFrameConverterTest, PackedAndPlanarFramesBecomeContiguousNv12) {
    struct Case {
        const char* label;
        CaptureFormat format;
        std::vector<std::uint8_t> bytes;
    };
    // NV12 at 4 x 2 with 8-byte rows: two luma rows, one chroma row.
    std::vector<std::uint8_t> nv12 = {81, 81, 145, 145, 0,  0,   0,  0,  81, 81, 145, 145,
                                      0,  0,  0,   0,   90, 240, 54, 34, 0,  0,  0,   0};
    // All three inputs use 8-byte rows. The converter writes its own rows, 64 bytes apart, so the
    // output length is 64 x 3: two luma rows and one chroma row.
    std::vector<Case> cases = {{"YUYV", {CapturePixelFormat::Yuyv, 4, 2, 8}, packed(true)},
                               {"UYVY", {CapturePixelFormat::Uyvy, 4, 2, 8}, packed(false)},
                               {"NV12", {CapturePixelFormat::Nv12, 4, 2, 8}, nv12}};
    CaptureFrameConverter converter;
    for (const auto& testCase : cases) {
        media::Nv12Frame picture;
        ASSERT_TRUE(converter.convert(testCase.format, testCase.bytes.data(), testCase.bytes.size(), picture))
            << testCase.label;
        EXPECT_EQ(picture.getPitch(), 64);
        EXPECT_EQ(picture.getLength(), 64u * 3u);
        // One sample from each half and each row: (0, 1) lies in the left half of row 1, and (3,
        // 0) in the right half of row 0. A tolerance of 1 leaves room for rounding.
        auto left = sampleAt(picture, 0, 1);
        auto right = sampleAt(picture, 3, 0);
        EXPECT_NEAR(left.y, 81, 1) << testCase.label;
        EXPECT_NEAR(left.u, 90, 1) << testCase.label;
        EXPECT_NEAR(left.v, 240, 1) << testCase.label;
        EXPECT_NEAR(right.y, 145, 1) << testCase.label;
        EXPECT_NEAR(right.u, 54, 1) << testCase.label;
        EXPECT_NEAR(right.v, 34, 1) << testCase.label;
    }
}

// A capturing thread lets each picture go once it is handed on: the next one takes the block
// the pool kept rather than a fresh one.
TEST(CaptureFrameConverterTest, NewPicturesTakeTheirBlocksFromThePool) {
    auto pool = std::make_shared<media::FrameBlockPool>();
    // Sized as the frame length plus one alignment's slack.
    const std::size_t blockBytes = media::Nv12Frame::lengthFor({4, 2}) + media::Nv12Frame::pitchAlignment;
    // The handle from take is dropped at the end of this statement, which returns the block at
    // once; only its address is kept.
    const std::uint8_t* kept = pool->take(blockBytes).get(); // back in the pool at once
    CaptureFrameConverter converter(pool);
    auto bytes = packed(true);
    media::Nv12Frame picture;
    ASSERT_TRUE(converter.convert({CapturePixelFormat::Yuyv, 4, 2, 8}, bytes.data(), bytes.size(), picture));
    // The picture may start anywhere within the first pitchAlignment bytes of the kept block,
    // which leaves room for aligning its start.
    EXPECT_GE(picture.getData(), kept);
    EXPECT_LT(picture.getData(), kept + media::Nv12Frame::pitchAlignment);
}

TEST(CaptureFrameConverterTest, BuffersTooShortOrNotJpegAreRefused) {
    CaptureFrameConverter converter;
    media::Nv12Frame picture;
    auto bytes = packed(true);
    // Each call breaks one thing: the buffer is one byte short of 16; a stride of 4 is below the 8
    // bytes a 4-pixel YUYV row takes; 4 x 2 NV12 with 8-byte rows needs 24 bytes, not 16; the
    // width is zero; YUYV bytes are labelled as MJPEG; and the buffer is null.
    EXPECT_FALSE(
        converter.convert({CapturePixelFormat::Yuyv, 4, 2, 8}, bytes.data(), bytes.size() - 1, picture));
    EXPECT_FALSE(converter.convert({CapturePixelFormat::Yuyv, 4, 2, 4}, bytes.data(), bytes.size(), picture));
    EXPECT_FALSE(converter.convert({CapturePixelFormat::Nv12, 4, 2, 8}, bytes.data(), bytes.size(), picture));
    EXPECT_FALSE(converter.convert({CapturePixelFormat::Yuyv, 0, 2, 8}, bytes.data(), bytes.size(), picture));
    EXPECT_FALSE(
        converter.convert({CapturePixelFormat::Mjpeg, 4, 2, 0}, bytes.data(), bytes.size(), picture));
    EXPECT_FALSE(converter.convert({CapturePixelFormat::Yuyv, 4, 2, 8}, nullptr, 16, picture));
}

TEST(CaptureFrameConverterTest, JpegFramesAreDecodedAndBroughtToVideoRange) {
    foundation::testing::TemporaryFolder folder;
    auto jpeg = folder / "red.jpg";
    // Needs ffmpeg on the PATH to write a one-frame 64 x 48 red JPEG; the ASSERT stops the test if
    // the command fails.
    std::string command =
        "ffmpeg -loglevel error -f lavfi -i color=c=red:s=64x48 -frames:v 1 -f mjpeg '" + jpeg.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(jpeg, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    CaptureFrameConverter converter;
    media::Nv12Frame picture;
    ASSERT_TRUE(
        converter.convert({CapturePixelFormat::Mjpeg, 64, 48, 0}, bytes.data(), bytes.size(), picture));
    EXPECT_EQ(picture.getSize(), glm::ivec2(64, 48));
    auto red = sampleAt(picture, 32, 24);
    // The centre sample must come within 3 of the red values the packed pictures use, which allows
    // for compression and range rounding.
    EXPECT_NEAR(red.y, 81, 3);
    EXPECT_NEAR(red.u, 90, 3);
    EXPECT_NEAR(red.v, 240, 3);
}

TEST(CaptureDeviceMonitorTest, WatchedFolderReportsVideoNodesComingAndGoing) {
    foundation::testing::TemporaryFolder folder;
    std::atomic<int> changes{0};
    CaptureDeviceMonitor monitor([&] { ++changes; }, folder.path().string());
    ASSERT_EQ(monitor.start(), 0);
    EXPECT_EQ(monitor.getSource(), CaptureDeviceMonitor::Source::FolderWatch);

    // Polls every 10 ms until the count reaches the target or 5 seconds pass, then returns the
    // count, so a missing event fails the check instead of hanging.
    auto waitForChanges = [&](int count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (changes < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return changes.load();
    };
    // The file not named like a video node is written first; had it been reported, the count would
    // already go past 1.
    std::ofstream(folder / "other") << "";
    std::ofstream(folder / "video3") << "";
    EXPECT_EQ(waitForChanges(1), 1);
    fs::remove(folder / "video3");
    EXPECT_EQ(waitForChanges(2), 2);
}

// A folder that does not exist makes start return -ENOENT and leaves the monitor with no source.
TEST(CaptureDeviceMonitorTest, AFolderThatCannotBeWatchedGivesTheErrorCode) {
    CaptureDeviceMonitor monitor([] {}, "/nonexistent/folder");
    EXPECT_EQ(monitor.start(), -ENOENT);
    EXPECT_EQ(monitor.getSource(), CaptureDeviceMonitor::Source::None);
}

} // namespace
} // namespace quenlark::platform::capture
