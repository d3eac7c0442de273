// simpler_benchmark: two samplers loading a 1920 x 1080 H.264 clip each, side by side, as
// the program's frames drive them, beside bare FFmpeg decoding the same files, in one run:
//   (a) the decoding time each frame spends (the samplers share an 8 ms budget), as a
//       distribution over the frames the loading takes;
//   (b) frames loaded per second of decoding time (decoded and kept on the graphics
//       device) against bare FFmpeg decoding alone with one thread, and the samplers'
//       decoding step alone (the synchronous reader to NV12, no GL) against the same;
//   (c) where the time goes: each step of a frame's way alone, over the same frames, the
//       conversion to RGBA that a voice pays when it draws a frame included;
//   (d) the first load in a fresh process, alternately with the allocator's default pages
//       and with huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1): how much of the first
//       touch of the memory that new planes take is the kernel's page faults;
//   (e) a region change on the render thread, as while a region is dragged in Live: the
//       engine of a long region dropped and made again, beside one of a short region.
// Usage: simpler_benchmark; `simpler_benchmark --first-load CLIP CLIP` runs one first load
// and prints its median and rate (what (d) runs in child processes).

#include "media/convert/Nv12Converter.h"
#include "media/convert/Nv12Texture.h"
#include "platform/media/VideoDecoder.h"
#include "plugins/simpler/assets/SimplerAssetImage.h"
#include "plugins/simpler/engine/SimplerEngine.h"
#include "plugins/simpler/instrument/Simpler.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "tests/media/support/BareDecoder.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/render/RenderTestSupport.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include <epoxy/gl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using quenlark::foundation::Symbol;
using quenlark::foundation::live::AbletonDeviceRepresentation;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::SimplerTextureBuffer;
namespace fixtures = quenlark::platform::media::testing;
using Clock = std::chrono::steady_clock;

constexpr int clipFrames = 60;
constexpr int passes = 3;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One "simpler" 3 device playing every frame of the clip.
struct Sampler {
    explicit Sampler(const std::string& clip) {
        device->setVersion(3);
        device->getOrCreateParam(Symbol("region"))->setValues({1, clipFrames}, TransportState());
        device->getOrCreateParam(Symbol("path"))->setValues({Symbol(clip)}, TransportState());
        instrument = std::make_shared<Simpler>(device);
    }

    void update(double clock) {
        for (const auto& parameter : device->getParams())
            instrument->parameterChanged(parameter->getName(), parameter);
        instrument->update(TransportState(0.0, 120.0, clock, 0.0, false));
    }

    bool loaded() const {
        const auto& engine = instrument->getEngine();
        return engine && engine->getFactory()->getPercentageLoaded() == 100;
    }

    std::shared_ptr<AbletonDeviceRepresentation> device = std::make_shared<AbletonDeviceRepresentation>();
    std::shared_ptr<Simpler> instrument;
};

struct SamplerPass {
    // Milliseconds of decoding in each frame, up to the frame that loaded the last clip.
    std::vector<double> frameTimes;
    double framesPerSecond = 0.0;
};

SamplerPass loadWithSamplers(const std::vector<std::string>& clips) {
    std::vector<std::unique_ptr<Sampler>> samplers;
    for (const auto& clip : clips)
        samplers.push_back(std::make_unique<Sampler>(clip));
    SamplerPass pass;
    double clock = 0.0;
    const auto all = [&](auto holds) { return std::all_of(samplers.begin(), samplers.end(), holds); };
    const auto frameWithoutTiming = [&] {
        SimplerTextureBuffer::updateAll();
        for (const auto& sampler : samplers)
            sampler->update(clock += 1.0 / 60.0);
    };
    // The files are opened and the engines made: nothing is wanted yet.
    while (!all([](const auto& sampler) { return sampler->instrument->getEngine() != nullptr; }))
        frameWithoutTiming();
    while (!all([](const auto& sampler) { return sampler->loaded(); })) {
        const auto start = Clock::now();
        SimplerTextureBuffer::updateAll();
        pass.frameTimes.push_back(millisecondsSince(start));
        for (const auto& sampler : samplers)
            sampler->update(clock += 1.0 / 60.0);
    }
    double decoding = 0.0;
    for (const double time : pass.frameTimes)
        decoding += time;
    pass.framesPerSecond = clipFrames * static_cast<double>(clips.size()) / (decoding / 1000.0);
    return pass;
}

