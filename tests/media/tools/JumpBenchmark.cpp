#include "tests/media/tools/JumpBenchmark.h"

#include "platform/media/MediaFile.h"
#include "platform/media/ThreadedSampleReader.h"
#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

namespace media = platform::media;

// Each jump comes after reading 30 pictures from 0.1 s on.
constexpr std::int64_t readFrom = media::mediaTimeUnitsPerSecond / 10;
constexpr int picturesReadFirst = 30;
// A jump whose picture has not come by then counts as this long, and as missed.
constexpr auto longestWait = std::chrono::seconds(20);

struct JumpCase {
    const char* what;
    std::int64_t target;
    int passes;
    std::string mp4, transportStream;
};

struct Jumps {
    // Milliseconds of each pass until the target's picture came.
    std::vector<double> jump, freshOpen;
    int accurate = 0;
    int missed = 0;
};

std::int64_t seconds(double value) {
    return static_cast<std::int64_t>(value * media::mediaTimeUnitsPerSecond);
}

bool covers(const std::shared_ptr<media::VideoSample>& sample, std::int64_t time) {
    return sample && sample->time <= time && time <= sample->time + sample->duration;
}

// Seeks and reads one sample; the milliseconds until it came, or until the wait gave up.
double timeToPicture(media::SampleReader& reader, WaitingCallback& callback, std::int64_t target,
                     Jumps& jumps) {
    const auto start = Clock::now();
    reader.setCurrentPosition(target, 1);
    reader.readSample(1);
    const auto answer = callback.waitWithin(longestWait);
    const double milliseconds = secondsSince(start) * 1000.0;
    if (!answer)
        ++jumps.missed;
    else if (covers(*answer, target))
        ++jumps.accurate;
    return milliseconds;
}

// One pass: a second read from near the start, then the jump; and the same file opened
// afresh, seeking straight to the target. A reader whose wait gave up is let go with its
// read under way, which gives up too.
void measurePass(const std::string& path, std::int64_t target, Jumps& jumps) {
    {
        WaitingCallback callback;
        auto reader = media::ThreadedSampleReader::open(path, callback).reader;
        reader->setCurrentPosition(readFrom, 1);
        for (int picture = 0; picture < picturesReadFirst; ++picture) {
            reader->readSample(1);
            callback.wait();
        }
        jumps.jump.push_back(timeToPicture(*reader, callback, target, jumps));
    }
    WaitingCallback callback;
    const auto start = Clock::now();
    auto reader = media::ThreadedSampleReader::open(path, callback).reader;
    timeToPicture(*reader, callback, target, jumps);
    jumps.freshOpen.push_back(secondsSince(start) * 1000.0);
}

void compareJump(const JumpCase& jump) {
    Jumps inMp4, inTransportStream;
    // Alternating passes, so that a machine busy with something else weighs on both alike.
    for (int pass = 0; pass < jump.passes; ++pass) {
        measurePass(jump.mp4, jump.target, inMp4);
        measurePass(jump.transportStream, jump.target, inTransportStream);
    }
    std::printf(
        "%s: %d of %d pictures covered the target; none within %lld s: %d in MP4, %d in the transport "
        "stream\n",
        jump.what, inMp4.accurate + inTransportStream.accurate, 4 * jump.passes,
        static_cast<long long>(longestWait.count()), inMp4.missed, inTransportStream.missed);
    const std::string what = std::string(jump.what) +
                             " after a second read, until the target's picture comes: bare is the jump in "
                             "MP4, ours the jump in the MPEG transport stream";
    printPair(what.c_str(), median(inTransportStream.jump), median(inMp4.jump), "ms median",
              "a small factor, <= 2");
    std::printf("  opening afresh and seeking to the target: MP4 %.2f ms, MPEG transport stream %.2f ms\n",
                median(inMp4.freshOpen), median(inTransportStream.freshOpen));
}

// The clip as MP4 and copied into an MPEG transport stream; empty paths when the ffmpeg
// tool could not make them.
std::pair<std::string, std::string> cachedPair(const BenchmarkClip& clip, const std::string& transportName) {
    const auto mp4 = cachedClip(clip);
    const auto transportStream = mp4.empty() ? mp4 : cachedCopy(mp4, transportName, {"-f", "mpegts"});
    if (transportStream.empty())
        return {};
    return {mp4.string(), transportStream.string()};
}

} // namespace

bool runJumpBenchmark() {
    std::printf("1280 x 720 H.264 clips with a key frame every second, 110 s at 30 pictures a second and "
                "ten minutes at 25, made once by the ffmpeg tool as MP4 and copied into MPEG transport "
                "streams...\n");
    const BenchmarkClip clip{"1280 x 720 H.264",
                             "110s-720p-h264.mp4",
                             "testsrc2=s=1280x720:r=30:d=110",
                             {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"}};
    const BenchmarkClip longClip{
        "1280 x 720 H.264, ten minutes",
        "600s-720p25-h264.mp4",
        "testsrc2=s=1280x720:r=25:d=600",
        {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p"}};
    const auto [mp4, transportStream] = cachedPair(clip, "110s-720p-h264.ts");
    const auto [longMp4, longTransportStream] = cachedPair(longClip, "600s-720p25-h264.ts");
    if (transportStream.empty() || longTransportStream.empty()) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clips\n");
        return false;
    }
    const JumpCase jumps[] = {
        {"(i) a jump 50 s ahead", readFrom + seconds(50.0), 5, mp4, transportStream},
        {"(i) a jump 100 s ahead", readFrom + seconds(100.0), 5, mp4, transportStream},
        {"(j) a jump into the last second of the ten-minute clip, to 599.5 s", seconds(599.5), 3, longMp4,
         longTransportStream},
    };
    for (const auto& jump : jumps)
        compareJump(jump);
    return true;
}

} // namespace quenlark::lumatrope::testing
