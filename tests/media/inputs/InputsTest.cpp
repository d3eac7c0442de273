/*
 * Tests the input resource manager, device and sender inputs, and the discoverer. A scoped
 * FakeCaptureBackend makes the manager open scripted fake devices, and the fixture's message loop
 * then runs until an input shows a texture. That texture is drawn into a frame buffer so its
 * colours can be read. Sender inputs get frames published by a FrameWriter under a unique name.
 * The fixture's ConsoleRecorder captures console errors, which the tests count by their exact
 * text.
 */
#include "media/inputs/InputResourceManager.h"
#include "platform/framesharing/FrameWriter.h"
#include "render/BlendProcessor.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/inputs/FakeCaptureBackend.h"
#include "tests/platform/capture/FakeCaptureDevice.h"
#include "tests/platform/framesharing/ChildProcess.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quenlark::lumatrope {
namespace {

using platform::capture::CaptureDeviceInfo;
using platform::capture::CaptureFormat;
using platform::capture::CapturePixelFormat;
using platform::capture::testing::FakeCaptureDevice;
using platform::framesharing::testing::uniqueSenderName;
using testing::FakeCaptureBackend;
using testing::nearColor;
using testing::Rgba8;

// The one listed camera. Its id, the by-id path, is what the tests ask the manager for.
const std::vector<CaptureDeviceInfo> oneCamera = {
    {"Fake Camera", "/dev/v4l/by-id/usb-Fake_Camera-video-index0", "/dev/video0"}};
const std::string cameraId = oneCamera[0].id;

// The texture drawn upright into a frame buffer of its size.
std::shared_ptr<Fbo> drawn(const std::shared_ptr<Texture>& texture) {
    auto target = testing::makeFbo(texture->getSize());
    // Replace blending over a rectangle that covers the whole target makes the target's pixels the
    // texture's own, with nothing blended in.
    BlendProcessor(BlendProcessorMode::Replace)
        .draw(target, texture, 1.0f, glm::vec4(0, 0, texture->getWidth(), texture->getHeight()));
    return target;
}

class InputsTest : public testing::GlTest {
  protected:
    // Runs the message loop until the input shows a frame.
    std::shared_ptr<Texture> waitForTexture(InputResource& input) {
        std::shared_ptr<Texture> texture;
        console.deliverPending();
        // The wait is bounded at 10 seconds. If no frame shows by then the result is null, which
        // the callers' ASSERT_NE reports.
        loop.runUntil([&] { return (texture = input.getTexture()) != nullptr; }, std::chrono::seconds(10));
        return texture;
    }

