/*
 * Helpers for the media tests. They read textures back from OpenGL to check colours and poll a
 * reader against a deadline until it yields a frame or fails. They also count this process's
 * threads to see decoder workers end. The polling helpers sleep a few milliseconds between checks
 * against a steady clock, so a stuck reader costs at most the timeout.
 */
#include "tests/media/support/MediaTestSupport.h"

#include "media/convert/Nv12Converter.h"
#include "platform/media/RetiredThreads.h"
#include "render/OpenGLTexture.h"

#include <epoxy/gl.h>

#include <fstream>
#include <string>
#include <thread>

namespace quenlark::lumatrope::testing {

std::vector<Rgba8> readTexture(const std::shared_ptr<Texture>& texture) {
    auto& glTexture = static_cast<OpenGLTexture&>(*texture);
    std::vector<Rgba8> pixels(std::size_t(texture->getWidth() * texture->getHeight()));
    glBindTexture(GL_TEXTURE_2D, glTexture.getId());
    // Alignment 1 keeps rows unpadded, so a 3-pixel-wide texture yields 12-byte rows that exactly
    // fill the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

std::unique_ptr<platform::media::VideoSample> firstSample(const std::filesystem::path& clip,
                                                          platform::media::PictureForm form) {
    auto opened = platform::media::VideoDecoder::open(clip.string(), form);
    return opened.decoder ? opened.decoder->readNext() : nullptr;
}

std::vector<Rgba8> drawnThroughNv12(const platform::media::VideoSample& sample) {
    Nv12Converter converter;
    const auto& frame = sample.frame;
    return readTexture(
        converter.convert(frame.getData(), frame.getLength(), frame.getSize(), frame.getPitch()));
}

glm::dvec3 meanColour(const std::shared_ptr<Texture>& texture) {
    glm::dvec3 sum(0.0);
    const auto pixels = readTexture(texture);
    for (const auto& pixel : pixels)
        sum += glm::dvec3(pixel.r, pixel.g, pixel.b);
    // An empty texture returns the zero sum instead of dividing by zero.
    return pixels.empty() ? sum : sum / double(pixels.size());
}

std::shared_ptr<Texture> waitForFrame(FfmpegVideoReader& reader, std::int64_t time,
                                      std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < giveUp) {
        // The request is repeated on every pass, not sent once, and a frame is taken as soon as
        // one is ready.
        reader.request(time);
        if (auto frame = reader.takeFrame())
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

bool waitForFailure(const FfmpegVideoReader& reader, std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!reader.hasFailed() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return reader.hasFailed();
}

double lumaOfGrey(double grey) {
    // Grey 255 gives (1 / 1.16438 + 0.0625) × 255 ≈ 234.9, and grey 0 gives 0.0625 × 255 ≈ 15.9.
    return (grey / 255.0 / 1.1643835616438356 + 0.0625) * 255.0;
}

int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    // Reached when the status file cannot be opened or has no such line.
    return -1;
}

int waitForThreadCount(int count, std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    int running = threadCount();
    // Stops once the count is at or below `count`; a -1 from threadCount also ends the wait at
    // once.
    while (running > count && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        running = threadCount();
    }
    return running;
}

int settledThreadCount(std::chrono::milliseconds limit) {
    platform::media::RetiredThreads::joinWithin(limit);
    return threadCount();
}

} // namespace quenlark::lumatrope::testing
