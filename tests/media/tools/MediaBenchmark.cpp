// media_benchmark: the FFmpeg reader layer and the NV12 pass beside bare FFmpeg and bare
// GL doing the same work, in one run. On a 10 s 1920 x 1080 H.264 clip the ffmpeg tool
// makes first:
//   (a) sequential decoding through the reader vs decoding alone with one thread, frames per second;
//   (b) 50 random frame-accurate requests vs a bare seek-and-decode loop, mean latency;
//   (c) the NV12 conversion pass vs bare GL uploading both planes and drawing them, each
//       into objects made once; beside it, the pass from a picture kept as decoded.
// On 3840 x 2160 clips in H.264, HEVC and ProRes 422 HQ (see UhdBenchmark.h):
//   (d) sequential decoding vs bare FFmpeg with its default threading;
//   (e) 50 random frame-accurate requests vs bare single-threaded seek and decode.
// On 4 s clips at 60 pictures a second, played as a clip player plays them, on all cores and
// on the first core alone (see PlaybackBenchmark.h):
//   (f) time from the launch to the first picture vs bare FFmpeg's first picture;
//   (g) share of 60 Hz requests answered with a newer picture vs bare FFmpeg's decoding rate.
// A track launching a new clip every second, only when asked for (see LaunchBenchmark.h):
//   (h) the worst frame around a launch beside the steady frames, and the time to the first
//       picture, beside the files opened on the frame's thread.
// A 110 s and a ten-minute 1280 x 720 H.264 clip as MP4 and as MPEG transport streams (see
// JumpBenchmark.h), the time until the target's picture comes, in the transport stream beside
// MP4, beside opening afresh at the target:
//   (i) a jump of 50 and of 100 s ahead after a second read in the 110 s clip;
//   (j) a jump into the last second of the ten-minute clip after a second read;
//   (k) a jump to 5,000 s, past the ten-minute clip's end: the time until the reader answers
//       with no picture, and the bytes read meanwhile.
// A 20 s clip with a key frame every 10 s as MP4 and as Matroska, the same time in MP4 beside
// Matroska:
//   (l) a jump from 9.2 s to 9.97 s, just before the key frame at 10 s.
// A ten-minute clip in which FFmpeg flags no key frame, as an MPEG transport stream, Matroska
// and MP4 (see UnflaggedBenchmark.h), the bytes the process read against the file's size:
// launches at 590 and at 10 s, and jumps 0 -> 590 -> 300 -> 580 -> 10 s in one reader.
// Usage: media_benchmark [playback|1080p|uhd|launch|jump|unflagged]; with no argument every
// part but the launches runs, playback first.

#include "media/convert/DecodedPictureConverter.h"
#include "media/convert/Nv12Converter.h"
#include "media/convert/PictureColours.h"
#include "platform/media/VideoDecoder.h"
#include "render/OpenGLFbo.h"
#include "render/OpenGLShader.h"
#include "render/Renderer.h"
#include "tests/media/tools/JumpBenchmark.h"
#include "tests/media/tools/LaunchBenchmark.h"
#include "tests/media/tools/PlaybackBenchmark.h"
#include "tests/media/tools/ReaderTiming.h"
#include "tests/media/tools/UhdBenchmark.h"
#include "tests/media/tools/UnflaggedBenchmark.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/render/BareQuadDraw.h"
#include "tests/render/PairedTiming.h"
#include "tests/render/RenderTestSupport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quenlark::lumatrope;
using namespace quenlark::lumatrope::testing;
using namespace quenlark::platform::media;
namespace support = quenlark::lumatrope::testing;
namespace fixtures = quenlark::platform::media::testing;

constexpr int requestCount = 50;
constexpr double clipSeconds = 10.0;

double synchronousDecodingRate(const std::string& path) {
    const auto start = Clock::now();
    auto decoder = VideoDecoder::open(path).decoder;
    int frames = 0;
    while (decoder->readNext())
        ++frames;
    return frames / secondsSince(start);
}

void sequentialDecoding(const std::string& path) {
    // Alternating passes, so that a machine busy with something else weighs on both alike.
    std::vector<double> bareRates, ourRates, synchronousRates;
    int bareFrames = 0, ourFrames = 0;
    for (int pass = 0; pass < 5; ++pass) {
        bareRates.push_back(bareDecodingRate(path, 1, bareFrames));
        ourRates.push_back(readerDecodingRate(path, ourFrames));
        synchronousRates.push_back(synchronousDecodingRate(path));
    }
    std::printf("(a) %d frames decoded by both, median of 5 alternating passes\n",
                bareFrames == ourFrames ? ourFrames : -1);
    printPair("(a) sequential decoding: bare with one thread to decoded pictures, ours through the threaded "
              "reader to pictures the graphics device converts",
              median(ourRates), median(bareRates), "frames/s", ">= 0.9, higher is better");
    std::printf("  the same decoding to NV12 on the caller's thread (readNext): %.2f frames/s\n",
                median(synchronousRates));
}

