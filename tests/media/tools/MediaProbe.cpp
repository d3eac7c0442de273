// media_probe: opens a video file through the video back end and the reader on the
// headless GL context, as a clip player does, and prints what each request delivers.
//
//     media_probe FILE [--at SECONDS]... [--play SECONDS] [--png OUT.png]
//
// Each --at time is requested once per tick (60 a second) until its frame comes; --play
// plays from 0 for that many seconds, one request a tick. Per request it prints the
// requested time, the delivered sample's time and duration, the picture size and the mean
// R, G, B of the converted texture. --png writes the last texture, upright. The exit status
// is 1, with the console's text, when the file cannot be opened.

#include "foundation/diagnostics/Console.h"
#include "media/backend/VideoBackend.h"
#include "media/reader/FfmpegVideoReader.h"
#include "platform/media/MediaFile.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/media/support/MediaTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quenlark;
using namespace quenlark::lumatrope;

constexpr auto tick = std::chrono::microseconds(1'000'000 / 60);
constexpr int ticksBeforeGivingUp = 60 * 10;

struct Options {
    std::string file;
    std::vector<double> times;
    std::optional<double> playSeconds;
    std::string png;
};

void printUsage() {
    std::fprintf(stderr, "usage: media_probe FILE [--at SECONDS]... [--play SECONDS] [--png OUT.png]\n");
}

std::optional<double> parseSeconds(const char* text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == std::string(text).size())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((argument == "--at" || argument == "--play") && hasValue) {
            const auto seconds = parseSeconds(argv[++i]);
            if (!seconds)
                return std::nullopt;
            if (argument == "--at")
                options.times.push_back(*seconds);
            else
                options.playSeconds = *seconds;
        } else if (argument == "--png" && hasValue) {
            options.png = argv[++i];
        } else if (argument.rfind("--", 0) != 0 && options.file.empty()) {
            options.file = argument;
        } else {
            return std::nullopt;
        }
    }
    if (options.file.empty())
        return std::nullopt;
    return options;
}

bool writePng(const std::shared_ptr<Texture>& texture, const std::string& path) {
    // Stored top row first, so the rows go out in storage order.
    const auto pixels = lumatrope::testing::readTexture(texture);
    juce::Image image(juce::Image::RGB, texture->getWidth(), texture->getHeight(), false);
    for (int y = 0; y < texture->getHeight(); ++y) {
        for (int x = 0; x < texture->getWidth(); ++x) {
            const auto& pixel = pixels[std::size_t(y * texture->getWidth() + x)];
            image.setPixelAt(x, y, juce::Colour(pixel.r, pixel.g, pixel.b));
        }
    }
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
}

class Probe {
  public:
    explicit Probe(foundation::testing::MessageLoop& messageLoop) : loop(messageLoop) {
        listener = foundation::Console::addMessageListener([](const foundation::ConsoleMessage& message) {
            std::printf("[console %d] %s\n", message.level, message.text.c_str());
        });
    }
    ~Probe() { foundation::Console::removeMessageListener(listener); }

    // The file opens on the reader's thread: waits for the outcome, up to ten seconds.
    bool open(const std::string& path) {
        asset = backend->getAsset({path});
        bool opened = asset && reader.open(asset);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (opened && !reader.isOpen() && !reader.hasFailed() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        opened = opened && reader.isOpen();
        loop.runPending();
        if (opened)
            std::printf("%s: %d x %d, %.6f s\n", path.c_str(), reader.getFrameSize().x,
                        reader.getFrameSize().y, asset->getDuration());
        return opened;
    }

    // Ticks with the time until its frame comes, as a player waits.
    void requestUntilShown(double seconds) {
        for (int ticks = 0; ticks < ticksBeforeGivingUp; ++ticks) {
            if (requestOnce(seconds))
                return;
        }
        std::printf("requested %.6f s: no frame\n", seconds);
    }

    void play(double seconds) {
        for (int ticks = 0; ticks <= int(seconds * 60.0); ++ticks) {
            if (!requestOnce(ticks / 60.0))
                std::printf("requested %.6f s: previous frame kept\n", ticks / 60.0);
        }
    }

    const std::shared_ptr<Texture>& lastTexture() const { return texture; }

  private:
    bool requestOnce(double seconds) {
        const auto started = std::chrono::steady_clock::now();
        reader.request(static_cast<std::int64_t>(float(seconds) *
                                                 float(quenlark::platform::media::mediaTimeUnitsPerSecond)));
        auto frame = reader.takeFrame();
        loop.runPending();
        if (frame) {
            texture = frame;
            print(seconds);
        }
        std::this_thread::sleep_until(started + tick);
        return frame != nullptr;
    }

    void print(double seconds) const {
        const auto mean = lumatrope::testing::meanColour(texture);
        const double unit = double(quenlark::platform::media::mediaTimeUnitsPerSecond);
        std::printf("requested %.6f s: sample %.6f s + %.6f s, %d x %d, mean RGB %.2f %.2f %.2f\n", seconds,
                    reader.getFrameTime() / unit, reader.getFrameDuration() / unit, texture->getWidth(),
                    texture->getHeight(), mean.r, mean.g, mean.b);
    }

    foundation::testing::MessageLoop& loop;
    foundation::Console::ListenerId listener = 0;
    std::unique_ptr<VideoBackend> backend = VideoBackend::create(0);
    std::shared_ptr<MovieAsset> asset;
    FfmpegVideoReader reader;
    std::shared_ptr<Texture> texture;
};

} // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        printUsage();
        return 2;
    }
    foundation::testing::MessageLoop loop;
    if (!lumatrope::testing::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No headless GL context\n");
        return 1;
    }
    Probe probe(loop);
    if (!probe.open(options->file))
        return 1;
    for (double seconds : options->times)
        probe.requestUntilShown(seconds);
    if (options->playSeconds)
        probe.play(*options->playSeconds);
    if (!options->png.empty()) {
        if (!probe.lastTexture() || !writePng(probe.lastTexture(), options->png)) {
            std::fprintf(stderr, "No picture written to %s\n", options->png.c_str());
            return 1;
        }
    }
    return 0;
}
