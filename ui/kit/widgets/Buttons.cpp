#include "ui/kit/widgets/Buttons.h"

namespace quenlark::foundation {

void TextButton::setActive(bool shouldBeActive) {
    active = shouldBeActive;
    setAlpha(active ? 1.0f : 0.5f);
    setEnabled(active);
}

// The button's down state ends here; repainting at once keeps the pressed fill from lingering.
void TextButton::mouseUp(const juce::MouseEvent& event) {
    juce::TextButton::mouseUp(event);
    repaint();
}

void IconButton::setImage(const juce::Image& newImage) {
    image = newImage;
    repaint();
}

void ToggleButton::setActive(bool shouldBeActive) {
    active = shouldBeActive;
    setAlpha(active ? 1.0f : 0.5f);
}

} // namespace quenlark::foundation
