/*
 * Compares the threaded reader with bare FFmpeg on 3840 x 2160 clips that the ffmpeg tool makes
 * once and cachedClip then reuses. For each clip in turn, sequentialDecoding measures whole-clip
 * decoding rates and processor time over alternating passes, and randomRequests measures the mean
 * time of frame-accurate seeks. Both report through printPair, which sets ours beside bare.
 */
#include "tests/media/tools/UhdBenchmark.h"

#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

constexpr int requestCount = 50;
constexpr double clipSeconds = 8.0;
constexpr int sequentialPasses = 5;
// Integer division gives 333,333 units for one frame at 30 frames a second. Only the bare seeks
// are given this value.
constexpr std::int64_t frameDuration = 10'000'000 / 30;

// Runs one pass and adds the processor time it used per frame, in milliseconds.
template <typename Pass>
double timedPass(Pass&& pass, int& frames, std::vector<double>& processorPerFrame) {
    const double processorBefore = processorSeconds();
    const double rate = pass(frames);
    // Processor time counts every thread, so work the decoder's threads do is included. The max
    // with 1 avoids dividing by zero when a pass yields no frames.
    processorPerFrame.push_back((processorSeconds() - processorBefore) * 1000.0 / std::max(frames, 1));
    return rate;
}

void sequentialDecoding(const BenchmarkClip& clip, const std::string& path) {
    std::vector<double> bareRates, ourRates, pairRatios, bareProcessor, ourProcessor;
    int bareFrames = 0, ourFrames = 0;
    // A first pass of each, untimed: the allocator keeps large pictures' memory only once
    // it has seen them freed, so whichever ran first would pay for every page of it.
    bareDecodingRate(path, 0, bareFrames);
    readerDecodingRate(path, ourFrames);
    // Each pass runs bare first and ours second, which keeps every pair close together in time.
    for (int pass = 0; pass < sequentialPasses; ++pass) {
        bareRates.push_back(timedPass([&](int& frames) { return bareDecodingRate(path, 0, frames); },
                                      bareFrames, bareProcessor));
        ourRates.push_back(timedPass([&](int& frames) { return readerDecodingRate(path, frames); }, ourFrames,
                                     ourProcessor));
        pairRatios.push_back(ourRates.back() / bareRates.back());
    }
    // The counts are those of the last timed pass, and -1 is printed when the two disagree.
    std::printf("(d) %s: %d frames decoded by both, median of %d alternating passes\n", clip.name,
                bareFrames == ourFrames ? ourFrames : -1, sequentialPasses);
    const std::string what =
        std::string("(d) ") + clip.name +
        " sequential decoding: bare with FFmpeg's default threading to decoded pictures, "
        "ours through the threaded reader to pictures the graphics device converts";
    // The ratio printed here is a ratio of the two medians. It is not the median of the per-pair
    // ratios shown below it.
    printPair(what.c_str(), median(ourRates), median(bareRates), "frames/s", ">= 0.9 and >= 60 frames/s");
    // Each pair ran within a second or two of itself, so its ratio shrugs off what other
    // programs on the machine did in between.
    std::printf("  median ratio of the alternating pairs: %.3f\n", median(pairRatios));
    std::printf("  processor time of all threads per frame: bare %.2f ms, ours %.2f ms (ratio %.3f)\n",
                median(bareProcessor), median(ourProcessor), median(ourProcessor) / median(bareProcessor));
}

void randomRequests(const BenchmarkClip& clip, const std::string& path) {
    // The upper bound of 7.9 s keeps every request at least 0.1 s, three frames, before the clip's
    // end.
    const auto times = randomTimes(requestCount, clipSeconds - 0.1);
    const double bareMean = bareRequestMean(path, times, frameDuration);
    // Both sides get the same times in the same order.
    const auto ours = readerRequests(path, times);
    std::printf("(e) %s: %d of %d requests answered with the covering frame\n", clip.name, ours.accurate,
                requestCount);
    const std::string what = std::string("(e) ") + clip.name +
                             " random frame-accurate requests: bare single-threaded seek and decode, ours "
                             "seek and read to pictures the graphics device converts";
    printPair(what.c_str(), ours.meanMilliseconds, bareMean, "ms mean", "<= 1.1, lower is better");
}

} // namespace

// One-second groups of pictures for the codecs that have them.
const std::vector<BenchmarkClip>& uhdClips() {
    // The prefix is "8s-". std::to_string(8.0) gives "8.000000", so the source ends in d=8.000000.
    // The static list is built from these only on the first call.
    const std::string prefix = std::to_string(int(clipSeconds)) + "s-";
    const std::string source = "testsrc2=s=3840x2160:r=30:d=" + std::to_string(clipSeconds);
    static const std::vector<BenchmarkClip> clips = {
        {"H.264 (x264 veryfast)",
         prefix + "uhd-h264.mp4",
         source,
         {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"}},
        {"HEVC (x265 veryfast)",
         prefix + "uhd-hevc.mp4",
         source,
         {"-c:v", "libx265", "-preset", "veryfast", "-g", "30", "-x265-params", "log-level=error", "-pix_fmt",
          "yuv420p", "-tag:v", "hvc1"}},
        {"ProRes 422 HQ",
         prefix + "uhd-prores-hq.mov",
         source,
         {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}},
    };
    return clips;
}

bool runUhdBenchmark() {
    std::printf("3840 x 2160 clips, %.0f s at 30 frames a second, made once by the ffmpeg tool...\n",
                clipSeconds);
    // Returns false at the first clip that cannot be made, after any earlier clips have already
    // printed their results.
    for (const auto& clip : uhdClips()) {
        const auto path = cachedClip(clip);
        if (path.empty()) {
            std::fprintf(stderr, "The ffmpeg tool could not make the %s clip\n", clip.name);
            return false;
        }
        sequentialDecoding(clip, path.string());
        randomRequests(clip, path.string());
    }
    return true;
}

} // namespace quenlark::lumatrope::testing