void randomRequests(const std::string& path) {
    const auto times = randomTimes(requestCount, clipSeconds - 0.1);
    const double bareMean = bareRequestMean(path, times, 10'000'000 / 30);
    const auto ours = readerRequests(path, times);
    std::printf("(b) %d of %d requests answered with the covering frame\n", ours.accurate, requestCount);
    printPair("(b) random frame-accurate requests: bare seek and decode, ours seek and read to pictures the "
              "graphics device converts",
              ours.meanMilliseconds, bareMean, "ms mean", "<= 1.1, lower is better");
}

// The reader's pictures as decoded (three planes) through their own pass, beside the same
// picture written as NV12 through the NV12 pass.
void decodedPicturePass(const std::string& path, const std::function<void()>& convertNv12) {
    auto decoder = VideoDecoder::open(path, PictureForm::AsDecoded).decoder;
    const auto sample = decoder->readNext();
    DecodedPictureConverter converter;
    std::shared_ptr<Texture> kept;
    const auto times =
        support::timeAlternating([&] { kept = converter.convert(sample->picture); }, convertNv12, 21, 10);
    std::printf("  the same picture kept as decoded, through DecodedPictureConverter: %.2f ms per frame "
                "(the NV12 pass beside it: %.2f ms)\n",
                times.first, times.second);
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
                tex1 = glGetUniformLocation(bare.getProgram(), "tex1"),
                chromaScale = glGetUniformLocation(bare.getProgram(), "chromaScale"),
                toRgb = glGetUniformLocation(bare.getProgram(), "toRgb"),
                zero = glGetUniformLocation(bare.getProgram(), "zero");
    const PictureColours colours = PictureColours::bt601(false);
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
            glUniform2f(chromaScale, 1.0f, 1.0f);
            glUniformMatrix3fv(toRgb, 1, GL_FALSE, &colours.toRgb[0][0]);
            glUniform3fv(zero, 1, &colours.zero[0]);
            glActiveTexture(GL_TEXTURE0);
        });
    };
    const auto times = support::timeAlternating(convert, drawBare, 21, 10);
    glDeleteTextures(2, planes);
    printPair("(c) NV12 conversion at 1920 x 1080: bare GL uploads both planes into kept textures and draws "
              "into a kept target, ours converts through Nv12Converter",
              times.first, times.second, "ms per frame", "<= 1.1, lower is better");
    decodedPicturePass(path, convert);
}

// Two-second groups of pictures, as cameras and editors commonly write them.
bool runFullHdBenchmark() {
    std::printf("GL: %s; making the 1920 x 1080 clip with the ffmpeg tool...\n", glGetString(GL_RENDERER));
    const auto clip = fixtures::MediaFixtures::get().freshPath("benchmark.mp4").string();
    if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-c:v", "libx264",
                              "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", clip})) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clip\n");
        return false;
    }
    sequentialDecoding(clip);
    randomRequests(clip);
    conversionPass(clip);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    if (!part.empty() && part != "playback" && part != "1080p" && part != "uhd" && part != "launch" &&
        part != "jump" && part != "unflagged") {
        std::fprintf(stderr, "Usage: media_benchmark [playback|1080p|uhd|launch|jump|unflagged]\n");
        return 2;
    }
    // First, while this process runs no other thread: its plays run in processes of their own.
    if ((part.empty() || part == "playback") && !runPlaybackBenchmark())
        return 1;
    if (part.empty() || part == "1080p" || part == "launch") {
        if (!support::makeHeadlessRendererCurrent()) {
            std::fprintf(stderr, "No GL context\n");
            return 1;
        }
        if (part == "launch")
            return runLaunchBenchmark() ? 0 : 1;
        if (!runFullHdBenchmark())
            return 1;
    }
    if ((part.empty() || part == "uhd") && !runUhdBenchmark())
        return 1;
    if ((part.empty() || part == "jump") && !runJumpBenchmark())
        return 1;
    if ((part.empty() || part == "unflagged") && !runUnflaggedBenchmark())
        return 1;
    return 0;
}
