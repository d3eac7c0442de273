// Renders a Live set described in JSON headless, as the application would frame after
// frame, and writes the master's picture as a PNG (alpha kept).
//
//   engine_snapshot SCENE.json --out master.png [--frames N]
//
// The scene format is described in tests/engine/support/Scene.h; the scenes beside this
// file are examples, and the engine's tests render each of them. Devices of the classes
// "solid" (an instrument filling its picture with "colour"), "addConstant" (an effect adding
// "add"), "alwaysOn" and "throwing" are test plug-ins; any class the engine registers works
// too. --frames overrides the scene's "frames" (default 1). Audio tracks play their clips
// through the FFmpeg back end; when a clip plays, frames go on after those until every
// playing clip shows its picture at the scene's song position.
#include "media/backend/VideoBackend.h"
#include "tests/engine/support/Scene.h"
#include "tests/render/RenderTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

namespace support = quenlark::lumatrope::testing;

struct Options {
    std::string scenePath;
    std::string outPath;
    std::optional<int> frames;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if ((argument == "--out" || argument == "--frames") && index + 1 < argc) {
            const std::string value = argv[++index];
            if (argument == "--out") {
                options.outPath = value;
                continue;
            }
            try {
                options.frames = std::stoi(value);
            } catch (const std::exception&) {
                options.frames = 0;
            }
            if (*options.frames < 1) {
                std::fprintf(stderr, "--frames takes a whole number of at least 1\n");
                return std::nullopt;
            }
        } else if (options.scenePath.empty() && !argument.starts_with("--")) {
            options.scenePath = argument;
        } else {
            std::fprintf(stderr, "Unknown or incomplete argument: %s\n", argument.c_str());
            return std::nullopt;
        }
    }
    if (options.scenePath.empty() || options.outPath.empty()) {
        std::fprintf(stderr, "Usage: engine_snapshot SCENE.json --out master.png [--frames N]\n");
        return std::nullopt;
    }
    return options;
}

bool writePng(const std::shared_ptr<quenlark::lumatrope::Fbo>& picture, const std::string& path) {
    const auto pixels = support::readPixels(picture);
    juce::Image image(juce::Image::ARGB, picture->getWidth(), picture->getHeight(), true);
    for (int y = 0; y < picture->getHeight(); ++y) {
        for (int x = 0; x < picture->getWidth(); ++x) {
            const auto pixel = pixels[std::size_t(y * picture->getWidth() + x)];
            // Rows come back bottom row first; the image wants the top row first.
            image.setPixelAt(x, picture->getHeight() - 1 - y,
                             juce::Colour(pixel.r, pixel.g, pixel.b, pixel.a));
        }
    }
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream)) {
        std::fprintf(stderr, "Cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options)
        return 2;
    engine_testing::Scene scene;
    try {
        scene = engine_testing::loadSceneFile(options->scenePath);
    } catch (const engine_testing::SceneError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!support::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    const auto backend = quenlark::lumatrope::VideoBackend::create(0);
    const auto engine = engine_testing::makeTestEngine();
    const int frames = options->frames.value_or(scene.frames);
    engine_testing::renderFrames(*engine, scene, frames);
    if (!engine_testing::renderUntilClipsShow(*engine, scene))
        std::fprintf(stderr, "A playing clip showed no steady picture within ten seconds\n");
    const auto picture = engine_testing::masterPicture(*engine, scene);
    if (!picture || !writePng(picture, options->outPath))
        return 1;
    const auto middle = support::pixelAt(picture, picture->getWidth() / 2, picture->getHeight() / 2);
    std::printf("%d x %d, %d frame(s), %zu track(s), %zu return(s); the middle pixel is (%d, %d, %d, %d)\n",
                scene.size.x, scene.size.y, frames, scene.state->getTrackList().size(),
                scene.state->getReturnTracks().size(), middle.r, middle.g, middle.b, middle.a);
    return 0;
}
