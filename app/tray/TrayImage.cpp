/*
 * Loads the logo from the resources folder and renders it into a square image for the tray.
 */
#include "app/tray/TrayImage.h"

#include "foundation/files/ResourceProvider.h"

namespace quenlark::lumatrope {

juce::Image makeTrayImage(const juce::Drawable* logo, bool connected) {
    if (logo == nullptr)
        return {};
    // The logo's width, truncated, sets both sides, so a logo wider than it is tall is scaled into
    // the square and centred vertically.
    const int size = static_cast<int>(logo->getWidth());
    if (size <= 0)
        return {};
    // The fitting transform goes on a copy, leaving the logo held by the caller as it was.
    auto copy = logo->createCopy();
    copy->setTransformToFit(
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)),
        juce::RectanglePlacement::centred);
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics graphics(image);
    copy->draw(graphics, connected ? 1.0f : 0.5f);
    return image;
}

std::unique_ptr<juce::Drawable> loadTrayLogo() {
    const auto file = foundation::getResourcesDirectory() / "Logo.svg";
    return juce::Drawable::createFromImageFile(juce::File(file.string()));
}

} // namespace quenlark::lumatrope
