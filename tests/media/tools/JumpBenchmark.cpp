#include "tests/media/tools/JumpBenchmark.h"

#include "platform/media/MediaFile.h"
#include "platform/media/ThreadedSampleReader.h"
#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"
#include "tests/platform/media/ProcessReads.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

namespace media = platform::media;

// Each jump comes after reading 30 pictures, from 0.1 s on unless the jump says otherwise.
constexpr std::int64_t readFrom = media::mediaTimeUnitsPerSecond / 10;
constexpr int picturesReadFirst = 30;
// A jump whose answer has not come by then counts as this long, and as missed.
constexpr auto longestWait = std::chrono::seconds(20);

// A clip in one container: the container as the figures name it, and the file.
struct ContainerFile {
    const char* container;
    std::string path;
};

struct JumpCase {
    const char* what;
    std::int64_t from = readFrom;
    std::int64_t target = 0;
    int passes = 0;
    ContainerFile bare, ours;
    const char* goal = "a small factor, <= 2";
};

struct Jumps {
    // Of each pass: the milliseconds until the jump was answered and the bytes the process
    // read meanwhile; the milliseconds from opening the file afresh to the answer there.
    std::vector<double> jump, bytesRead, freshOpen;
    // Answers with a picture covering the target, answers with no picture, and waits that
    // gave up.
    int covering = 0;
    int empty = 0;
    int missed = 0;
};

std::int64_t seconds(double value) {
    return static_cast<std::int64_t>(value * media::mediaTimeUnitsPerSecond);
}

bool covers(const std::shared_ptr<media::VideoSample>& sample, std::int64_t time) {
    return sample && sample->time <= time && time <= sample->time + sample->duration;
}

// Seeks and reads one sample; the milliseconds until the answer came, or until the wait gave up.
double timeToAnswer(media::SampleReader& reader, WaitingCallback& callback, std::int64_t target,
                    Jumps& jumps) {
    const auto start = Clock::now();
    reader.setCurrentPosition(target, 1);
    reader.readSample(1);
    const auto answer = callback.waitWithin(longestWait);
    const double milliseconds = secondsSince(start) * 1000.0;
    if (!answer)
        ++jumps.missed;
    else if (!*answer)
        ++jumps.empty;
    else if (covers(*answer, target))
        ++jumps.covering;
    return milliseconds;
}

// One pass: a second read, then the jump; and the same file opened afresh, seeking straight to
// the target. A reader whose wait gave up is let go with its read under way, which gives up too.
void measurePass(const std::string& path, const JumpCase& jump, Jumps& jumps) {
    {
        WaitingCallback callback;
        auto reader = media::ThreadedSampleReader::open(path, callback).reader;
        reader->setCurrentPosition(jump.from, 1);
        for (int picture = 0; picture < picturesReadFirst; ++picture) {
            reader->readSample(1);
            callback.wait();
        }
        const double bytesBefore = double(media::testing::bytesReadByThisProcess());
        jumps.jump.push_back(timeToAnswer(*reader, callback, jump.target, jumps));
        jumps.bytesRead.push_back(double(media::testing::bytesReadByThisProcess()) - bytesBefore);
    }
    WaitingCallback callback;
    const auto start = Clock::now();
    auto reader = media::ThreadedSampleReader::open(path, callback).reader;
    timeToAnswer(*reader, callback, jump.target, jumps);
    jumps.freshOpen.push_back(secondsSince(start) * 1000.0);
}

// The bare file's passes and ours, alternating, so that a machine busy with something else
// weighs on both alike.
std::pair<Jumps, Jumps> measureJumps(const JumpCase& jump) {
    Jumps bare, ours;
    for (int pass = 0; pass < jump.passes; ++pass) {
        measurePass(jump.bare.path, jump, bare);
        measurePass(jump.ours.path, jump, ours);
    }
    return {bare, ours};
}

// How many of the answers, after the jumps and the fresh openings alike, were as `counted` says.
void printAnswers(const JumpCase& jump, int count, const char* counted, const Jumps& bare,
                  const Jumps& ours) {
    std::printf("%s: %d of %d %s; none within %lld s: %d in %s, %d in %s\n", jump.what, count,
                4 * jump.passes, counted, static_cast<long long>(longestWait.count()), bare.missed,
                jump.bare.container, ours.missed, jump.ours.container);
}

void printJumpTimes(const JumpCase& jump, const char* until, const Jumps& bare, const Jumps& ours) {
    const std::string what = std::string(jump.what) + " after a second read, until " + until +
                             ": bare is the jump in " + jump.bare.container + ", ours the jump in " +
                             jump.ours.container;
    printPair(what.c_str(), median(ours.jump), median(bare.jump), "ms median", jump.goal);
}

void printFreshOpens(const JumpCase& jump, const Jumps& bare, const Jumps& ours) {
    std::printf("  opening afresh and seeking to the target: in %s %.2f ms, in %s %.2f ms\n",
                jump.bare.container, median(bare.freshOpen), jump.ours.container, median(ours.freshOpen));
}

void compareJumpToPicture(const JumpCase& jump) {
    const auto [bare, ours] = measureJumps(jump);
    printAnswers(jump, bare.covering + ours.covering, "pictures covered the target", bare, ours);
    printJumpTimes(jump, "the target's picture comes", bare, ours);
    printFreshOpens(jump, bare, ours);
}

