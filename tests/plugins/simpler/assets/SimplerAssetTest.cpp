// The sampler's assets: still images, video files probed with FFmpeg (on files the ffmpeg
// tool makes), the frame count formula against a fake probe, and the refusals.
#include "plugins/simpler/assets/SimplerAssetFfmpeg.h"
#include "plugins/simpler/assets/SimplerAssetImage.h"
#include "tests/plugins/simpler/support/SamplerFixtures.h"

#include "foundation/files/FileSearchPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace quenlark::lumatrope {
namespace {

namespace media = platform::media;

// Returns the constructor's runtime_error text, or empty if the asset was built. The real probe is
// used unless a fake is given.
std::string refusal(const std::string& path,
                    const SimplerAssetFfmpeg::Prober& prober = media::probeVideoFile) {
    try {
        SimplerAssetFfmpeg asset(path, prober);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// The fake always reports Opened with the given rate and duration, whatever the path.
SimplerAssetFfmpeg::Prober fakeProbe(media::FrameRate rate, std::int64_t duration) {
    return [=](const std::string&) {
        media::VideoProbe probe;
        probe.status = media::OpenStatus::Opened;
        probe.frameRate = rate;
        probe.duration = duration;
        return probe;
    };
}

// Paths that do not exist are still valid stills, and extensions match in any letter case. 600
// frames is 20 seconds at 30 frames.
TEST(SimplerAssetTest, StillImagesAreTwentySecondsAtThirtyFramesWhateverTheFile) {
    for (const std::string path : {"/nowhere/photo.jpg", "/nowhere/logo.SVG", "/nowhere/a.PNG"}) {
        const auto asset = createSimplerAsset(path);
        ASSERT_TRUE(asset->isStill()) << path;
        EXPECT_TRUE(asset->isValid());
        EXPECT_EQ(asset->getPath(), path);
        EXPECT_EQ(asset->getFps(), 30.0f);
        EXPECT_EQ(asset->getFrameCount(), 600);
        EXPECT_EQ(asset->getDuration(), 20.0);
        EXPECT_FALSE(asset->providesNoFrames());
    }
}

// 25 frames per second for 4 seconds gives 100 frames.
TEST(SimplerAssetTest, FrameIndexedClipProbesAsTwentyFiveFramesForFourSeconds) {
    const auto path = testing::SamplerFixtures::get().frameIndexedClip();
    ASSERT_FALSE(path.empty());
    const auto asset = createSimplerAsset(path.string());
    ASSERT_FALSE(asset->isStill());
    EXPECT_TRUE(asset->isValid());
    EXPECT_EQ(asset->getPath(), path.string());
    EXPECT_EQ(asset->getFps(), 25.0f);
    EXPECT_EQ(asset->getDuration(), 4.0);
    EXPECT_EQ(asset->getFrameCount(), 100);
}

// A duration of 100'000'000 gives 10.0 seconds, so one unit is a ten-millionth of a second.
// 30000/1001 ≈ 29.97003, times 10 is 299.7, which is truncated to 299.
TEST(SimplerAssetTest, FrameCountTruncatesTheProductOfRateAndDuration) {
    const SimplerAssetFfmpeg ntsc(testing::SamplerFixtures::get().frameIndexedClip().string(),
                                  fakeProbe({30000, 1001}, 100'000'000));
    EXPECT_FLOAT_EQ(ntsc.getFps(), 29.97003f);
    EXPECT_EQ(ntsc.getDuration(), 10.0);
    EXPECT_EQ(ntsc.getFrameCount(), 299);

    // The duration is divided in single precision: 1/3 s becomes the float nearest it.
    EXPECT_EQ(simplerDurationSeconds(3'333'333), double(3333333.0f / 10000000.0f));
    // A zero duration gives zero frames, not a rounding up.
    EXPECT_EQ(simplerFrameCount(25.0f, 0.0), 0);
}

// Only the file name is looked up under the search folder, and getPath gives the place it was
// found, not the text that was passed.
TEST(SimplerAssetTest, FileFoundThroughTheSearchFoldersReportsWhereItWasFound) {
    foundation::FileSearchPath searchPath;
    auto& fixtures = testing::SamplerFixtures::get();
    const auto found = fixtures.frameIndexedClip();
    searchPath.value = found.parent_path().string();
    const SimplerAssetFfmpeg asset("/Volumes/Old Disk/" + found.filename().string());
    EXPECT_EQ(asset.getPath(), found.string());
    EXPECT_TRUE(asset.isValid());
}

// Each refusal has its own prefix: a missing file; a file that opens but is not media ("Failed to
// load"); no video stream; and a stream whose rate is 0/0.
TEST(SimplerAssetTest, FilesThatCannotBePlayedAreRefusedWithTheirReason) {
    auto& fixtures = testing::SamplerFixtures::get();
    const std::string missing = "/nowhere/clip.mov";
    EXPECT_EQ(refusal(missing), "File at path " + missing + " does not exist");

    const auto text = fixtures.textFile("notes.mp4", "not a movie");
    const std::string textRefusal = refusal(text.string());
    EXPECT_EQ(textRefusal.rfind("Failed to load " + text.string() + ": -", 0), 0u) << textRefusal;

    const std::string audioRefusal = refusal(fixtures.audioOnly().string());
    EXPECT_EQ(audioRefusal.rfind("Failed to set video stream -", 0), 0u) << audioRefusal;

    // A stream that does not say its frame rate would give NaN frame counts: refused.
    const std::string noRate = refusal(fixtures.frameIndexedClip().string(), fakeProbe({0, 0}, 40'000'000));
    EXPECT_EQ(noRate.rfind("Failed to set video stream -", 0), 0u) << noRate;
}

// A path with non-ASCII letters still opens and probes to 100 frames.
TEST(SimplerAssetTest, NonAsciiPathsOpen) {
    auto& fixtures = testing::SamplerFixtures::get();
    const auto renamed = fixtures.copyAs(fixtures.frameIndexedClip(), "Überblendung ñ.mkv");
    const SimplerAssetFfmpeg asset(renamed.string());
    EXPECT_EQ(asset.getFrameCount(), 100);
}

} // namespace
} // namespace quenlark::lumatrope
