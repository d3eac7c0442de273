#include "tests/media/tools/LaunchBenchmark.h"

#include "foundation/live/model/LiveState.h"
#include "media/backend/FfmpegBackend.h"
#include "media/players/FfmpegSessionViewPlayer.h"
#include "media/tracks/TrackPlayers.h"
#include "platform/media/ThreadedSampleReader.h"
#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"
#include "tests/media/tools/UhdBenchmark.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

using foundation::live::ClipStatusPlaying;
using foundation::live::ClipStatusStopped;
using foundation::live::ClipStatusTriggered;

constexpr int framesPerSecond = 60;
constexpr double budgetMilliseconds = 1000.0 / framesPerSecond;
constexpr double tempo = 120.0;
constexpr int launches = 8;
// The two clips launched in turn start this far into the file.
constexpr float startMarkers[2] = {1.0f, 4.0f};

// When the session players of the run under way showed the first picture of a file.
std::vector<Clock::time_point>& firstPicturesShown() {
    static std::vector<Clock::time_point> times;
    return times;
}

// A session player that notes when it shows the first picture of each file it loads: only
// the player of the clip playing takes pictures, so that is when the clip's first shows.
template <typename Player>
class NotingFirstPictures : public Player {
  public:
    using Player::Player;

    void load(const std::shared_ptr<foundation::live::Clip>& clip,
              const foundation::live::TransportState& transport) override {
        Player::load(clip, transport);
        shownSinceLoad = false;
    }
    void updateTexture() override {
        Player::updateTexture();
        if (!shownSinceLoad && this->texture) {
            shownSinceLoad = true;
            firstPicturesShown().push_back(Clock::now());
        }
    }

  private:
    bool shownSinceLoad = false;
};

// The session players now.
class NotingBackend : public FfmpegBackend {
  public:
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override {
        return std::make_unique<NotingFirstPictures<FfmpegSessionViewPlayer>>();
    }
};

// The session players before files opened on the readers' threads: each file opened on the
// frame's thread.
class OpeningOnTheFrameBackend : public FfmpegBackend {
  public:
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override {
        return std::make_unique<NotingFirstPictures<FfmpegSessionViewPlayer>>(
            &platform::media::ThreadedSampleReader::open);
    }
};

// The session players before a clip waiting to be launched was read ahead: the clip's first
// picture was asked for only once it played.
class NotReadingAheadPlayer : public FfmpegSessionViewPlayer {
  public:
    void prepare(const std::shared_ptr<Clip>&, float) override {}
};

class NotReadingAheadBackend : public FfmpegBackend {
  public:
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override {
        return std::make_unique<NotingFirstPictures<NotReadingAheadPlayer>>();
    }
};

// How long a clip waits, triggered, before it plays (Live's launch quantization): none, or
// half a second.
enum class Trigger { AtTheLaunch, HalfASecondAhead };

// One tick: its start, how long the players' update took (where files open and close), the
// whole frame (with the new picture's conversion).
struct Frame {
    Clock::time_point start;
    double updateMilliseconds = 0.0;
    double milliseconds = 0.0;
};

// Worst and median of a set of frames, and how many went over the budget.
struct FrameSpread {
    double median = 0.0;
    double worst = 0.0;
    double worstUpdate = 0.0;
    int overBudget = 0;
};

struct LaunchFigures {
    FrameSpread steady;
    FrameSpread aroundLaunches;
    std::vector<double> firstPictures;
    std::size_t launchCount = 0;
};

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A track with two slots holding clips of the file, launched in turn every second.
class LaunchingTrack {
  public:
    explicit LaunchingTrack(const std::string& path) {
        track->setClipSlots(state, {11, 12});
        for (int index = 0; index < 2; ++index) {
            auto clip = state.getOrCreateClip(std::uint64_t(21 + index));
            clip->setFilePath(path);
            clip->setStartMarker(startMarkers[index]);
            clip->setStatus(ClipStatusStopped, 0.0f);
            state.getOrCreateClipSlot(std::uint64_t(11 + index))->setClip(clip);
            clips.push_back(clip);
        }
        track->setPlayingSlotIndex(-2);
    }

    void trigger(int index, float beat) { clips[std::size_t(index)]->setStatus(ClipStatusTriggered, beat); }