double decodeWithBareFfmpeg(const std::vector<std::string>& clips) {
    const auto start = Clock::now();
    int frames = 0;
    for (const auto& clip : clips) {
        quenlark::lumatrope::testing::BareDecoder bare(clip);
        while (bare.next() >= 0)
            ++frames;
    }
    return frames / (millisecondsSince(start) / 1000.0);
}

double decodeToNv12(const std::vector<std::string>& clips) {
    const auto start = Clock::now();
    int frames = 0;
    for (const auto& clip : clips) {
        auto decoder = quenlark::platform::media::VideoDecoder::open(clip).decoder;
        while (decoder->readNext())
            ++frames;
    }
    return frames / (millisecondsSince(start) / 1000.0);
}

// Milliseconds per frame of each step, summed over the clips' frames.
struct StepTimes {
    double decode = 0.0;
    double upload = 0.0;
    double uploadIntoKept = 0.0;
    double firstTouch = 0.0;
    double drawAsRgba = 0.0;
    int frames = 0;
};

// The time to copy a frame's bytes into memory the process has not used before, kept:
// what keeping a decoded frame costs before any graphics work.
double copyIntoFreshMemory(const quenlark::platform::media::Nv12Frame& frame,
                           std::vector<std::unique_ptr<std::uint8_t[]>>& kept) {
    const auto start = Clock::now();
    kept.emplace_back(new std::uint8_t[frame.getLength()]);
    std::memcpy(kept.back().get(), frame.getData(), frame.getLength());
    return millisecondsSince(start);
}

// Each frame decoded to NV12, uploaded as its planes and kept as the samplers keep it, and
// drawn as RGBA into one reused buffer as a voice does; the draw waits for the driver, so
// that its time is all counted.
StepTimes timeEachStep(const std::vector<std::string>& clips) {
    using namespace quenlark::lumatrope;
    Nv12Converter converter;
    std::shared_ptr<Fbo> target;
    std::vector<std::shared_ptr<Nv12Texture>> keptPlanes;
    std::vector<std::unique_ptr<std::uint8_t[]>> keptCopies;
    StepTimes times;
    for (const auto& clip : clips) {
        auto decoder = quenlark::platform::media::VideoDecoder::open(clip).decoder;
        for (;;) {
            auto start = Clock::now();
            const auto sample = decoder->readNext();
            if (!sample)
                break;
            times.decode += millisecondsSince(start);
            start = Clock::now();
            const auto& frame = sample->frame;
            const auto planes =
                Nv12Texture::upload(frame.getData(), frame.getLength(), frame.getSize(), frame.getPitch());
            times.upload += millisecondsSince(start);
            keptPlanes.push_back(planes);
            if (const auto layout =
                    Nv12Texture::check(frame.getData(), frame.getLength(), frame.getSize(), frame.getPitch());
                layout && keptPlanes.front()->getSize() == frame.getSize()) {
                start = Clock::now();
                keptPlanes.front()->replace(frame.getData(), frame.getPitch(), *layout);
                times.uploadIntoKept += millisecondsSince(start);
            }
            times.firstTouch += copyIntoFreshMemory(frame, keptCopies);
            if (needsResize(target, frame.getSize()))
                target = Nv12Converter::makeTarget(frame.getSize());
            glFinish();
            start = Clock::now();
            converter.draw(*planes, target);
            glFinish();
            times.drawAsRgba += millisecondsSince(start);
            ++times.frames;
        }
    }
    return times;
}

