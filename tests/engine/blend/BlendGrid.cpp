/*
 * Renders every blend mode onto the same pair of generated pictures and writes the results as a
 * labelled PNG grid to be checked by eye. Two tile-sized 8-bit frame buffers are filled from CPU
 * patterns. Before each mode the destination is reset from the base, then blended with the given
 * weight, read back, laid over a checkerboard and placed by mode number. Tiles go in pairs,
 * pairsPerRow pairs to a row, with an extra gap between the pairs.
 */
#include "tests/engine/blend/BlendGrid.h"

#include "render/OpenGLFbo.h"
#include "render/Renderer.h"
#include "render/ShaderProcessor.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_precision.hpp>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

constexpr glm::ivec2 tileSize{120, 90};
constexpr int labelHeight = 16;
constexpr int gap = 6;
constexpr int pairsPerRow = 6;

// A fully saturated colour of that hue (0 to 1 around the colour wheel).
glm::vec3 hueColour(float hue) {
    // Each channel is a clamped triangle of the hue shifted by a third: for hue 0 the phases are
    // 0, 2/3 and 1/3, which give 2 (clamped to 1), 0 and 0, so pure red.
    const glm::vec3 phase = glm::fract(glm::vec3(hue) + glm::vec3(0.0f, 2.0f, 1.0f) / 3.0f);
    return glm::clamp(glm::abs(phase * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
}

// Destination: hues across, dark at the bottom, its lowest eighth half transparent.
glm::vec4 basePattern(float u, float v) {
    return {hueColour(u) * (0.15f + 0.85f * v), v < 0.125f ? 0.5f : 1.0f};
}

// Source: hues upwards, grey at the left to saturated at the right, its rightmost eighth
// half transparent.
glm::vec4 blendPattern(float u, float v) {
    const glm::vec3 colour = glm::mix(glm::vec3(0.5f), hueColour(v), u);
    return {colour, u > 0.875f ? 0.5f : 1.0f};
}

std::shared_ptr<Fbo> pictureOf(glm::vec4 (*pattern)(float, float)) {
    std::vector<glm::u8vec4> pixels;
    for (int y = 0; y < tileSize.y; ++y) {
        for (int x = 0; x < tileSize.x; ++x) {
            // Samples are taken at pixel centres, so u runs from 0.5/120 to 119.5/120 and never
            // reaches 0 or 1.
            const glm::vec4 colour = pattern((x + 0.5f) / tileSize.x, (y + 0.5f) / tileSize.y);
            // An alpha of 0.5 becomes 127.5, which rounds to 128.
            pixels.push_back(glm::u8vec4(glm::round(colour * 255.0f)));
        }
    }
    Renderer& renderer = *Renderer::getInstance();
    const TextureFormat format{false, false, WrapMode::ClampToEdge, 0};
    auto fbo = renderer.createFbo(tileSize, format);
    ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(renderer.createTexture(pixels.data(), tileSize, 0, format));
    copy.draw(fbo);
    return fbo;
}

std::vector<glm::u8vec4> readTilePixels(const std::shared_ptr<Fbo>& fbo) {
    std::vector<glm::u8vec4> pixels(std::size_t(fbo->getWidth() * fbo->getHeight()));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<const OpenGLFbo&>(*fbo).getId());
    // An alignment of 1 keeps the rows packed tightly into the vector whatever the width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fbo->getWidth(), fbo->getHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

// The result over a checkerboard, so that transparency shows.
juce::Colour onCheckerboard(glm::u8vec4 pixel, int x, int y) {
    // Squares of 8 pixels alternate between two greys; at alpha 0.5 over the 0.8 square, each
    // channel is half the pixel plus 0.4.
    const float square = ((x / 8 + y / 8) % 2 == 0) ? 0.8f : 0.55f;
    const float alpha = pixel.a / 255.0f;
    const glm::vec3 colour = glm::vec3(pixel) / 255.0f * alpha + glm::vec3(square) * (1.0f - alpha);
    const glm::u8vec3 bytes(glm::round(glm::clamp(colour, 0.0f, 1.0f) * 255.0f));
    return juce::Colour(bytes.r, bytes.g, bytes.b);
}

juce::Point<int> tileOrigin(int value) {
    // For mode 5: pair 2, column 2*2+1=5, row 0, so x = 6 + 5*126 + 2*6 = 648. Mode 12 starts row
    // 1 at x 6, y 118.
    const int pair = value / 2, column = (pair % pairsPerRow) * 2 + value % 2, row = pair / pairsPerRow;
    return {gap + column * (tileSize.x + gap) + (pair % pairsPerRow) * gap,
            gap + row * (tileSize.y + labelHeight + gap)};
}

void drawTile(juce::Image& image, juce::Graphics& graphics, BlendMode mode,
              const std::vector<glm::u8vec4>& pixels) {
    const juce::Point<int> origin = tileOrigin(int(mode));
    for (int y = 0; y < tileSize.y; ++y) {
        for (int x = 0; x < tileSize.x; ++x) {
            // Rows come back bottom row first; the image wants the top row first.
            image.setPixelAt(origin.x + x, origin.y + tileSize.y - 1 - y,
                             onCheckerboard(pixels[std::size_t(y * tileSize.x + x)], x, y));
        }
    }
    graphics.drawText(juce::String(int(mode)) + " " + blendModeText(mode),
                      juce::Rectangle<int>(origin.x, origin.y + tileSize.y, tileSize.x, labelHeight),
                      juce::Justification::centredLeft, true);
}

} // namespace

bool writeBlendGrid(BlendPasses& passes, float weight, const std::string& path) {
    // Rounds the number of pairs up to whole rows.
    const int rows = (blendModeCount / 2 + pairsPerRow - 1) / pairsPerRow;
    // The origin of the last tile in a full row sets the image width, whatever the mode count.
    const juce::Point<int> end = tileOrigin(pairsPerRow * 2 - 1);
    juce::Image image(juce::Image::RGB, end.x + tileSize.x + gap,
                      gap + rows * (tileSize.y + labelHeight + gap), true);
    juce::Graphics graphics(image);
    graphics.fillAll(juce::Colour(32, 32, 32));
    graphics.setColour(juce::Colours::white);
    graphics.setFont(11.0f);

    const auto base = pictureOf(basePattern), blend = pictureOf(blendPattern);
    const TextureFormat format{false, false, WrapMode::ClampToEdge, 0};
    auto destination = Renderer::getInstance()->createFbo(tileSize, format);
    for (int value = 0; value < blendModeCount; ++value) {
        // Resetting from the base each time keeps one mode's result from feeding into the next.
        base->blitTo(destination);
        passes.blend(blend, destination, weight, BlendMode(value));
        drawTile(image, graphics, BlendMode(value), readTilePixels(destination));
    }

    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    // FileOutputStream appends to an existing file, so the file is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream)) {
        std::fprintf(stderr, "Cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

} // namespace quenlark::lumatrope::testing