    void launch(int index, float beat) {
        clips[std::size_t(1 - index)]->setStatus(ClipStatusStopped, beat);
        clips[std::size_t(index)]->setStartTime(beat);
        clips[std::size_t(index)]->setStatus(ClipStatusPlaying, beat);
        track->setPlayingSlotIndex(index);
    }

    foundation::live::LiveState state;
    std::shared_ptr<foundation::live::Track> track = state.getOrCreateTrack(1);

  private:
    std::vector<std::shared_ptr<foundation::live::Clip>> clips;
};

// Ticks the track's players at 60 frames a second, launching every second from half a second
// in; the frames, and the frame of each launch.
std::vector<Frame> playLaunches(const std::string& path, Trigger trigger, std::vector<int>& launchFrames) {
    const int triggerAhead = trigger == Trigger::HalfASecondAhead ? framesPerSecond / 2 : 0;
    LaunchingTrack launching(path);
    TrackPlayers players;
    const auto tickLength = std::chrono::nanoseconds(1'000'000'000 / framesPerSecond);
    const int frameCount = (launches + 1) * framesPerSecond;
    std::vector<Frame> frames;
    const auto begin = Clock::now();
    for (int index = 0; index < frameCount; ++index) {
        const float beat = float(index) / framesPerSecond * float(tempo / 60.0);
        if (triggerAhead > 0 && (index + triggerAhead) % framesPerSecond == framesPerSecond / 2)
            launching.trigger(int(launchFrames.size() % 2), beat);
        if (index % framesPerSecond == framesPerSecond / 2) {
            launching.launch(int(launchFrames.size() % 2), beat);
            launchFrames.push_back(index);
        }
        Frame frame{Clock::now()};
        players.update(launching.track, foundation::live::TransportState(beat, tempo, 0.0, 0.0, true), 0.0f);
        frame.updateMilliseconds = millisecondsBetween(frame.start, Clock::now());
        players.getTexture(); // takes the new picture, as the frame does
        glFinish();
        frame.milliseconds = millisecondsBetween(frame.start, Clock::now());
        frames.push_back(frame);
        std::this_thread::sleep_until(begin + (index + 1) * tickLength);
    }
    return frames;
}

// A launch's first picture: the frame in which the launched clip's player showed its first
// picture, before the next launch; the end when there was none.
std::size_t firstPictureAfter(const std::vector<Frame>& frames, const std::vector<Clock::time_point>& shown,
                              std::size_t launch, std::size_t next) {
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](Clock::time_point time) { return time >= frames[launch].start; });
    if (found == shown.end())
        return frames.size();
    std::size_t index = launch;
    while (index + 1 < frames.size() && frames[index + 1].start <= *found)
        ++index;
    return index < next ? index : frames.size();
}

FrameSpread spreadOf(const std::vector<const Frame*>& frames) {
    FrameSpread spread;
    std::vector<double> times;
    for (const Frame* frame : frames) {
        times.push_back(frame->milliseconds);
        spread.worst = std::max(spread.worst, frame->milliseconds);
        spread.worstUpdate = std::max(spread.worstUpdate, frame->updateMilliseconds);
        spread.overBudget += frame->milliseconds > budgetMilliseconds ? 1 : 0;
    }
    spread.median = times.empty() ? 0.0 : median(times);
    return spread;
}

// One run: its frames, the frame of each launch, and when the players showed first pictures.
struct Run {
    std::vector<Frame> frames;
    std::vector<int> launchFrames;
    std::vector<Clock::time_point> firstPictures;
};

// A launch's frames run from it to the one after its first picture. The first launch, with
// nothing playing before it, counts too; the frames before it do not.
LaunchFigures measure(const std::vector<Run>& runs) {
    LaunchFigures figures;
    std::vector<const Frame*> steady, launching;
    for (const auto& [frames, launchFrames, firstPictures] : runs) {
        figures.launchCount += launchFrames.size();
        std::vector<bool> aroundLaunch(frames.size(), false);
        for (std::size_t each = 0; each < launchFrames.size(); ++each) {
            const auto launch = std::size_t(launchFrames[each]);
            const std::size_t next =
                each + 1 < launchFrames.size() ? std::size_t(launchFrames[each + 1]) : frames.size();
            const std::size_t first = firstPictureAfter(frames, firstPictures, launch, next);
            if (first < frames.size())
                figures.firstPictures.push_back(
                    millisecondsBetween(frames[launch].start, frames[first].start) +
                    frames[first].milliseconds);
            const std::size_t last = first < frames.size() ? first + 1 : next - 1;
            for (std::size_t index = launch; index <= std::min(last, frames.size() - 1); ++index)
                aroundLaunch[index] = true;
        }
        for (std::size_t index = std::size_t(launchFrames.front()); index < frames.size(); ++index)
            (aroundLaunch[index] ? launching : steady).push_back(&frames[index]);
    }
    figures.steady = spreadOf(steady);
    figures.aroundLaunches = spreadOf(launching);
    return figures;
}

