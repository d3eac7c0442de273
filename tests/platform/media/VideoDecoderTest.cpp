// The FFmpeg layer on files made by the ffmpeg tool: times, durations, accurate seeks,
// the NV12 block, and what it says of files it cannot decode.
#include "platform/media/VideoDecoder.h"
#include "platform/media/MediaFile.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/platform/media/ProcessReads.h"
#include "tests/platform/media/RampSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::bytesReadByThisProcess;
using testing::centreLuma;
using testing::MediaFixtures;
using testing::middleOfFrame;
using testing::openDecoder;
using testing::rampFrameOf;
using testing::rampFrames;
using testing::rampFrameTime;
using testing::rampLuma;

TEST(VideoDecoderTest, SamplesStartAtZeroTouchAndShowTheRampInOrder) {
    auto& fixtures = MediaFixtures::get();
    for (const auto& path : {fixtures.ramp("H.264"), fixtures.transportStreamRamp(),
                             fixtures.programStreamRamp(), fixtures.rawStreamRamp()}) {
        SCOPED_TRACE(path.filename().string());
        auto decoder = openDecoder(path);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->getFrameSize(), glm::ivec2(320, 240));
        std::vector<std::unique_ptr<VideoSample>> samples;
        while (auto sample = decoder->readNext())
            samples.push_back(std::move(sample));
        ASSERT_EQ(samples.size(), std::size_t(rampFrames));
        for (int n = 0; n < rampFrames; ++n) {
            const auto& sample = *samples[std::size_t(n)];
            EXPECT_EQ(sample.time, n * rampFrameTime) << "frame " << n;
            EXPECT_GT(sample.duration, 0) << "frame " << n;
            if (n + 1 < rampFrames) {
                EXPECT_GE(sample.time + sample.duration, samples[std::size_t(n + 1)]->time) << "frame " << n;
            }
            EXPECT_NEAR(centreLuma(sample), rampLuma(n), 1) << "frame " << n;
        }
        EXPECT_FALSE(decoder->readNext()) << "the end stays the end until a seek";
    }
}

TEST(VideoDecoderTest, SeekDeliversTheLastSampleStartingAtOrBeforeTheTime) {
    struct Case {
        double seconds;
        int frame; // -1: the end of the stream
    };
    // Forward, back, past the only key frame by more than 2 s, exact frame starts,
    // before the start and after the end.
    const Case cases[] = {{0.5 / 25, 0},   {30.5 / 25, 30}, {7.5 / 25, 7},   {59.5 / 25, 59},
                          {1.0, 25},       {2.36, 59},      {-0.5, 0},       {0.0, 0},
                          {2.4 + 0.5, -1}, {12.0, -1},      {45.0 / 25, 45}, {1.0 / 25 - 1e-7, 0}};
    auto& fixtures = MediaFixtures::get();
    for (const auto& path : {fixtures.ramp("H.264"), fixtures.transportStreamRamp(),
                             fixtures.programStreamRamp(), fixtures.rawStreamRamp()}) {
        auto decoder = openDecoder(path);
        ASSERT_TRUE(decoder);
        for (const auto& each : cases) {
            SCOPED_TRACE(path.filename().string() + " at " + std::to_string(each.seconds) + " s");
            const auto time = static_cast<std::int64_t>(each.seconds * mediaTimeUnitsPerSecond);
            decoder->seek(time);
            auto sample = decoder->readNext();
            if (each.frame < 0) {
                EXPECT_FALSE(sample);
                continue;
            }
            ASSERT_TRUE(sample);
            EXPECT_EQ(sample->time, each.frame * rampFrameTime);
            EXPECT_EQ(rampFrameOf(*sample), each.frame);
            auto next = decoder->readNext();
            if (each.frame + 1 < rampFrames) {
                ASSERT_TRUE(next);
                EXPECT_EQ(rampFrameOf(*next), each.frame + 1) << "reading on after the seek";
            }
        }
    }
}

