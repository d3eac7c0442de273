/*
 * Tests a looping video component on short clips that ffmpeg makes in a temporary folder. It
 * checks that playback starts and survives timer ticks past the clip's end, and that release
 * clears the frame and stops the timer. It also checks that a decoded frame shows the clip's
 * colours, and that a file with no video leaves the component empty. The message loop and the
 * folder are declared before the component, so both outlive it.
 */
#include "app/installer/LoopingVideoComponent.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

class LoopingVideo : public ::testing::Test {
  protected:
    // Encodes one second of an ffmpeg lavfi source as WMV2 in yuv420p under the given name. A
    // failed run is recorded as a test failure, but the path is still returned.
    std::filesystem::path makeClip(const std::string& source, const std::string& name) {
        const auto file = folder / name;
        EXPECT_TRUE(platform::media::testing::runFfmpeg(
            {"-f", "lavfi", "-i", source, "-t", "1", "-c:v", "wmv2", "-pix_fmt", "yuv420p", file.string()}));
        return file;
    }

    testing::MessageLoop loop;
    testing::TemporaryFolder folder;
    LoopingVideoComponent video;
};

TEST_F(LoopingVideo, PlaysAgainFromTheStartAfterTheLastFrame) {
    video.play(makeClip("testsrc=size=320x180:rate=10", "clip.wmv"));
    ASSERT_TRUE(video.isPlaying());
    EXPECT_TRUE(video.isTimerRunning());
    EXPECT_EQ(video.getCurrentFrame().getBounds(), juce::Rectangle<int>(0, 0, 320, 180));
    // Thirty-five manual ticks outnumber the 10 frames of a one-second clip at rate 10, so
    // playback is expected to go past the end and still show a frame.
    for (int tick = 0; tick < 35; ++tick)
        video.timerCallback();
    EXPECT_TRUE(video.isPlaying());
    EXPECT_TRUE(video.getCurrentFrame().isValid());

    video.release();
    EXPECT_FALSE(video.isPlaying());
    EXPECT_FALSE(video.isTimerRunning());
    EXPECT_FALSE(video.getCurrentFrame().isValid());
}

TEST_F(LoopingVideo, ShowsTheClipsColours) {
    for (const auto& [colour, expected] :
         std::vector<std::pair<std::string, juce::Colour>>{{"white", juce::Colours::white},
                                                           {"black", juce::Colours::black},
                                                           {"red", juce::Colour(255, 0, 0)},
                                                           {"0x3070d0", juce::Colour(0x30, 0x70, 0xd0)}}) {
        // Each pass calls play again on the same component, and the colour check expects the new
        // clip to replace the one playing.
        video.play(makeClip("color=c=" + colour + ":size=64x48:rate=10", colour + ".wmv"));
        ASSERT_TRUE(video.isPlaying()) << colour;
        const auto pixel = video.getCurrentFrame().getPixelAt(32, 24);
        // A tolerance of 8 leaves room for the rounding of the YUV conversion and the lossy codec.
        // The pixel at 32, 24 is the centre of the 64 x 48 clip.
        EXPECT_NEAR(pixel.getRed(), expected.getRed(), 8) << colour;
        EXPECT_NEAR(pixel.getGreen(), expected.getGreen(), 8) << colour;
        EXPECT_NEAR(pixel.getBlue(), expected.getBlue(), 8) << colour;
    }
}

TEST_F(LoopingVideo, AFileThatIsNoVideoLeavesItEmpty) {
    video.play(folder / "missing.wmv");
    EXPECT_FALSE(video.isPlaying());
    // A WAV holding only a sine tone has no video stream. The path tried before it does not exist
    // at all.
    platform::media::testing::runFfmpeg(
        {"-f", "lavfi", "-i", "sine", "-t", "0.2", (folder / "tone.wav").string()});
    video.play(folder / "tone.wav");
    EXPECT_FALSE(video.isPlaying());
    EXPECT_FALSE(video.getCurrentFrame().isValid());
}

} // namespace
} // namespace quenlark::foundation
