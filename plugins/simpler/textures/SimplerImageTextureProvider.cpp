/*
 * Loads still images for the sampler: the factory resolves the asset's path once, keeping either a
 * texture made from a raster image or a parsed SVG drawable, and hands both to every provider it
 * makes, which draws the SVG into a new texture whenever the requested size differs.
 */
#include "plugins/simpler/textures/SimplerImageTextureProvider.h"

#include "media/assets/MediaFileTypes.h"
#include "render/Renderer.h"

#include <filesystem>

namespace quenlark::lumatrope {

namespace {

std::shared_ptr<Texture> makeTexture(const juce::Image& image) {
    auto* renderer = Renderer::getInstance();
    // Without a renderer, or with an image that failed to load, there is no texture, and callers
    // keep a null picture.
    if (renderer == nullptr || !image.isValid())
        return nullptr;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    return renderer->createTexture(pixels);
}

std::shared_ptr<juce::Drawable> readSvg(const juce::File& file) {
    const auto document = juce::XmlDocument::parse(file);
    if (!document)
        return nullptr;
    return std::shared_ptr<juce::Drawable>(juce::Drawable::createFromSVG(*document).release());
}

} // namespace

SimplerImageTextureProviderFactory::SimplerImageTextureProviderFactory(
    const std::shared_ptr<SimplerAsset>& asset) {
    const std::string path = asset->getPath();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    const juce::File file(juce::String::fromUTF8(absolute.string().c_str()));
    // An empty path, a path that cannot be made absolute or a missing file leaves both texture and
    // drawable null.
    if (path.empty() || error || !file.existsAsFile())
        return;
    if (isSvgFile(path))
        drawable = readSvg(file);
    else
        texture = makeTexture(juce::ImageFileFormat::loadFrom(file));
}

std::shared_ptr<SimplerTextureProvider> SimplerImageTextureProviderFactory::createProvider() {
    return std::make_shared<SimplerImageTextureProvider>(texture, drawable);
}

std::shared_ptr<Texture> SimplerImageTextureProvider::getTexture(double, int, double, glm::ivec2 targetSize,
                                                                 const TransportState&) {
    const bool sizeChanged = !texture || texture->getSize() != targetSize;
    // An SVG starts without a texture, so its first call draws it; a zero-sized target keeps the
    // last texture, which may be null.
    if (drawable && sizeChanged && targetSize.x > 0 && targetSize.y > 0) {
        juce::Image image(juce::Image::ARGB, targetSize.x, targetSize.y, true);
        juce::Graphics graphics(image);
        drawable->drawWithin(graphics,
                             juce::Rectangle<float>(0.0f, 0.0f, float(targetSize.x), float(targetSize.y)),
                             juce::RectanglePlacement::centred, 1.0f);
        texture = makeTexture(image);
    }
    return texture;
}

} // namespace quenlark::lumatrope