// Codecs whose pictures all stand alone, where the picture after the wanted one is read
// but not decoded, beside FFV1, whose pictures are decoded ahead: each jump delivers the
// covering frame with its time and its whole duration, and reading on goes frame by frame.
TEST(VideoDecoderTest, JumpsInCodecsOfStandAlonePicturesDeliverTheCoveringFrameAndItsDuration) {
    struct Jump {
        std::int64_t time;
        int frame; // -1: the end of the stream
    };
    // Inside a frame, on a frame's start, just before one, before the start, back, the last
    // frame and past the end.
    const Jump jumps[] = {{30 * rampFrameTime + rampFrameTime / 2, 30},
                          {12 * rampFrameTime, 12},
                          {41 * rampFrameTime - 1, 40},
                          {-rampFrameTime, 0},
                          {5 * rampFrameTime + 1, 5},
                          {59 * rampFrameTime + rampFrameTime / 2, 59},
                          {60 * rampFrameTime + 1, -1},
                          {0, 0}};
    const std::filesystem::path paths[] = {
        MediaFixtures::get().ramp("ProRes"), MediaFixtures::get().ramp("DNxHR"),
        MediaFixtures::get().ramp("HAP Q"),  MediaFixtures::get().ramp("MJPEG"),
        MediaFixtures::get().ramp("FFV1"),   MediaFixtures::get().largeRamp("ProRes")};
    for (const auto& path : paths) {
        auto decoder = openDecoder(path);
        ASSERT_TRUE(decoder) << path;
        for (const auto& jump : jumps) {
            SCOPED_TRACE(path.filename().string() + " at " + std::to_string(jump.time));
            decoder->seek(jump.time);
            for (int frame = jump.frame; frame <= jump.frame + 2 && frame < rampFrames; ++frame) {
                auto sample = decoder->readNext();
                if (frame < 0) {
                    EXPECT_FALSE(sample);
                    break;
                }
                ASSERT_TRUE(sample) << "frame " << frame;
                EXPECT_EQ(sample->time, frame * rampFrameTime) << "frame " << frame;
                EXPECT_EQ(sample->duration, rampFrameTime) << "frame " << frame;
                EXPECT_EQ(rampFrameOf(*sample), frame);
            }
        }
    }
}

// A 12-second ramp at 25 frames a second, whose frame n shows luma 16 + 3 (n mod 64) on its
// left half and 16 + 3 (n / 64) on its right, above a strip of noise that makes each picture
// a few kilobytes, as camera pictures are larger than a container's packs.
const std::string longRampSource =
    "color=c=black:s=160x120:r=25:d=12,format=yuv420p,"
    "geq=lum='if(lt(X,W/2),16+3*mod(N,64),16+3*floor(N/64))':cb=128:cr=128,split[ramp][strip];"
    "[strip]crop=iw:24:0:ih-24,noise=alls=100:allf=t[noise];[ramp][noise]overlay=0:H-24";
constexpr int longRampKeyFrameInterval = 25;

// The long ramp with a key frame every second, in the encoder's codec.
std::vector<std::string> longRampArguments(const std::vector<std::string>& encoder) {
    std::vector<std::string> arguments{
        "-f", "lavfi", "-i", longRampSource, "-sc_threshold",
        "0",  "-bf",   "2",  "-g",           std::to_string(longRampKeyFrameInterval)};
    arguments.insert(arguments.end(), encoder.begin(), encoder.end());
    return arguments;
}

// The long ramp in H.264, encoded once and copied into the container the muxer arguments name.
std::filesystem::path longH264RampIn(const std::string& fileName, const std::vector<std::string>& muxer) {
    auto& fixtures = MediaFixtures::get();
    const auto encoded = fixtures.make("long-ramp.mp4", longRampArguments({"-c:v", "libx264", "-qp", "0"}));
    if (encoded.empty())
        return {};
    std::vector<std::string> arguments{"-i", encoded.string(), "-c", "copy"};
    arguments.insert(arguments.end(), muxer.begin(), muxer.end());
    return fixtures.make(fileName, arguments);
}

int longRampFrameOf(const VideoSample& sample) {
    const auto& frame = sample.frame;
    const auto lumaAt = [&](int x) {
        return frame
            .getData()[std::size_t(frame.getPitch()) * std::size_t(frame.getSize().y / 2) + std::size_t(x)];
    };
    const auto stepOf = [](int luma) { return static_cast<int>(std::lround((luma - rampLuma(0)) / 3.0)); };
    return stepOf(lumaAt(frame.getSize().x * 3 / 4)) * 64 + stepOf(lumaAt(frame.getSize().x / 4));
}

struct Container {
    const char* what;
    std::filesystem::path path;
    // False for a file without an index to seek with, where a seek decodes from the start.
    bool indexed = true;
};

// The long ramp in containers that index their key frames only as far as they have been read
// or searched (transport streams, program streams, Matroska without cues), or not at all (a
// raw stream), beside MP4, whose index lists every picture.
std::vector<Container> longRampContainers() {
    return {
        {"MP4", longH264RampIn("long.mp4", {})},
        {"MPEG-TS", longH264RampIn("long.ts", {"-f", "mpegts"})},
        {"M2TS", longH264RampIn("long.m2ts", {"-f", "mpegts", "-mpegts_m2ts_mode", "1"})},
        {"Matroska without cues", longH264RampIn("long.mkv", {"-f", "matroska", "-seekable", "0"})},
        {"MPEG-PS", MediaFixtures::get().make(
                        "long.mpg", longRampArguments({"-c:v", "mpeg2video", "-q:v", "1", "-f", "vob"}))},
        {"raw H.264", longH264RampIn("long.264", {"-f", "h264"}), false},
    };
}