void printFigures(const char* how, const LaunchFigures& figures) {
    const auto& steady = figures.steady;
    const auto& launching = figures.aroundLaunches;
    std::printf(
        "  %s:\n    steady frames:    median %6.2f ms, worst %7.2f ms (update %6.2f ms), %3d over the "
        "budget\n"
        "    around a launch:  median %6.2f ms, worst %7.2f ms (update %6.2f ms), %3d over the budget\n",
        how, steady.median, steady.worst, steady.worstUpdate, steady.overBudget, launching.median,
        launching.worst, launching.worstUpdate, launching.overBudget);
    if (figures.firstPictures.empty()) {
        std::printf("    first picture:    none before the next launch\n");
        return;
    }
    std::printf("    first picture:    median %6.1f ms, worst %6.1f ms (%zu of %zu launches showed one "
                "before the next)\n",
                median(figures.firstPictures),
                *std::max_element(figures.firstPictures.begin(), figures.firstPictures.end()),
                figures.firstPictures.size(), figures.launchCount);
}

template <typename Backend>
Run launchWith(const std::string& path, Trigger trigger = Trigger::AtTheLaunch) {
    Backend backend;
    Run run;
    firstPicturesShown().clear();
    run.frames = playLaunches(path, trigger, run.launchFrames);
    run.firstPictures = std::move(firstPicturesShown());
    return run;
}

// After a first run that is not counted (the file's pages, the allocator's pools), two runs
// of each, in turn, so that a machine busy with something else weighs on both alike.
void compareLaunches(const char* name, const std::string& path) {
    std::printf("(h) %s:\n", name);
    launchWith<NotingBackend>(path);
    std::vector<Run> ours, before, triggered, triggeredBefore;
    for (int round = 0; round < 2; ++round) {
        ours.push_back(launchWith<NotingBackend>(path));
        before.push_back(launchWith<OpeningOnTheFrameBackend>(path));
        triggered.push_back(launchWith<NotingBackend>(path, Trigger::HalfASecondAhead));
        triggeredBefore.push_back(launchWith<NotReadingAheadBackend>(path, Trigger::HalfASecondAhead));
    }
    printFigures("files opened and closed on the readers' threads", measure(ours));
    printFigures("files opened on the frame's thread (before)", measure(before));
    printFigures("triggered half a second ahead, first picture read ahead", measure(triggered));
    printFigures("triggered half a second ahead, first picture read at the launch (before)",
                 measure(triggeredBefore));
}

// One-second groups of pictures, as the 3840 x 2160 clips have.
const BenchmarkClip fullHdClip{"1920 x 1080 H.264 (x264 veryfast)",
                               "10s-1080p-h264-g30.mp4",
                               "testsrc2=s=1920x1080:r=30:d=10",
                               {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"}};

} // namespace

bool runLaunchBenchmark() {
    std::printf("A track launching a new clip every second, ticked at %d frames a second (budget %.2f ms; a "
                "frame: the players' update, their texture, glFinish):\n",
                framesPerSecond, budgetMilliseconds);
    const auto& uhd = uhdClips();
    // The 3840 x 2160 H.264 clip is left out: HEVC and ProRes are the heavier to open.
    for (const auto* clip : {&fullHdClip, &uhd[1], &uhd[2]}) {
        const auto path = cachedClip(*clip);
        if (path.empty()) {
            std::fprintf(stderr, "The ffmpeg tool could not make the %s clip\n", clip->name);
            return false;
        }
        const std::string size = clip == &fullHdClip ? "" : "3840 x 2160 ";
        compareLaunches((size + clip->name).c_str(), path.string());
    }
    return true;
}

} // namespace quenlark::lumatrope::testing