void printStepTimes(const StepTimes& times, double bareFramesPerSecond) {
    const double frames = std::max(1, times.frames);
    std::printf("(c) where the time goes, milliseconds per frame (%d frames, last pass):\n"
                "  bare FFmpeg decode (one thread, from (b)):            %6.2f\n"
                "  at load: decode to one NV12 buffer                    %6.2f\n"
                "  at load: upload as NV12 planes (kept, %.1f MB each)    %6.2f\n"
                "  the same upload into planes made for an earlier frame %6.2f\n"
                "  the same bytes copied into new blocks, kept (no GL)   %6.2f\n"
                "  when a voice draws a new frame: NV12 pass to RGBA     %6.2f\n",
                times.frames, 1000.0 / bareFramesPerSecond, times.decode / frames,
                double(1920 * 1080 * 3 / 2) / 1e6, times.upload / frames, times.uploadIntoKept / frames,
                times.firstTouch / frames, times.drawAsRgba / frames);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * double(values.size())))];
}

void printDistribution(const std::vector<double>& times, double bareDecodeMilliseconds) {
    const auto over = std::count_if(times.begin(), times.end(), [](double time) { return time > 8.0; });
    std::printf("(a) decoding time per frame while both clips load, %zu frames (budget 8 ms, shared):\n",
                times.size());
    std::printf("  min %6.2f   median %6.2f   p90 %6.2f   p99 %6.2f   max %6.2f ms\n",
                *std::min_element(times.begin(), times.end()), median(times), percentile(times, 0.9),
                percentile(times, 0.99), *std::max_element(times.begin(), times.end()));
    std::printf("  frames over 8 ms: %td of %zu (the budget is checked before each frame is decoded, so a\n"
                "  frame ends past it by up to one decode and conversion)\n",
                over, times.size());
    std::printf("  goal: median <= the budget plus one bare decode, %.2f ms\n", 8.0 + bareDecodeMilliseconds);
}

// One first load of the clips in this process, as one line: the median per frame and the
// frames per second of decoding time.
int runFirstLoad(const std::vector<std::string>& clips) {
    if (!quenlark::lumatrope::testing::makeHeadlessRendererCurrent())
        return 1;
    const auto loaded = loadWithSamplers(clips);
    std::printf("%.2f %.2f\n", median(loaded.frameTimes), loaded.framesPerSecond);
    return 0;
}

struct FirstLoad {
    double median = 0.0;
    double framesPerSecond = 0.0;
};

// A first load in a child process of this program, with `tunables` for its allocator
// (none when empty).
FirstLoad firstLoadInChild(const std::string& self, const std::vector<std::string>& clips,
                           const std::string& tunables) {
    std::vector<std::string> environment;
    for (char** each = environ; *each != nullptr; ++each) {
        if (std::strncmp(*each, "GLIBC_TUNABLES=", 15) != 0)
            environment.emplace_back(*each);
    }
    if (!tunables.empty())
        environment.push_back("GLIBC_TUNABLES=" + tunables);
    std::vector<std::string> arguments{self, "--first-load", clips[0], clips[1]};
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (auto& each : strings)
            result.push_back(each.data());
        result.push_back(nullptr);
        return result;
    };
    auto argv = pointers(arguments), envp = pointers(environment);
    int output[2];
    if (pipe(output) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    FirstLoad load;
    if (FILE* in = fdopen(output[0], "r")) {
        if (std::fscanf(in, "%lf %lf", &load.median, &load.framesPerSecond) != 2)
            load = {};
        std::fclose(in);
    }
    if (spawned)
        waitpid(child, nullptr, 0);
    return load;
}

void printFirstLoads(const std::string& self, const std::vector<std::string>& clips) {
    std::printf("(d) the first load in a fresh process, %d alternating runs (median per frame, frames/s):\n",
                passes);
    for (int run = 0; run < passes; ++run) {
        const auto plain = firstLoadInChild(self, clips, "");
        const auto huge = firstLoadInChild(self, clips, "glibc.malloc.hugetlb=1");
        std::printf("  run %d: default pages %6.2f ms %8.2f frames/s   huge pages %6.2f ms "
                    "%8.2f frames/s\n",
                    run + 1, plain.median, plain.framesPerSecond, huge.median, huge.framesPerSecond);
    }
}

// A video of `frames` frames that nothing decodes here: what making an engine costs before
// any decoding.
class LongVideo : public quenlark::lumatrope::SimplerAssetImage {
  public:
    LongVideo(std::string filePath, int frames)
        : SimplerAssetImage(std::move(filePath)), frameCount(frames) {}
    bool isStill() const override { return false; }
    int getFrameCount() const override { return frameCount; }