// A seek lands where the container can put it, often past a key frame: the packets before
// the next key frame are not decoded, so that a seek decodes the pictures from the key frame
// before the target on, fewer than a group of pictures.
TEST(VideoDecoderTest, ASeekDecodesNothingBeforeTheKeyFrameItStartsFrom) {
    constexpr int target = 10 * longRampKeyFrameInterval + 5;
    for (const auto& container : longRampContainers()) {
        SCOPED_TRACE(container.what);
        ASSERT_FALSE(container.path.empty()) << "the ffmpeg tool could not write it";
        if (!container.indexed)
            continue;
        auto decoder = openDecoder(container.path);
        ASSERT_TRUE(decoder);
        decoder->seek(middleOfFrame(target));
        auto sample = decoder->readNext();
        ASSERT_TRUE(sample);
        EXPECT_EQ(longRampFrameOf(*sample), target);
        EXPECT_LT(decoder->getDecodedPacketCount(), longRampKeyFrameInterval);
    }
}

// After reading near the start, a jump far ahead decodes no more than a seek there in a
// freshly opened file, and delivers the frame covering the time.
TEST(VideoDecoderTest, ALongJumpAheadDecodesNoMoreThanASeekInEveryContainer) {
    // The second jump comes after a jump back, when the index may know of pictures around
    // the first jump's target and of none on the way to the second's.
    const int targets[] = {10 * longRampKeyFrameInterval + 10, 8 * longRampKeyFrameInterval + 10};
    for (const auto& container : longRampContainers()) {
        SCOPED_TRACE(container.what);
        ASSERT_FALSE(container.path.empty()) << "the ffmpeg tool could not write it";
        auto decoder = openDecoder(container.path);
        ASSERT_TRUE(decoder);
        for (const int target : targets) {
            SCOPED_TRACE("to frame " + std::to_string(target));
            auto fresh = openDecoder(container.path);
            ASSERT_TRUE(fresh);
            fresh->seek(middleOfFrame(target));
            ASSERT_TRUE(fresh->readNext());
            const std::int64_t seekCost = fresh->getDecodedPacketCount();

            decoder->seek(mediaTimeUnitsPerSecond / 10);
            for (int frame = 2; frame < 5; ++frame) {
                auto sample = decoder->readNext();
                ASSERT_TRUE(sample);
                EXPECT_EQ(longRampFrameOf(*sample), frame);
            }
            const std::int64_t before = decoder->getDecodedPacketCount();
            decoder->seek(middleOfFrame(target));
            auto sample = decoder->readNext();
            ASSERT_TRUE(sample);
            EXPECT_EQ(sample->time, target * rampFrameTime);
            EXPECT_EQ(longRampFrameOf(*sample), target);
            EXPECT_LE(decoder->getDecodedPacketCount() - before, seekCost) << "packets decoded for the jump";
        }
    }
}

TEST(VideoDecoderTest, AShortJumpAheadWithoutAKeyFrameOnTheWayReadsOn) {
    auto decoder = openDecoder(longH264RampIn("long.mp4", {}));
    ASSERT_TRUE(decoder);
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(decoder->readNext());
    constexpr int target = longRampKeyFrameInterval - 5;
    const std::int64_t before = decoder->getDecodedPacketCount();
    decoder->seek(middleOfFrame(target));
    auto sample = decoder->readNext();
    ASSERT_TRUE(sample);
    EXPECT_EQ(longRampFrameOf(*sample), target);
    EXPECT_LT(decoder->getDecodedPacketCount() - before, target) << "decoded again from the key frame at 0";
}

TEST(VideoDecoderTest, DurationAndFrameRateOfTheRamp) {
    auto file = MediaFile::open(MediaFixtures::get().ramp("H.264").string());
    ASSERT_TRUE(file);
    EXPECT_NEAR(double(file->getDuration()), 2.4 * mediaTimeUnitsPerSecond, double(rampFrameTime));
    auto decoder = openDecoder(MediaFixtures::get().ramp("H.264"));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(double(decoder->getFrameRate().numerator) / decoder->getFrameRate().denominator, 25.0);
}

