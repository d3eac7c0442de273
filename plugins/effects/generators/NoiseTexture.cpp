/*
 * Supplies the one noise texture the generators share. The file in the resources folder is used if
 * it is exactly 256 × 256; otherwise a warning is written and the same-sized picture is generated
 * from a fixed-seed sequence. The texture is made with repeat wrapping on the current renderer and
 * cached in a static weak pointer, so every caller gets the same texture while any of them holds
 * it.
 */
#include "plugins/effects/generators/NoiseTexture.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/files/ResourceProvider.h"
#include "render/Renderer.h"

#include <cstdint>

using quenlark::lumatrope::Texture;
using quenlark::lumatrope::TextureFormat;

namespace {

// SplitMix64: small, fast and well distributed; the seed fixes the picture for good.
class NoiseSequence {
  public:
    // Each 64-bit output is handed out as eight bytes, lowest first, so pixels are filled red,
    // green, blue in row order from a fixed stream.
    std::uint8_t nextByte() {
        if (available == 0) {
            bits = next();
            available = 8;
        }
        const auto byte = static_cast<std::uint8_t>(bits & 0xffu);
        bits >>= 8;
        --available;
        return byte;
    }

  private:
    // Advances the state by a fixed increment, then mixes it with xor-shifts and multiplies.
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint64_t state = 0x4c756d6174726f70ull;
    std::uint64_t bits = 0;
    int available = 0;
};

juce::Image readNoiseFile(const std::filesystem::path& file) {
    const juce::File source(file.string());
    if (!source.existsAsFile())
        return {};
    auto image = juce::ImageFileFormat::loadFrom(source);
    // A file of any other size is rejected and replaced by the generated picture, because the
    // shaders expect a 256 lattice.
    if (image.getWidth() != noiseTextureSize || image.getHeight() != noiseTextureSize)
        return {};
    return image;
}

std::shared_ptr<Texture> makeTexture(const juce::Image& image) {
    auto* renderer = quenlark::lumatrope::Renderer::getInstance();
    if (renderer == nullptr)
        return nullptr;
    const TextureFormat format{false, false, quenlark::lumatrope::WrapMode::Repeat, 0};
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    return renderer->createTexture(pixels, format);
}

} // namespace

juce::Image generateNoiseImage() {
    // Alpha is always written as 255; only the colour channels vary.
    juce::Image image(juce::Image::ARGB, noiseTextureSize, noiseTextureSize, false);
    NoiseSequence sequence;
    for (int y = 0; y < noiseTextureSize; ++y)
        for (int x = 0; x < noiseTextureSize; ++x) {
            const auto red = sequence.nextByte();
            const auto green = sequence.nextByte();
            const auto blue = sequence.nextByte();
            image.setPixelAt(x, y, juce::Colour(red, green, blue, static_cast<std::uint8_t>(255)));
        }
    return image;
}

std::filesystem::path noiseTextureFile() {
    return quenlark::foundation::getResourcesDirectory() / "noise256.png";
}

std::shared_ptr<Texture> loadNoiseTexture() {
    // Only a weak reference is kept: the texture is freed when its last user drops it, and the
    // next call builds it again.
    static std::weak_ptr<Texture> shared;
    if (auto texture = shared.lock())
        return texture;
    const auto file = noiseTextureFile();
    auto image = readNoiseFile(file);
    if (!image.isValid()) {
        quenlark::foundation::Console::write(quenlark::foundation::ConsoleMessage(
            2, "Failed to read the noise texture " + file.string() + "; using the built-in noise"));
        image = generateNoiseImage();
    }
    auto texture = makeTexture(image);
    // If makeTexture failed, the weak pointer stays empty, so a later call tries again.
    shared = texture;
    return texture;
}