  private:
    int frameCount;
};

// Milliseconds to drop the engine of a region of `frames` frames and make it again, the
// median of `repeats`.
double regionChangeMilliseconds(int frames, int repeats) {
    using namespace quenlark::lumatrope;
    const auto asset =
        std::make_shared<LongVideo>("/benchmark/region-" + std::to_string(frames) + ".mov", frames);
    auto properties = std::make_shared<SimplerEngineProperties>();
    properties->timing = {false, 120.0f, 0, frames, asset->getFps()};
    auto engine = std::make_unique<SimplerEngine>(asset, properties);
    std::vector<double> times;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const auto start = Clock::now();
        engine.reset();
        engine = std::make_unique<SimplerEngine>(asset, properties);
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

void printRegionChanges() {
    constexpr int repeats = 21;
    std::printf("(e) a region change on the render thread: the engine dropped and made again (median of %d)\n"
                "  region of %6d frames: %8.3f ms\n"
                "  region of %6d frames: %8.3f ms\n",
                repeats, clipFrames, regionChangeMilliseconds(clipFrames, repeats), 100'000,
                regionChangeMilliseconds(100'000, repeats));
}

bool makeClip(const std::string& source, const std::string& path) {
    return fixtures::runFfmpeg({"-f", "lavfi", "-i", source + "=s=1920x1080:r=30:d=2", "-c:v", "libx264",
                                "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", path});
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--first-load")
        return runFirstLoad({argv[2], argv[3]});
    if (!quenlark::lumatrope::testing::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    std::printf("GL: %s; making two clips with the ffmpeg tool...\n", glGetString(GL_RENDERER));
    const std::vector<std::string> clips{fixtures::MediaFixtures::get().freshPath("sampler-a.mp4").string(),
                                         fixtures::MediaFixtures::get().freshPath("sampler-b.mp4").string()};
    if (!makeClip("testsrc2", clips[0]) || !makeClip("testsrc", clips[1])) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clips\n");
        return 1;
    }
    // Alternating passes, so that a machine busy with something else weighs on both alike.
    std::vector<double> ours, bare, nv12, allFrameTimes, passMedians;
    StepTimes steps;
    for (int pass = 0; pass < passes; ++pass) {
        const auto loaded = loadWithSamplers(clips);
        ours.push_back(loaded.framesPerSecond);
        allFrameTimes.insert(allFrameTimes.end(), loaded.frameTimes.begin(), loaded.frameTimes.end());
        passMedians.push_back(median(loaded.frameTimes));
        bare.push_back(decodeWithBareFfmpeg(clips));
        nv12.push_back(decodeToNv12(clips));
        steps = timeEachStep(clips);
    }
    std::printf("Two samplers, each loading all %d frames of its own 1920 x 1080 H.264 clip; %d alternating "
                "passes\n",
                clipFrames, passes);
    const double oursMedian = median(ours), bareMedian = median(bare), nv12Median = median(nv12);
    printDistribution(allFrameTimes, 1000.0 / bareMedian);
    // The first pass takes memory the process never had; the later ones get back what the
    // passes before them let go of.
    std::printf("  each pass (the first keeps frames in memory the process never used):\n");
    for (std::size_t pass = 0; pass < ours.size(); ++pass)
        std::printf("    pass %zu: median %6.2f ms, %8.2f frames/s\n", pass + 1, passMedians[pass],
                    ours[pass]);
    std::printf("(b) frames per second of decoding time (median of %d passes)\n"
                "  bare FFmpeg, decoding alone, one thread:            %8.2f frames/s\n"
                "  samplers, decoded, converted and kept as textures:   %8.2f frames/s   ratio %.3f\n"
                "  the samplers' decoding step alone (reader to NV12):  %8.2f frames/s   ratio %.3f\n"
                "  (goal for the kept frames >= 0.5, higher is better)\n",
                passes, bareMedian, oursMedian, oursMedian / bareMedian, nv12Median, nv12Median / bareMedian);
    printStepTimes(steps, bareMedian);
    printFirstLoads("/proc/self/exe", clips);
    printRegionChanges();
    return 0;
}