TEST(VideoDecoderTest, OddSizedPictureFillsTheContiguousBlock) {
    auto decoder = openDecoder(MediaFixtures::get().oddSize());
    ASSERT_TRUE(decoder);
    auto sample = decoder->readNext();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->frame.getSize(), glm::ivec2(321, 241));
    EXPECT_EQ(sample->frame.getPitch(), 384);
    EXPECT_EQ(sample->frame.getLength(), 384u * (241u + 121u));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sample->frame.getData()) % 64, 0u);
    // The converter's reading of the block finds the picture's height.
    EXPECT_EQ(int((sample->frame.getLength() / 384) / 1.5), 241);
}

TEST(VideoDecoderTest, FilesWithoutDecodableVideoAreRefused) {
    auto& fixtures = MediaFixtures::get();
    struct Case {
        const char* what;
        std::filesystem::path path;
        OpenStatus status;
    };
    const Case cases[] = {
        {"missing", fixtures.freshPath("missing.mp4"), OpenStatus::NoSource},
        {"empty path", {}, OpenStatus::NoSource},
        {"zero length", fixtures.empty(), OpenStatus::NoSource},
        {"text named .mp4", fixtures.textAsMp4(), OpenStatus::NoSource},
        {"random bytes", fixtures.garbage(), OpenStatus::NoSource},
        {"MP4 cut in half", fixtures.cutInHalf(fixtures.ramp("H.264")), OpenStatus::NoSource},
        {"audio only", fixtures.audioOnly(), OpenStatus::NoDecoder},
        {"65535 x 65535 header", fixtures.rawHeader(65535, 65535), OpenStatus::NoSource},
        {"20000 x 100 header", fixtures.rawHeader(20000, 100), OpenStatus::NoDecoder},
    };
    for (const auto& each : cases) {
        auto opened = VideoDecoder::open(each.path.string());
        EXPECT_EQ(opened.status, each.status) << each.what;
        EXPECT_FALSE(opened.decoder) << each.what;
    }
}

// A recording begun inside a group of pictures tells its picture size only at its first key
// frame, which may come later than FFmpeg reads when it opens a file (7 s in a transport
// stream): the file is read further for it, and opens.
TEST(VideoDecoderTest, AFileWhoseFirstKeyFrameComesManySecondsInOpensAndShowsIt) {
    constexpr int keyFrame = 250;
    auto& fixtures = MediaFixtures::get();
    const auto whole = fixtures.make(
        "long-groups.ts", {"-f", "lavfi", "-i", longRampSource, "-c:v", "libx264", "-qp", "0", "-bf", "2",
                           "-g", std::to_string(keyFrame), "-sc_threshold", "0", "-f", "mpegts"});
    ASSERT_FALSE(whole.empty()) << "the ffmpeg tool could not write it";
    constexpr std::size_t transportPacket = 188;
    const std::size_t firstSecond = std::filesystem::file_size(whole) / 12;
    auto decoder = openDecoder(fixtures.fromByte(whole, firstSecond / transportPacket * transportPacket));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->getFrameSize(), glm::ivec2(160, 120));
    auto sample = decoder->readNext();
    ASSERT_TRUE(sample);
    EXPECT_EQ(longRampFrameOf(*sample), keyFrame);
    EXPECT_GT(sample->time, 8 * mediaTimeUnitsPerSecond);
}

// A time far past the end of a transport stream is searched for from where the file ends: a
// jump there reads the file's last groups, not the whole file.
TEST(VideoDecoderTest, AJumpFarPastTheEndOfATransportStreamReadsOnlyItsLastGroups) {
    const auto path = longH264RampIn("long.ts", {"-f", "mpegts"});
    ASSERT_FALSE(path.empty()) << "the ffmpeg tool could not write it";
    auto decoder = openDecoder(path);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->readNext());
    const std::int64_t before = bytesReadByThisProcess();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    decoder->seek(1000 * mediaTimeUnitsPerSecond);
    EXPECT_FALSE(decoder->readNext()) << "past the last picture";
    EXPECT_LT(bytesReadByThisProcess() - before, std::int64_t(std::filesystem::file_size(path)) / 3);
    decoder->seek(middleOfFrame(100));
    auto sample = decoder->readNext();
    ASSERT_TRUE(sample);
    EXPECT_EQ(longRampFrameOf(*sample), 100);
}

TEST(VideoDecoderTest, TransportStreamCutInHalfPlaysWhatItHoldsThenEnds) {
    auto& fixtures = MediaFixtures::get();
    auto decoder = openDecoder(fixtures.cutInHalf(fixtures.transportStreamRamp()));
    ASSERT_TRUE(decoder);
    int count = 0;
    while (auto sample = decoder->readNext()) {
        EXPECT_GT(sample->duration, 0);
        ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_LT(count, rampFrames);
    decoder->seek(0);
    EXPECT_TRUE(decoder->readNext()) << "a seek back finds the start again";
}

} // namespace
} // namespace quenlark::platform::media
