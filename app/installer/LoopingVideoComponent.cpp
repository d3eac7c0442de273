/*
 * Plays a file in a loop: a timer reads one sample per frame interval, converts its NV12 picture
 * to an RGB image and repaints, and paint scales it to fit, centred. At the end of the file the
 * decoder seeks back to the start. release stops the timer and drops the decoder and the frame,
 * and play always calls it first.
 */
#include "app/installer/LoopingVideoComponent.h"

#include "foundation/diagnostics/Console.h"

#include <algorithm>

namespace quenlark::foundation {

namespace {

constexpr int fallbackFrameInterval = 100;

juce::uint8 toByte(int value) {
    return juce::uint8(std::clamp(value, 0, 255));
}

int frameIntervalOf(const platform::media::VideoDecoder& decoder) {
    const auto rate = decoder.getFrameRate();
    if (rate.numerator <= 0 || rate.denominator <= 0)
        return fallbackFrameInterval;
    // For example, 30/1 gives 33 ms and 30000/1001 gives 33 ms; the floor of 1 covers rates above
    // 1000.
    return std::max(1, int(1000LL * rate.denominator / rate.numerator));
}

} // namespace

juce::Image convertToImage(const platform::media::Nv12Frame& picture) {
    const auto size = picture.getSize();
    juce::Image image(juce::Image::RGB, size.x, size.y, false);
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    const auto* luma = picture.getData();
    // The interleaved UV plane follows pitch times height bytes of luma.
    const auto* chroma = luma + std::size_t(picture.getPitch()) * std::size_t(size.y);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const int c = 298 * (luma[y * picture.getPitch() + x] - 16);
            // Each 2×2 block of pixels shares one UV pair; the pair's two bytes sit side by side,
            // hence the factor of 2.
            const auto* uv = chroma + (y / 2) * picture.getPitch() + (x / 2) * 2;
            const int d = uv[0] - 128, e = uv[1] - 128;
            // Fixed-point coefficients scaled by 256, with 128 added to round; luma 16 with chroma
            // 128 gives 0, black, and luma 235 gives (65262 + 128) >> 8 = 255, white.
            pixels.setPixelColour(x, y,
                                  juce::Colour(toByte((c + 409 * e + 128) >> 8),
                                               toByte((c - 100 * d - 208 * e + 128) >> 8),
                                               toByte((c + 516 * d + 128) >> 8)));
        }
    }
    return image;
}

void LoopingVideoComponent::play(const std::filesystem::path& file) {
    // Closes any previous file and clears its frame before opening the new one.
    release();
    auto opened = platform::media::VideoDecoder::open(file.string());
    if (opened.decoder == nullptr) {
        Console::write(ConsoleMessage(2, "Failed to load video " + file.string()));
        return;
    }
    decoder = std::move(opened.decoder);
    // The first frame shows at once, not after one interval.
    timerCallback();
    startTimer(frameIntervalOf(*decoder));
}

void LoopingVideoComponent::release() {
    stopTimer();
    decoder.reset();
    frame = {};
    repaint();
}

void LoopingVideoComponent::timerCallback() {
    if (decoder == nullptr)
        return;
    auto sample = decoder->readNext();
    if (sample == nullptr) {
        // Loops: past the end, read again from the start.
        decoder->seek(0);
        sample = decoder->readNext();
    }
    // Still nothing after seeking means the file has no frames, so playback ends.
    if (sample == nullptr) {
        Console::write(ConsoleMessage(2, "The video has no picture to show"));
        release();
        return;
    }
    frame = convertToImage(sample->frame);
    repaint();
}

void LoopingVideoComponent::paint(juce::Graphics& g) {
    if (frame.isValid())
        g.drawImageWithin(frame, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
}

} // namespace quenlark::foundation