double megabytes(double bytes) {
    return bytes / 1e6;
}

// A jump past the file's end is answered with no picture: what it costs is the time until the
// answer and the bytes read on the way, against the file's size.
void compareJumpPastTheEnd(const JumpCase& jump) {
    const auto [bare, ours] = measureJumps(jump);
    printAnswers(jump, bare.empty + ours.empty, "answered with no picture", bare, ours);
    printJumpTimes(jump, "the reader answers", bare, ours);
    const std::string what = std::string(jump.what) + ", the bytes the process read until the answer";
    printPair(what.c_str(), megabytes(median(ours.bytesRead)), megabytes(median(bare.bytesRead)), "MB median",
              "the last groups of pictures, far below the file");
    std::printf("  the files: %s %.1f MB, %s %.1f MB\n", jump.bare.container,
                megabytes(double(std::filesystem::file_size(jump.bare.path))), jump.ours.container,
                megabytes(double(std::filesystem::file_size(jump.ours.path))));
    printFreshOpens(jump, bare, ours);
}

// The clip as MP4 and copied into the container the muxer arguments name; empty paths when the
// ffmpeg tool could not make them.
std::pair<std::string, std::string> cachedPair(const BenchmarkClip& clip, const std::string& copyName,
                                               const std::vector<std::string>& muxerArguments) {
    const auto mp4 = cachedClip(clip);
    const auto copy = mp4.empty() ? mp4 : cachedCopy(mp4, copyName, muxerArguments);
    if (copy.empty())
        return {};
    return {mp4.string(), copy.string()};
}

BenchmarkClip h264Clip(const char* name, const std::string& fileName, const std::string& source,
                       const std::vector<std::string>& groupArguments) {
    std::vector<std::string> encoderArguments{"-c:v",     "libx264",  "-preset",
                                              "veryfast", "-pix_fmt", "yuv420p"};
    encoderArguments.insert(encoderArguments.end(), groupArguments.begin(), groupArguments.end());
    return {name, fileName, source, encoderArguments};
}

} // namespace

bool runJumpBenchmark() {
    std::printf("1280 x 720 H.264 clips made once by the ffmpeg tool as MP4: 110 s at 30 pictures a second "
                "and ten minutes at 25 with a key frame every second, copied into MPEG transport streams, "
                "and 20 s at 25 with a key frame every 10 s, copied into Matroska...\n");
    const auto clip =
        h264Clip("1280 x 720 H.264", "110s-720p-h264.mp4", "testsrc2=s=1280x720:r=30:d=110", {"-g", "30"});
    const auto longClip = h264Clip("1280 x 720 H.264, ten minutes", "600s-720p25-h264.mp4",
                                   "testsrc2=s=1280x720:r=25:d=600", {"-g", "25"});
    const auto longGroupClip =
        h264Clip("1280 x 720 H.264, a key frame every 10 s", "20s-720p25-h264-g250.mp4",
                 "testsrc2=s=1280x720:r=25:d=20", {"-g", "250", "-keyint_min", "250", "-sc_threshold", "0"});
    const std::vector<std::string> transportStream{"-f", "mpegts"};
    const auto [mp4, ts] = cachedPair(clip, "110s-720p-h264.ts", transportStream);
    const auto [longMp4, longTs] = cachedPair(longClip, "600s-720p25-h264.ts", transportStream);
    const auto [longGroupMp4, longGroupMkv] =
        cachedPair(longGroupClip, "20s-720p25-h264-g250.mkv", {"-f", "matroska"});
    if (ts.empty() || longTs.empty() || longGroupMkv.empty()) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clips\n");
        return false;
    }
    const ContainerFile mp4File{"MP4", mp4}, tsFile{"the MPEG transport stream", ts};
    const ContainerFile longMp4File{"MP4", longMp4}, longTsFile{"the MPEG transport stream", longTs};
    const JumpCase jumpsToPictures[] = {
        {.what = "(i) a jump 50 s ahead",
         .target = readFrom + seconds(50.0),
         .passes = 5,
         .bare = mp4File,
         .ours = tsFile},
        {.what = "(i) a jump 100 s ahead",
         .target = readFrom + seconds(100.0),
         .passes = 5,
         .bare = mp4File,
         .ours = tsFile},
        {.what = "(j) a jump into the last second of the ten-minute clip, to 599.5 s",
         .target = seconds(599.5),
         .passes = 3,
         .bare = longMp4File,
         .ours = longTsFile},
    };
    for (const auto& jump : jumpsToPictures)
        compareJumpToPicture(jump);
    compareJumpPastTheEnd({.what = "(k) a jump far past the end of the ten-minute clip, to 5,000 s",
                           .target = seconds(5000.0),
                           .passes = 3,
                           .bare = longMp4File,
                           .ours = longTsFile,
                           .goal = "a small factor"});
    // The second read, from 8 s, leaves the reader at 9.2 s: the jump is a short one ahead.
    compareJumpToPicture({.what = "(l) a jump from 9.2 s to 9.97 s, just before the key frame at 10 s",
                          .from = seconds(8.0),
                          .target = seconds(9.97),
                          .passes = 5,
                          .bare = {"Matroska", longGroupMkv},
                          .ours = {"MP4", longGroupMp4}});
    return true;
}

} // namespace quenlark::lumatrope::testing