    foundation::testing::ConsoleRecorder console;
    foundation::testing::MessageLoop loop;
};

TEST_F(InputsTest, UsersOfOneDeviceShareItUntilTheLastLetsGo) {
    // The script opens the device but never delivers frames, so only opening is exercised.
    FakeCaptureBackend backend(oneCamera, {.delivers = false});
    auto manager = InputResourceManager::getInstance();
    EXPECT_EQ(InputResourceManager::getInstance(), manager);
    auto first = manager->getDeviceInputResource(cameraId);
    auto second = manager->getDeviceInputResource(cameraId);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Both requests give the same resource and open the device once.
    EXPECT_EQ(backend.opened, 1);
    first.reset();
    second.reset();
    EXPECT_NE(manager->getDeviceInputResource(cameraId), nullptr);
    // A request after both holders let go opens the device again. A count of 2 shows the device
    // was closed with its last user, not kept.
    EXPECT_EQ(backend.opened, 2);
}

TEST_F(InputsTest, DeviceThatCannotBeOpenedGivesTheTwoLineConsoleError) {
    using Step = FakeCaptureDevice::Step;
    struct Case {
        FakeCaptureDevice::Script script;
        std::string secondLine;
    };
    // Each script makes opening fail at a different step: a current format of zero size, a failure
    // at Open with code -13, and an empty list of offered formats. Each expected second line
    // carries that step's message and code.
    std::vector<Case> cases = {
        {{.current = {CapturePixelFormat::Yuyv, 0, 0, 0}},
         "Failed to create input resource. Error Invalid media size. Code -2147467259"},
        {{.failing = Step::Open, .errorCode = -13},
         "Failed to create input resource. Error Failed to create device source. Code -13"},
        {{.offered = {}}, "Failed to create input resource. Error Failed to set media type. Code -22"},
    };
    auto manager = InputResourceManager::getInstance();
    for (const auto& [script, secondLine] : cases) {
        // The backend is made inside the loop, so each case gets its own script and the real
        // backend is restored between cases.
        FakeCaptureBackend backend(oneCamera, script);
        EXPECT_EQ(manager->getDeviceInputResource(cameraId), nullptr);
        // A count of 1 for the two lines joined shows they arrive as one message and are reported
        // once for each failure.
        EXPECT_EQ(console.count(2, "Could not open device with ID \"" + cameraId + "\"\n" + secondLine), 1)
            << secondLine;
    }
}

TEST_F(InputsTest, DeviceNotPresentGivesAnInputThatNeverShowsAnything) {
    FakeCaptureBackend backend(oneCamera, {});
    // This id is not among the listed devices. The manager still returns an input, but it never
    // opens a device, as opened stays 0, and prints nothing.
    auto input = InputResourceManager::getInstance()->getDeviceInputResource("/dev/v4l/by-id/usb-Gone");
    ASSERT_NE(input, nullptr);
    console.deliverPending();
    EXPECT_EQ(input->getTexture(), nullptr);
    EXPECT_EQ(backend.opened, 0);
    EXPECT_TRUE(console.messages.empty());
}

TEST_F(InputsTest, DeviceThatNeverDeliversLetsGoAtOnce) {
    FakeCaptureBackend backend(oneCamera, {.delivers = false});
    auto input = std::make_shared<DeviceInputResource>(cameraId);
    // The pause gives the capture side time to be waiting on a read before the reset asks it to
    // stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto start = std::chrono::steady_clock::now();
    input.reset();
    // A read waits at most 100 ms before the stop request is seen; a blocking read would never return.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A 4 x 4 frame whose top two rows are red and bottom two rows blue (BT.601, video range).
std::vector<std::uint8_t> redOverBlue(bool yuyv) {
    // In YUYV the bytes of a pixel pair are Y0 U Y1 V, and in UYVY they are U Y0 V Y1. Red is Y
    // 81, Cb 90, Cr 240 and blue is Y 41, Cb 240, Cr 110. Each row is two pairs, or 8 bytes, so
    // the frame is 32 bytes.
    std::vector<std::uint8_t> red =
        yuyv ? std::vector<std::uint8_t>{81, 90, 81, 240} : std::vector<std::uint8_t>{90, 81, 240, 81};
    std::vector<std::uint8_t> blue =
        yuyv ? std::vector<std::uint8_t>{41, 240, 41, 110} : std::vector<std::uint8_t>{240, 41, 110, 41};
    std::vector<std::uint8_t> frame;
    for (int row = 0; row < 4; ++row)
        for (int pair = 0; pair < 2; ++pair)
            for (auto byte : row < 2 ? red : blue)
                frame.push_back(byte);
    return frame;
}

TEST_F(InputsTest, PackedFramesArriveUprightWithTheirColours) {
    for (bool yuyv : {true, false}) {
        CapturePixelFormat format = yuyv ? CapturePixelFormat::Yuyv : CapturePixelFormat::Uyvy;
        FakeCaptureBackend backend(
            oneCamera, {.current = {format, 4, 4, 8}, .offered = {format}, .frame = redOverBlue(yuyv)});
        DeviceInputResource input(cameraId);
        auto texture = waitForTexture(input);
        ASSERT_NE(texture, nullptr) << yuyv;
        EXPECT_EQ(texture->getSize(), glm::ivec2(4, 4));
        auto picture = drawn(texture);
        // pixelAt counts rows from the bottom, so row 3 is the frame's top, which is red, and row
        // 0 its bottom, which is blue.
        EXPECT_TRUE(nearColor(testing::pixelAt(picture, 1, 3), {255, 0, 0, 255}, 4)) << yuyv;
        EXPECT_TRUE(nearColor(testing::pixelAt(picture, 1, 0), {0, 0, 255, 255}, 4)) << yuyv;
    }
}

TEST_F(InputsTest, JpegFramesArriveWithTheirColours) {
    foundation::testing::TemporaryFolder folder;
    auto jpeg = folder / "green.jpg";
    std::string command =
        "ffmpeg -loglevel error -f lavfi -i color=c=0x00ff00:s=32x16 -frames:v 1 -f mjpeg '" + jpeg.string() +
        "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(jpeg, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    // The current format says YUYV, but only MJPEG is offered. The JPEG bytes decode only if the
    // input picks the offered format. The 64 matches 32 pixels at 2 bytes each.
    FakeCaptureBackend backend(oneCamera, {.current = {CapturePixelFormat::Yuyv, 32, 16, 64},
                                           .offered = {CapturePixelFormat::Mjpeg},
                                           .frame = bytes});
    DeviceInputResource input(cameraId);
    auto texture = waitForTexture(input);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), glm::ivec2(32, 16));
    // The wider tolerance of 6 levels allows for JPEG's loss at the centre pixel.
    EXPECT_TRUE(nearColor(testing::pixelAt(drawn(texture), 16, 8), {0, 255, 0, 255}, 6));
}

