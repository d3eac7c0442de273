// media_benchmark: the FFmpeg reader layer and the NV12 pass beside bare FFmpeg and bare
// GL doing the same work, in one run, on a 10 s 1920 x 1080 H.264 clip the ffmpeg tool
// makes first:
//   (a) sequential decoding to NV12 vs decoding alone with one thread, frames per second;
//   (b) 50 random frame-accurate requests vs a bare seek-and-decode loop, mean latency;
//   (c) the NV12 conversion pass vs bare GL uploading both planes and drawing them, each
//       into objects made once.

#include "media/convert/Nv12Converter.h"
#include "platform/media/ThreadedSampleReader.h"
#include "platform/media/VideoDecoder.h"
#include "render/OpenGLFbo.h"
#include "render/OpenGLShader.h"
#include "render/Renderer.h"
#include "tests/media/support/BareDecoder.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/render/BareQuadDraw.h"
#include "tests/render/PairedTiming.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <vector>

namespace {

using namespace quenlark::lumatrope;
using namespace quenlark::platform::media;
namespace support = quenlark::lumatrope::testing;
namespace fixtures = quenlark::platform::media::testing;
using Clock = std::chrono::steady_clock;
using support::BareDecoder;

constexpr int requestCount = 50;
constexpr double clipSeconds = 10.0;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits for the threaded reader's answers.
class WaitingCallback : public SampleReaderCallback {
  public:
    void onReadSample(std::uint64_t, std::shared_ptr<VideoSample> sample) override {
        const std::lock_guard lock(mutex);
        answer = std::move(sample);
        answered = true;
        changed.notify_one();
    }
    std::shared_ptr<VideoSample> wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return answered; });
        answered = false;
        return std::move(answer);
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<VideoSample> answer;
    bool answered = false;
};

void printPair(const char* what, double ours, double bare, const char* unit, const char* goal) {
    std::printf("%s\n  bare:  %10.2f %s\n  ours:  %10.2f %s\n  ratio: %10.3f (goal %s)\n", what, bare, unit,
                ours, unit, ours / bare, goal);
}

// Frames per second of one pass over the whole clip, file opening included.
double bareDecodingRate(const std::string& path, int& frames) {
    const auto start = Clock::now();
    BareDecoder bare(path);
    for (frames = 0; bare.next() >= 0;)
        ++frames;
    return frames / secondsSince(start);
}

double ourDecodingRate(const std::string& path, int& frames) {
    WaitingCallback callback;
    const auto start = Clock::now();
    auto opened = ThreadedSampleReader::open(path, callback);
    for (frames = 0;; ++frames) {
        opened.reader->readSample(1);
        if (!callback.wait())
            break;
    }
    return frames / secondsSince(start);
}

