#include "tests/media/tools/JumpBenchmark.h"

#include "platform/media/MediaFile.h"
#include "platform/media/ThreadedSampleReader.h"
#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

namespace media = platform::media;

// Each jump comes after reading 30 pictures, a second, from 0.1 s on.
constexpr std::int64_t readFrom = media::mediaTimeUnitsPerSecond / 10;
constexpr int picturesReadFirst = 30;
constexpr double jumpSeconds[] = {50.0, 100.0};
constexpr int passes = 5;

struct Jumps {
    // Milliseconds of each pass until the target's picture came.
    std::vector<double> jump, freshOpen;
    int accurate = 0;
};

bool covers(const std::shared_ptr<media::VideoSample>& sample, std::int64_t time) {
    return sample && sample->time <= time && time <= sample->time + sample->duration;
}

// Seeks and reads one sample; the milliseconds until it came.
double timeToPicture(media::SampleReader& reader, WaitingCallback& callback, std::int64_t target,
                     int& accurate) {
    const auto start = Clock::now();
    reader.setCurrentPosition(target, 1);
    reader.readSample(1);
    const bool hit = covers(callback.wait(), target);
    const double milliseconds = secondsSince(start) * 1000.0;
    accurate += hit ? 1 : 0;
    return milliseconds;
}

// One pass: a second read from near the start, then the jump; and the same file opened
// afresh, seeking straight to the target.
void measurePass(const std::string& path, std::int64_t target, Jumps& jumps) {
    {
        WaitingCallback callback;
        auto reader = media::ThreadedSampleReader::open(path, callback).reader;
        reader->setCurrentPosition(readFrom, 1);
        for (int picture = 0; picture < picturesReadFirst; ++picture) {
            reader->readSample(1);
            callback.wait();
        }
        jumps.jump.push_back(timeToPicture(*reader, callback, target, jumps.accurate));
    }
    WaitingCallback callback;
    const auto start = Clock::now();
    auto reader = media::ThreadedSampleReader::open(path, callback).reader;
    timeToPicture(*reader, callback, target, jumps.accurate);
    jumps.freshOpen.push_back(secondsSince(start) * 1000.0);
}

void compareJump(double seconds, const std::string& mp4, const std::string& transportStream) {
    const std::int64_t target =
        readFrom + static_cast<std::int64_t>(seconds * media::mediaTimeUnitsPerSecond);
    Jumps inMp4, inTransportStream;
    // Alternating passes, so that a machine busy with something else weighs on both alike.
    for (int pass = 0; pass < passes; ++pass) {
        measurePass(mp4, target, inMp4);
        measurePass(transportStream, target, inTransportStream);
    }
    std::printf("(i) %.0f s ahead: %d of %d pictures covered the target\n", seconds,
                inMp4.accurate + inTransportStream.accurate, 4 * passes);
    const std::string what = "(i) a jump " + std::to_string(int(seconds)) +
                             " s ahead after a second read, until the target's picture comes: bare is the "
                             "jump in MP4, ours the jump in the MPEG transport stream";
    printPair(what.c_str(), median(inTransportStream.jump), median(inMp4.jump), "ms median",
              "a small factor, <= 2");
    std::printf("  opening afresh and seeking to the target: MP4 %.2f ms, MPEG transport stream %.2f ms\n",
                median(inMp4.freshOpen), median(inTransportStream.freshOpen));
}

} // namespace

bool runJumpBenchmark() {
    std::printf("A 110 s 1280 x 720 H.264 clip with a key frame every second, made once by the ffmpeg tool "
                "as MP4 and copied into an MPEG transport stream...\n");
    const BenchmarkClip clip{"1280 x 720 H.264",
                             "110s-720p-h264.mp4",
                             "testsrc2=s=1280x720:r=30:d=110",
                             {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"}};
    const auto mp4 = cachedClip(clip);
    const auto transportStream = mp4.empty() ? mp4 : cachedCopy(mp4, "110s-720p-h264.ts", {"-f", "mpegts"});
    if (transportStream.empty()) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clips\n");
        return false;
    }
    for (const double seconds : jumpSeconds)
        compareJump(seconds, mp4.string(), transportStream.string());
    return true;
}

} // namespace quenlark::lumatrope::testing
