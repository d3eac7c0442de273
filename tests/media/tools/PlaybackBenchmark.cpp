#include "tests/media/tools/PlaybackBenchmark.h"

#include "media/backend/VideoBackend.h"
#include "media/reader/FfmpegVideoReader.h"
#include "tests/media/support/BareDecoder.h"
#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

constexpr int requestsPerSecond = 60;
// Three seconds of requests, the last one included.
constexpr int playbackRequests = 3 * requestsPerSecond + 1;

const std::vector<BenchmarkClip>& playbackClips() {
    const std::string fullHd = "testsrc2=s=1920x1080:r=60:d=4", uhd = "testsrc2=s=3840x2160:r=60:d=4";
    static const std::vector<BenchmarkClip> clips = {
        {"1080p60 H.264 (x264)", "4s-60-1080p-h264.mp4", fullHd, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"4K60 H.264 (x264 veryfast)",
         "4s-60-uhd-h264.mp4",
         uhd,
         {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"}},
        {"4K60 HEVC (x265 veryfast)",
         "4s-60-uhd-hevc.mp4",
         uhd,
         {"-c:v", "libx265", "-preset", "veryfast", "-x265-params", "log-level=error", "-pix_fmt", "yuv420p",
          "-tag:v", "hvc1"}},
        {"4K60 ProRes 422 HQ",
         "4s-60-uhd-prores-hq.mov",
         uhd,
         {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}},
    };
    return clips;
}

struct Playback {
    double firstPictureSeconds = -1.0;
    // Of the requests after the first picture's, those answered with a newer picture.
    int requestsAfterFirst = 0;
    int newerPictures = 0;

    double share() const { return requestsAfterFirst > 0 ? double(newerPictures) / requestsAfterFirst : 0.0; }
};

constexpr auto tick = std::chrono::microseconds(1'000'000 / requestsPerSecond);

// Launched at 0 and asked 60 times a second for the clip's time, taking what the reader has
// as the player's frame does (without converting it).
Playback playFromLaunch(FfmpegVideoReader& reader) {
    Playback playback;
    const auto launch = Clock::now();
    std::int64_t shown = -1;
    for (int request = 0; request < playbackRequests; ++request) {
        std::this_thread::sleep_until(launch + request * tick);
        reader.request(request * platform::media::mediaTimeUnitsPerSecond / requestsPerSecond);
        const auto sample = reader.takeSample();
        if (playback.firstPictureSeconds >= 0.0) {
            ++playback.requestsAfterFirst;
            playback.newerPictures += sample && sample->time > shown ? 1 : 0;
        } else if (sample) {
            playback.firstPictureSeconds = secondsSince(launch);
        }
        if (sample)
            shown = std::max(shown, sample->time);
    }
    return playback;
}

// The reader opened as a clip player opens it, then played from a launch twice: the second
// launch finds the decoder warm, as a clip launched again while it plays does.
std::pair<Playback, Playback> playThroughReader(const std::string& path) {
    const auto backend = VideoBackend::create(0);
    FfmpegVideoReader reader;
    if (!reader.open(backend->getAsset({path})))
        return {};
    const Playback first = playFromLaunch(reader);
    return {first, playFromLaunch(reader)};
}

// Bare FFmpeg with its default threading: its first picture after opening, and the share of
// 60 requests a second its decoding rate could answer.
Playback bareDecoderPace(const std::string& path) {
    BareDecoder bare(path, 0);
    Playback pace;
    const auto start = Clock::now();
    int frames = bare.next() >= 0 ? 1 : 0;
    pace.firstPictureSeconds = secondsSince(start);
    while (bare.next() >= 0)
        ++frames;
    const double rate = frames / secondsSince(start);
    pace.requestsAfterFirst = playbackRequests - 1;
    pace.newerPictures = int(std::min(1.0, rate / requestsPerSecond) * pace.requestsAfterFirst);
    return pace;
}

void printPlayback(const char* clip, const char* cores, const Playback& bare, const Playback& ours,
                   const char* launch) {
    std::printf("(f) %s, %s, %s: time from the launch to the first picture\n"
                "  bare:  %7.3f s (its first picture after opening)\n"
                "  ours:  %7.3f s (goal <= 0.1 s at 1080p, <= 0.2 s at 4K on 8 cores)\n",
                clip, cores, launch, bare.firstPictureSeconds, ours.firstPictureSeconds);
    std::printf("(g) %s, %s, %s: share of the 60 Hz requests after the first picture answered with a "
                "newer one\n"
                "  bare:  %6.1f %% (its decoding rate against 60 a second)\n"
                "  ours:  %6.1f %% (%d of %d; goal >= 85 %% on 8 cores)\n",
                clip, cores, launch, 100.0 * bare.share(), 100.0 * ours.share(), ours.newerPictures,
                ours.requestsAfterFirst);
}

void playEachClip(const std::vector<std::string>& paths, const char* cores) {
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const char* clip = playbackClips()[index].name;
        const Playback bare = bareDecoderPace(paths[index]);
        const auto [first, again] = playThroughReader(paths[index]);
        printPlayback(clip, cores, bare, first, "first launch after opening");
        printPlayback(clip, cores, bare, again, "launched again");
    }
}

// Keeps the calling process to the first of the cores it may use.
bool pinToFirstAllowedCore() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (!CPU_ISSET(core, &allowed))
            continue;
        cpu_set_t firstCore;
        CPU_ZERO(&firstCore);
        CPU_SET(core, &firstCore);
        return sched_setaffinity(0, sizeof(firstCore), &firstCore) == 0;
    }
    return false;
}

// Runs the plays in a process of their own, pinned to the first core it may use when
// `oneCore` is set: decoders size their threads by the cores the process may use when they
// first look.
bool playInChildProcess(const std::vector<std::string>& paths, bool oneCore) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (oneCore && !pinToFirstAllowedCore())
            _exit(1);
        playEachClip(paths, oneCore ? "on the first core alone" : "on all cores");
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool runPlaybackBenchmark() {
    std::printf("4 s clips at 60 pictures a second, made once by the ffmpeg tool, played from 0 with "
                "%d requests, 60 a second...\n",
                playbackRequests);
    std::vector<std::string> paths;
    for (const auto& clip : playbackClips()) {
        const auto path = cachedClip(clip);
        if (path.empty()) {
            std::fprintf(stderr, "The ffmpeg tool could not make the %s clip\n", clip.name);
            return false;
        }
        paths.push_back(path.string());
    }
    return playInChildProcess(paths, false) && playInChildProcess(paths, true);
}

} // namespace quenlark::lumatrope::testing