double synchronousDecodingRate(const std::string& path) {
    const auto start = Clock::now();
    auto decoder = VideoDecoder::open(path).decoder;
    int frames = 0;
    while (decoder->readNext())
        ++frames;
    return frames / secondsSince(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void sequentialDecoding(const std::string& path) {
    // Alternating passes, so that a machine busy with something else weighs on both alike.
    std::vector<double> bareRates, ourRates, synchronousRates;
    int bareFrames = 0, ourFrames = 0;
    for (int pass = 0; pass < 5; ++pass) {
        bareRates.push_back(bareDecodingRate(path, bareFrames));
        ourRates.push_back(ourDecodingRate(path, ourFrames));
        synchronousRates.push_back(synchronousDecodingRate(path));
    }
    std::printf("(a) %d frames decoded by both, median of 5 alternating passes\n",
                bareFrames == ourFrames ? ourFrames : -1);
    printPair("(a) sequential decoding: bare to decoded pictures, ours through the threaded reader to NV12",
              median(ourRates), median(bareRates), "frames/s", ">= 0.9, higher is better");
    std::printf("  the same decoding to NV12 on the caller's thread (readNext): %.2f frames/s\n",
                median(synchronousRates));
}

void randomRequests(const std::string& path) {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> seconds(0.0, clipSeconds - 0.1);
    std::vector<std::int64_t> times;
    for (int i = 0; i < requestCount; ++i)
        times.push_back(static_cast<std::int64_t>(seconds(random) * 10'000'000));
    const std::int64_t frameDuration = 10'000'000 / 30;

    BareDecoder bare(path);
    auto start = Clock::now();
    for (auto time : times)
        bare.seekTo(time, frameDuration);
    const double bareMean = secondsSince(start) * 1000.0 / requestCount;

    WaitingCallback callback;
    auto opened = ThreadedSampleReader::open(path, callback);
    int accurate = 0;
    start = Clock::now();
    for (auto time : times) {
        opened.reader->setCurrentPosition(time, 1);
        opened.reader->readSample(1);
        auto sample = callback.wait();
        accurate += sample && sample->time <= time && time <= sample->time + sample->duration ? 1 : 0;
    }
    const double ourMean = secondsSince(start) * 1000.0 / requestCount;
    std::printf("(b) %d of %d requests answered with the covering frame\n", accurate, requestCount);
    printPair("(b) random frame-accurate requests: bare seek and decode, ours seek and read to NV12", ourMean,
              bareMean, "ms mean", "<= 1.1, lower is better");
}

void conversionPass(const std::string& path) {
    auto decoder = VideoDecoder::open(path).decoder;
    auto sample = decoder->readNext();
    const auto& frame = sample->frame;
    const glm::ivec2 size = frame.getSize();

    Nv12Converter converter;
    std::shared_ptr<Texture> kept;
    auto convert = [&] {
        kept = converter.convert(frame.getData(), frame.getLength(), size, frame.getPitch());
    };

    OpenGLShader shader(ShaderLibraryNames{"pass.vert", "nv12.frag"});
    support::BareQuadDraw bare(shader);
    auto target =
        Renderer::getInstance()->createFbo(size, TextureFormat{true, false, WrapMode::ClampToEdge, 1});
    GLuint planes[2] = {};
    glGenTextures(2, planes);
    const glm::ivec2 planeSizes[2] = {size, size / 2};
    const GLenum planeFormats[2] = {GL_RED, GL_RG};
    for (int plane = 0; plane < 2; ++plane) {
        glBindTexture(GL_TEXTURE_2D, planes[plane]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(planeFormats[plane]), planeSizes[plane].x, planeSizes[plane].y,
                     0, planeFormats[plane], GL_UNSIGNED_BYTE, nullptr);
    }
    const GLint tex0 = glGetUniformLocation(bare.getProgram(), "tex0"),
                tex1 = glGetUniformLocation(bare.getProgram(), "tex1");
    auto drawBare = [&] {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.getPitch());
        glBindTexture(GL_TEXTURE_2D, planes[0]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, GL_RED, GL_UNSIGNED_BYTE, frame.getData());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.getPitch() / 2);
        glBindTexture(GL_TEXTURE_2D, planes[1]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x / 2, size.y / 2, GL_RG, GL_UNSIGNED_BYTE,
                        frame.getData() + std::size_t(frame.getPitch()) * std::size_t(size.y));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        bare.draw(static_cast<OpenGLFbo&>(*target), [&] {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, planes[0]);
            glUniform1i(tex0, 0);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, planes[1]);
            glUniform1i(tex1, 1);
            glActiveTexture(GL_TEXTURE0);
        });
    };
    const auto times = support::timeAlternating(convert, drawBare, 21, 10);
    glDeleteTextures(2, planes);
    printPair("(c) NV12 conversion at 1920 x 1080: bare GL uploads both planes into kept textures and draws "
              "into a kept target, ours converts through Nv12Converter",
              times.first, times.second, "ms per frame", "<= 1.1, lower is better");
}

} // namespace

int main() {
    if (!support::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    std::printf("GL: %s; making the clip with the ffmpeg tool...\n", glGetString(GL_RENDERER));
    // Two-second groups of pictures, as cameras and editors commonly write them.
    const auto clip = fixtures::MediaFixtures::get().freshPath("benchmark.mp4").string();
    if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-c:v", "libx264",
                              "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", clip})) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clip\n");
        return 1;
    }
    sequentialDecoding(clip);
    randomRequests(clip);
    conversionPass(clip);
    return 0;
}
