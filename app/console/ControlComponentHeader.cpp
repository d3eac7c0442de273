/*
 * Draws the title bar of a console panel and turns each mouse release on it into one of two
 * notifications, depending on whether it lands on the image. The title and the image ignore
 * clicks, so every click reaches the header's own mouseUp.
 */
#include "app/console/ControlComponentHeader.h"

#include "ui/kit/widgets/KitStyle.h"

namespace quenlark::foundation {

ControlComponentHeader::ControlComponentHeader(const juce::String& titleText, const juce::Image& picture) {
    title.setText(titleText, juce::dontSendNotification);
    title.setColour(juce::Label::textColourId, juce::Colours::black);
    title.setInterceptsMouseClicks(false, false);
    image.setImage(picture);
    image.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(title);
    addAndMakeVisible(image);
}

void ControlComponentHeader::setTitle(const juce::String& titleText) {
    title.setText(titleText, juce::dontSendNotification);
}

void ControlComponentHeader::paint(juce::Graphics& g) {
    // Fills with the accent colour and draws a one-pixel darker line along the bottom edge as a
    // separator.
    const auto accent = accentColour(*this);
    g.fillAll(accent);
    g.setColour(accent.darker(0.4f));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void ControlComponentHeader::resized() {
    auto bounds = getLocalBounds();
    // The image takes a square at the right end, as wide as the header is tall, inset by 4 pixels:
    // a 22-pixel header gives a 14 by 14 image.
    image.setBounds(bounds.removeFromRight(getHeight()).reduced(4));
    title.setBounds(bounds);
}

// A header without an image has no image to click: the whole row is the header there.
void ControlComponentHeader::mouseUp(const juce::MouseEvent& event) {
    // The image's bounds are in the header's coordinates, since it is a direct child. The 4-pixel
    // margin around the image counts as header.
    if (image.getImage().isValid() && image.getBounds().contains(event.getPosition()))
        imageClicked.notify();
    else
        headerClicked.notify();
}

} // namespace quenlark::foundation
