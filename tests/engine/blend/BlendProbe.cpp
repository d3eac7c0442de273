// Runs every blend mode on the headless GL context and prints, one JSON line per mode,
// colour pair and weight, the mode's number and text and the pixel read back as floats.
//
//   blend_probe [--base r,g,b,a --blend r,g,b,a]... [--weight w]... [--png grid.png]
//
// Colours are floats, usually 0 to 1; the n-th --base goes with the n-th --blend. Without
// pairs a built-in set is used, without weights 0, 0.25 and 1. --png also writes a
// picture of every mode over a test pattern at the first weight given, or at 1.
#include "engine/blend/BlendPasses.h"
#include "render/OpenGLFbo.h"
#include "render/Renderer.h"
#include "tests/engine/blend/BlendGrid.h"
#include "tests/engine/blend/ColourPairs.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace quenlark::lumatrope;
namespace support = quenlark::lumatrope::testing;

namespace {

struct Options {
    std::vector<glm::vec4> bases;
    std::vector<glm::vec4> blends;
    std::vector<float> weights;
    std::string pngPath;
    // The picture's weight: the first one given, else 1.
    float pictureWeight = 1.0f;
};

std::optional<float> parseNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        const float value = std::stof(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<glm::vec4> parseColour(const std::string& text) {
    glm::vec4 colour;
    std::istringstream fields(text);
    std::string field;
    int count = 0;
    while (std::getline(fields, field, ',')) {
        const auto value = parseNumber(field);
        if (!value || count == 4)
            return std::nullopt;
        colour[count++] = *value;
    }
    return count == 4 ? std::optional(colour) : std::nullopt;
}

// Nothing, with the reason on stderr, for arguments it cannot use.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 == argc) {
            std::fprintf(stderr, "%s needs a value\n", name.c_str());
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (name == "--base" || name == "--blend") {
            const auto colour = parseColour(value);
            if (!colour) {
                std::fprintf(stderr, "%s wants four numbers r,g,b,a, not \"%s\"\n", name.c_str(),
                             value.c_str());
                return std::nullopt;
            }
            (name == "--base" ? options.bases : options.blends).push_back(*colour);
        } else if (name == "--weight") {
            const auto weight = parseNumber(value);
            if (!weight) {
                std::fprintf(stderr, "--weight wants a number, not \"%s\"\n", value.c_str());
                return std::nullopt;
            }
            options.weights.push_back(*weight);
        } else if (name == "--png") {
            options.pngPath = value;
        } else {
            std::fprintf(stderr, "Unknown option %s\n", name.c_str());
            return std::nullopt;
        }
    }
    if (options.bases.size() != options.blends.size()) {
        std::fprintf(stderr, "Give as many --base colours as --blend colours\n");
        return std::nullopt;
    }
    if (options.bases.empty()) {
        for (const auto& pair : support::colourPairs) {
            options.bases.push_back(glm::vec4(pair.base) / 255.0f);
            options.blends.push_back(glm::vec4(pair.blend) / 255.0f);
        }
    }
    if (options.weights.empty())
        options.weights = {0.0f, 0.25f, 1.0f};
    else
        options.pictureWeight = options.weights.front();
    return options;
}

// A 1x1 32-bit frame buffer holding the colour as it is.
std::shared_ptr<Fbo> pixelOf(glm::vec4 colour) {
    auto fbo = Renderer::getInstance()->createFbo(glm::ivec2(1, 1));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<const OpenGLFbo&>(*fbo).getId());
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    return fbo;
}

glm::vec4 readPixel(const std::shared_ptr<Fbo>& fbo) {
    glm::vec4 pixel;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<const OpenGLFbo&>(*fbo).getId());
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, &pixel);
    return pixel;
}

nlohmann::ordered_json toJson(glm::vec4 colour) {
    return {colour.r, colour.g, colour.b, colour.a};
}

void printResults(BlendPasses& passes, const Options& options) {
    for (int value = 0; value < blendModeCount; ++value) {
        const auto mode = BlendMode(value);
        for (std::size_t pair = 0; pair < options.bases.size(); ++pair) {
            const auto source = pixelOf(options.blends[pair]);
            for (const float weight : options.weights) {
                const auto destination = pixelOf(options.bases[pair]);
                passes.blend(source, destination, weight, mode);
                const nlohmann::ordered_json line{{"mode", value},
                                                  {"text", blendModeText(mode)},
                                                  {"base", toJson(options.bases[pair])},
                                                  {"blend", toJson(options.blends[pair])},
                                                  {"weight", weight},
                                                  {"result", toJson(readPixel(destination))}};
                std::cout << line.dump() << '\n';
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options)
        return 2;
    if (!support::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    BlendPasses passes;
    passes.createBlendShaders();
    printResults(passes, *options);
    if (!options->pngPath.empty() &&
        !support::writeBlendGrid(passes, options->pictureWeight, options->pngPath))
        return 1;
    return 0;
}
