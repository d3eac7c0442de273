// frameshare: lists the shared-frame senders, saves one received frame as a PNG, prints the
// mean colour of every frame a sender publishes, or publishes a moving test picture.
//   frameshare list
//   frameshare show NAME --png OUT.png [--wait SECONDS]
//   frameshare watch NAME [--seconds N]
//   frameshare send NAME --pattern bars|ramp [--size WxH] [--seconds N]
#include "platform/framesharing/FrameReader.h"
#include "platform/framesharing/FrameWriter.h"
#include "platform/framesharing/SenderDirectory.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quenlark::platform::framesharing;

// Set by the SIGINT and SIGTERM handlers that watch and send install. sig_atomic_t is the type a
// handler may set, and volatile makes each loop pass read it afresh.
volatile std::sig_atomic_t interrupted = 0;

int usage() {
    std::fprintf(stderr, "usage: frameshare list\n"
                         "       frameshare show NAME --png OUT.png [--wait SECONDS]\n"
                         "       frameshare watch NAME [--seconds N]\n"
                         "       frameshare send NAME --pattern bars|ramp [--size WxH] [--seconds N]\n");
    // Exit status 2 marks every malformed command line.
    return 2;
}

// The value following `option`, or `fallback` when it is missing.
std::string optionValue(int argc, char** argv, const char* option, const std::string& fallback) {
    // Starts at argv[3], past the program, the command and the sender name. It stops one short of
    // the end so that a match always has a following value, and an option given last with no value
    // falls back. For "show cam --png out.png", argv[3] is "--png" and "out.png" is returned.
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
    // Without --png the usage text is printed and nothing is read.
    if (pngPath.empty())
        return usage();
    FrameReader reader(name);
    juce::Image image;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    // Polls every 10 ms until the reader hands out a frame or the --wait time has passed. At least
    // one read is always tried, even with a wait of 0.
    while (!image.isValid()) {
        reader.read([&](const std::byte* rows, const FrameLayout& layout) {
            image = juce::Image(juce::Image::ARGB, layout.width, layout.height, false);
            juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < layout.height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint8_t*>(rows + layout.stride * static_cast<std::size_t>(y));
                for (int x = 0; x < layout.width; ++x) {
                    const std::uint8_t* p = row + x * 4;
                    // Bytes are taken as R, G, B, A, and rows in the order the reader hands them
                    // over, so image row 0 is the first row read.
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
    // FileOutputStream appends to an existing file, so an old, longer PNG at the same path would
    // otherwise leave trailing bytes.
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

// The mean R, G, B (0 to 255) of a frame, from every eighth pixel of every eighth row.
std::array<double, 3> meanColour(const std::byte* rows, const FrameLayout& layout) {
    constexpr int step = 8;
    std::array<double, 3> sum{};
    long count = 0;
    // With step 8, a 20 x 10 frame samples x = 0, 8 and 16 in rows 0 and 8, which is six pixels.
    for (int y = 0; y < layout.height; y += step) {
        const auto* row =
            reinterpret_cast<const std::uint8_t*>(rows + layout.stride * static_cast<std::size_t>(y));
        // count goes up once per sampled pixel, in the column loop's increment.
        for (int x = 0; x < layout.width; x += step, ++count)
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += row[x * 4 + static_cast<int>(c)];
    }
    for (auto& channel : sum)
        channel /= static_cast<double>(std::max(1L, count));
    return sum;
}

// Looks for a new frame every millisecond and prints one line for each: the steady clock's
// time in seconds when it was seen (the clock of Python's time.monotonic) and its mean
// colour. Runs for `seconds`, or until interrupted when 0.
int watch(const std::string& name, double seconds) {
    FrameReader reader(name);
    // A lambda with no captures converts to the plain function pointer that signal needs. The
    // handler only sets the flag, and the loop sees it within about one sleep of 1 ms.
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    const auto start = std::chrono::steady_clock::now();
    while (!interrupted && (seconds <= 0 || std::chrono::steady_clock::now() - start <
                                                std::chrono::duration<double>(seconds))) {
        std::array<double, 3> mean{};
        const auto result = reader.read(
            [&](const std::byte* rows, const FrameLayout& layout) { mean = meanColour(rows, layout); });
        if (result == FrameReader::ReadResult::NewFrame) {
            // The time is taken after read returns, so it marks when this process saw the frame.
            const auto seen = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("%.6f %.1f %.1f %.1f\n", std::chrono::duration<double>(seen).count(), mean[0],
                        mean[1], mean[2]);
            // Flushing every line lets a program reading through a pipe get each line at once
            // rather than in buffered blocks.
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

// Eight colour bars, or a grey ramp left to right, both moving right by `shift` pixels;
// top row first.
void drawPattern(std::vector<std::uint8_t>& pixels, int width, int height, bool bars, int shift) {
    static const std::uint8_t colours[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                               {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int x = 0; x < width; ++x) {
        // The source column after shifting right. With width 8 and shift 3, x = 3 takes column 0
        // and x = 0 takes column 5. shift % width keeps the sum non-negative for any non-negative
        // shift.
        int column = (x + width - shift % width) % width;
        std::uint8_t rgb[3];
        if (bars) {
            // column * 8 / width cuts the width into eight equal bands. At width 640, columns 0 to
            // 79 take the first colour.
            const std::uint8_t* colour = colours[column * 8 / width];
            std::memcpy(rgb, colour, 3);
        } else {
            // max(1, width - 1) avoids dividing by zero at width 1. Otherwise the first column
            // gets grey 0 and the last gets 255.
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
    // The size must parse as two numbers, such as "640x360", and each must lie between 1 and
    // 16384.
    if ((pattern != "bars" && pattern != "ramp") ||
        std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
        width > 16384 || height > 16384)
        return usage();
    FrameWriter writer(name);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    auto start = std::chrono::steady_clock::now();
    // 16667 µs per frame paces publishing at about 60 frames per second.
    auto frameTime = std::chrono::microseconds(16667);
    bool announced = false;
    for (int frame = 0; !interrupted; ++frame) {
        if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds))
            break;
        // The pattern moves 2 pixels per frame.
        drawPattern(pixels, width, height, pattern == "bars", frame * 2);
        bool sent = writer.publish(pixels.data(), width, height, static_cast<std::size_t>(width) * 4, false);
        // "sending" is printed once, at the first publish that succeeds. The warning appears only
        // when the first frame fails, and later frames keep trying the same name.
        if (sent && !announced)
            std::printf("sending \"%s\" (%d x %d)\n", name.c_str(), width, height);
        if (!sent && frame == 0)
            std::fprintf(stderr, "frameshare: the name \"%s\" cannot be shared or is taken; retrying\n",
                         name.c_str());
        std::fflush(stdout);
        announced = announced || sent;
        // Sleeping until a time counted from start keeps the schedule fixed, so the time spent
        // drawing and publishing does not pile up as drift.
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
    // Every command except list needs a sender name in argv[2].
    if (argc < 3)
        return usage();
    std::string name = argv[2];
    if (command == "show")
        return show(name, optionValue(argc, argv, "--png", ""),
                    std::atof(optionValue(argc, argv, "--wait", "2").c_str()));
    if (command == "watch")
        return watch(name, std::atof(optionValue(argc, argv, "--seconds", "0").c_str()));
    if (command == "send")
        return send(name, optionValue(argc, argv, "--pattern", "bars"),
                    optionValue(argc, argv, "--size", "640x360"),
                    std::atof(optionValue(argc, argv, "--seconds", "0").c_str()));
    return usage();
}