TEST_F(InputsTest, SenderInputIsEmptyUntilTheSenderRunsAndFollowsItsSize) {
    std::string name = uniqueSenderName("input");
    auto manager = InputResourceManager::getInstance();
    // The same application and sender name gives back the same input, and it has no texture until
    // a writer publishes.
    auto input = manager->getSyphonInputResource(" ", name);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(manager->getSyphonInputResource(" ", name), input);
    EXPECT_EQ(input->getTexture(), nullptr);

    platform::framesharing::FrameWriter writer(name);
    // Top row red, bottom row blue.
    std::vector<std::uint8_t> small = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // The frame is 2 x 2 with 8 bytes a row, at 4 bytes a pixel.
    ASSERT_TRUE(writer.publish(small.data(), 2, 2, 8, false));
    auto texture = input->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), glm::ivec2(2, 2));
    auto picture = drawn(texture);
    EXPECT_TRUE(nearColor(testing::pixelAt(picture, 0, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(nearColor(testing::pixelAt(picture, 0, 0), {0, 0, 255, 255}));
    // With nothing new published, the same texture object is returned.
    EXPECT_EQ(input->getTexture(), texture);

    std::vector<std::uint8_t> large(6 * 3 * 4, 255);
    // A 6 x 3 frame at 24 bytes a row changes the size, so the input has to give a different
    // texture.
    ASSERT_TRUE(writer.publish(large.data(), 6, 3, 24, false));
    auto resized = input->getTexture();
    ASSERT_NE(resized, nullptr);
    EXPECT_NE(resized, texture);
    EXPECT_EQ(resized->getSize(), glm::ivec2(6, 3));

    writer.release();
    // Once the writer is released, the input goes back to showing nothing.
    EXPECT_EQ(input->getTexture(), nullptr);
}

TEST_F(InputsTest, SenderListsCarryTheOneSpaceApplicationName) {
    std::string name = uniqueSenderName("listed");
    platform::framesharing::FrameWriter writer(name);
    std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
    ASSERT_TRUE(writer.publish(pixel.data(), 1, 1, 4, false));
    // The static listing pairs each sender with the application name " ", as the input requests
    // above use.
    auto senders = InputResourceDiscovererWin::getSyphonServers();
    EXPECT_NE(std::find(senders.begin(), senders.end(), std::make_pair(std::string(" "), name)),
              senders.end());
}

TEST_F(InputsTest, CaptureDevicesAreListedByNameAndIdLeavingOutNamelessOnes) {
    FakeCaptureBackend backend(
        {{"Camera B", "id-b", "/dev/video0"}, {"", "id-x", "/dev/video1"}, {"Camera A", "", "/dev/video2"}},
        {});
    // The entry with an empty name is left out, the one with an empty id is kept, and the listed
    // order is kept.
    EXPECT_EQ(InputResourceDiscovererWin::getCaptureDevices(),
              (InputResourceDiscovererWin::NamePairs{{"Camera B", "id-b"}, {"Camera A", ""}}));
}

// Counts the change messages a discoverer broadcasts.
struct ChangeCounter : juce::ChangeListener {
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

TEST_F(InputsTest, SenderListChangesAreBroadcastByLengthOrderAndEitherName) {
    using Pairs = InputResourceDiscovererWin::NamePairs;
    Pairs listing = {{" ", "a"}, {" ", "b"}};
    // The discoverer lists through the given function, so changing listing between calls changes
    // what it sees.
    InputResourceDiscovererWin discoverer([&] { return listing; });
    ChangeCounter counter;
    discoverer.addChangeListener(&counter);
    struct Case {
        const char* label;
        Pairs next;
        int changes;
    };
    // Each case is compared with the case before it. A different order, sender name, application
    // name or an emptied list each broadcast exactly one change, and an identical list broadcasts
    // none.
    for (const auto& [label, next, changes] :
         std::vector<Case>{{"unchanged", {{" ", "a"}, {" ", "b"}}, 0},
                           {"one more", {{" ", "a"}, {" ", "b"}, {" ", "c"}}, 1},
                           {"other order", {{" ", "b"}, {" ", "a"}, {" ", "c"}}, 1},
                           {"other sender", {{" ", "b"}, {" ", "x"}, {" ", "c"}}, 1},
                           {"other application", {{"-", "b"}, {" ", "x"}, {" ", "c"}}, 1},
                           {"none", {}, 1}}) {
        counter.changes = 0;
        listing = next;
        // The timer is ticked by hand. runPending then delivers any change message, which is
        // broadcast asynchronously.
        discoverer.timerCallback();
        loop.runPending();
        EXPECT_EQ(counter.changes, changes) << label;
    }
    discoverer.removeChangeListener(&counter);
}

TEST_F(InputsTest, DeviceNoticeBroadcastsAChange) {
    foundation::testing::TemporaryFolder folder;
    // The second argument is the folder watched for device notices. Creating a file in it should
    // broadcast a change within 5 seconds.
    InputResourceDiscovererWin discoverer([] { return InputResourceDiscovererWin::NamePairs{}; },
                                          folder.path().string());
    ChangeCounter counter;
    discoverer.addChangeListener(&counter);
    std::ofstream(folder / "video5") << "";
    EXPECT_TRUE(loop.runUntil([&] { return counter.changes > 0; }, std::chrono::seconds(5)));
    discoverer.removeChangeListener(&counter);
}

TEST_F(InputsTest, DeviceNoticesThatCannotBeHadAreReportedOnce) {
    InputResourceDiscovererWin discoverer([] { return InputResourceDiscovererWin::NamePairs{}; },
                                          "/nonexistent/devices");
    EXPECT_EQ(console.count(2, "Failed to register for video device notifications: -2"), 1);
}

} // namespace
} // namespace quenlark::lumatrope
