/*
 * Builds the probe's input pictures and writes its output. Named test patterns are drawn pixel by
 * pixel into toolkit images, and any other name is loaded as a file relative to the working
 * directory. Pictures become straight-alpha textures uploaded bottom row first, and frame buffers
 * are read back, flipping rows the other way, into images saved as PNG.
 */
#include "tests/plugins/effects/probe/ProbeImages.h"

#include "render/Renderer.h"
#include "tests/render/RenderTestSupport.h"

#include <cmath>

namespace effect_probe {

namespace {

// Six equal bars across the width; x * 6 / size.x stays within 0..5 because x < size.x, e.g. x =
// 63 of 64 gives bar 5.
juce::Colour barsPixel(int x, int y, juce::Point<int> size) {
    const juce::Colour bars[] = {juce::Colours::white,    juce::Colours::yellow,  juce::Colours::cyan,
                                 juce::Colour(0, 255, 0), juce::Colours::magenta, juce::Colours::red};
    // Brightness falls linearly from 1 on the top row to 0.25 on the bottom row; max(1, …) keeps a
    // one-row image from dividing by zero.
    const float level =
        0.25f + 0.75f * static_cast<float>(size.y - 1 - y) / static_cast<float>(std::max(1, size.y - 1));
    const auto bar = bars[x * 6 / size.x];
    // The bottom ninth of the rows, at least one, is half transparent, e.g. the last 4 rows of a
    // 36-row image.
    const bool strip = y >= size.y - std::max(1, size.y / 9);
    return juce::Colour::fromFloatRGBA(bar.getFloatRed() * level, bar.getFloatGreen() * level,
                                       bar.getFloatBlue() * level, strip ? 0.5f : 1.0f);
}

// Grey runs from 0 in the left column to 1 in the right, then is half-mixed into the hue. The hue
// is divided by the full height, so it stays below 1 and the top row does not wrap round to the
// bottom row's hue.
juce::Colour rampPixel(int x, int y, juce::Point<int> size) {
    const float grey = static_cast<float>(x) / static_cast<float>(std::max(1, size.x - 1));
    const float hue = static_cast<float>(size.y - 1 - y) / static_cast<float>(std::max(1, size.y));
    return juce::Colour::fromHSV(hue, 0.6f, 1.0f, 1.0f).interpolatedWith(juce::Colour::greyLevel(grey), 0.5f);
}

juce::Colour checkerPixel(int x, int y, juce::Point<int> size) {
    // The transparent square spans a quarter of each dimension around the centre, e.g. x 25..39 in
    // a 64-wide image; elsewhere the squares alternate every 8 pixels.
    const bool middle = std::abs(x - size.x / 2) < size.x / 8 && std::abs(y - size.y / 2) < size.y / 8;
    if (middle)
        return juce::Colours::transparentBlack;
    return ((x / 8) + (y / 8)) % 2 == 0 ? juce::Colours::white : juce::Colours::black;
}

} // namespace

std::optional<juce::Image> makePattern(const std::string& name, juce::Point<int> size) {
    juce::Colour (*pixel)(int, int, juce::Point<int>) = nullptr;
    if (name == "bars")
        pixel = barsPixel;
    else if (name == "ramp")
        pixel = rampPixel;
    else if (name == "checker")
        pixel = checkerPixel;
    else
        return std::nullopt;
    juce::Image image(juce::Image::ARGB, size.x, size.y, true);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x)
            image.setPixelAt(x, y, pixel(x, y, size));
    }
    return image;
}

std::optional<juce::Image> loadPicture(const std::string& source, juce::Point<int> size, std::string& error) {
    // A pattern name wins over a file of the same name; `size` applies only to patterns, and a
    // file keeps its own size.
    if (auto pattern = makePattern(source, size))
        return pattern;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(source);
    if (!file.existsAsFile()) {
        error = "no pattern or picture file named \"" + source + "\"";
        return std::nullopt;
    }
    juce::Image image = juce::ImageFileFormat::loadFrom(file);
    if (!image.isValid()) {
        error = "cannot read the picture \"" + source + "\"";
        return std::nullopt;
    }
    // Converted to ARGB so that later pixel reads see one known format whatever the file held.
    return image.convertedToFormat(juce::Image::ARGB);
}

// The colours are read with straight alpha, as the engine's frame buffers hold them (a
// toolkit image keeps them multiplied by alpha).
std::shared_ptr<quenlark::lumatrope::Texture> straightAlphaTexture(const juce::Image& picture) {
    std::vector<std::uint8_t> bytes;
    // Rows are walked bottom to top, so the first bytes written are the picture's bottom row.
    for (int y = picture.getHeight() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.getWidth(); ++x) {
            const auto colour = picture.getPixelAt(x, y);
            bytes.insert(bytes.end(),
                         {colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()});
        }
    }
    // Clamp-to-edge wrapping makes samples past the border repeat the edge pixels.
    return quenlark::lumatrope::Renderer::getInstance()->createTexture(
        bytes.data(), {picture.getWidth(), picture.getHeight()}, 0,
        quenlark::lumatrope::TextureFormat{false, false, quenlark::lumatrope::WrapMode::ClampToEdge, 1});
}

juce::Image pictureOf(const std::shared_ptr<quenlark::lumatrope::Fbo>& fbo) {
    const auto pixels = quenlark::lumatrope::testing::readPixels(fbo);
    const int width = fbo->getWidth();
    const int height = fbo->getHeight();
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Read-back rows come bottom first, so image row y takes buffer row height - 1 - y; in
            // a 36-row buffer, for example, the top image row is buffer row 35.
            const auto& p = pixels[static_cast<std::size_t>((height - 1 - y) * width + x)];
            image.setPixelAt(x, y, juce::Colour(p.r, p.g, p.b, p.a));
        }
    }
    return image;
}

bool writePng(const juce::Image& picture, const std::string& path, std::string& error) {
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    // A JUCE FileOutputStream appends to an existing file, so the old file is deleted first to
    // keep stale bytes out of the new PNG.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    // A failed open and a failed encode both report the same message, with the full path.
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(picture, stream)) {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

} // namespace effect_probe
