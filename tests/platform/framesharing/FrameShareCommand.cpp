// frameshare: lists the shared-frame senders, saves one received frame as a PNG, or
// publishes a moving test picture.
//   frameshare list
//   frameshare show NAME --png OUT.png [--wait SECONDS]
//   frameshare send NAME --pattern bars|ramp [--size WxH] [--seconds N]
#include "platform/framesharing/FrameReader.h"
#include "platform/framesharing/FrameWriter.h"
#include "platform/framesharing/SenderDirectory.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quenlark::platform::framesharing;

volatile std::sig_atomic_t interrupted = 0;

int usage() {
    std::fprintf(stderr, "usage: frameshare list\n"
                         "       frameshare show NAME --png OUT.png [--wait SECONDS]\n"
                         "       frameshare send NAME --pattern bars|ramp [--size WxH] [--seconds N]\n");
    return 2;
}

// The value following `option`, or `fallback` when it is missing.
std::string optionValue(int argc, char** argv, const char* option, const std::string& fallback) {
    for (int i = 3; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return argv[i + 1];
    return fallback;
}

int list() {
    for (const auto& sender : listLiveSenders())
        std::printf("%s\n", sender.c_str());
    return 0;
}

int show(const std::string& name, const std::string& pngPath, double waitSeconds) {
    if (pngPath.empty())
        return usage();
    FrameReader reader(name);
    juce::Image image;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (!image.isValid()) {
        reader.read([&](const std::byte* rows, const FrameLayout& layout) {
            image = juce::Image(juce::Image::ARGB, layout.width, layout.height, false);
            juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < layout.height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint8_t*>(rows + layout.stride * static_cast<std::size_t>(y));
                for (int x = 0; x < layout.width; ++x) {
                    const std::uint8_t* p = row + x * 4;
                    pixels.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2], p[3]));
                }
            }
        });
        if (image.isValid() || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!image.isValid()) {
        std::fprintf(stderr, "frameshare: no frame from sender \"%s\"\n", name.c_str());
        return 1;
    }
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(pngPath);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream)) {
        std::fprintf(stderr, "frameshare: cannot write %s\n", pngPath.c_str());
        return 1;
    }
    std::printf("%s: %d x %d -> %s\n", name.c_str(), image.getWidth(), image.getHeight(), pngPath.c_str());
    return 0;
}

// Eight colour bars, or a grey ramp left to right, both moving right by `shift` pixels;
// top row first.
void drawPattern(std::vector<std::uint8_t>& pixels, int width, int height, bool bars, int shift) {
    static const std::uint8_t colours[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                               {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int x = 0; x < width; ++x) {
        int column = (x + width - shift % width) % width;
        std::uint8_t rgb[3];
        if (bars) {
            const std::uint8_t* colour = colours[column * 8 / width];
            std::memcpy(rgb, colour, 3);
        } else {
            auto grey = static_cast<std::uint8_t>(column * 255 / std::max(1, width - 1));
            rgb[0] = rgb[1] = rgb[2] = grey;
        }
        for (int y = 0; y < height; ++y) {
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
    }
}

int send(const std::string& name, const std::string& pattern, const std::string& size, double seconds) {
    int width = 0;
    int height = 0;
    if ((pattern != "bars" && pattern != "ramp") ||
        std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
        width > 16384 || height > 16384)
        return usage();
    FrameWriter writer(name);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    auto start = std::chrono::steady_clock::now();
    auto frameTime = std::chrono::microseconds(16667);
    bool announced = false;
    for (int frame = 0; !interrupted; ++frame) {
        if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds))
            break;
        drawPattern(pixels, width, height, pattern == "bars", frame * 2);
        bool sent = writer.publish(pixels.data(), width, height, static_cast<std::size_t>(width) * 4, false);
        if (sent && !announced)
            std::printf("sending \"%s\" (%d x %d)\n", name.c_str(), width, height);
        if (!sent && frame == 0)
            std::fprintf(stderr, "frameshare: the name \"%s\" cannot be shared or is taken; retrying\n",
                         name.c_str());
        std::fflush(stdout);
        announced = announced || sent;
        std::this_thread::sleep_until(start + frameTime * (frame + 1));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "list")
        return list();
    if (argc < 3)
        return usage();
    std::string name = argv[2];
    if (command == "show")
        return show(name, optionValue(argc, argv, "--png", ""),
                    std::atof(optionValue(argc, argv, "--wait", "2").c_str()));
    if (command == "send")
        return send(name, optionValue(argc, argv, "--pattern", "bars"),
                    optionValue(argc, argv, "--size", "640x360"),
                    std::atof(optionValue(argc, argv, "--seconds", "0").c_str()));
    return usage();
}
