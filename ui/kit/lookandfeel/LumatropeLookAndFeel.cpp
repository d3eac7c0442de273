/*
 * Gives the base look an orange accent; both constructors set it after the base constructor has
 * loaded the fonts and images.
 */
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"

namespace quenlark::foundation {

LumatropeLookAndFeel::LumatropeLookAndFeel() {
    useOrangeAccent();
}

LumatropeLookAndFeel::LumatropeLookAndFeel(const juce::File& resourcesFolder)
    : BaseLookAndFeel(resourcesFolder) {
    useOrangeAccent();
}

void LumatropeLookAndFeel::useOrangeAccent() {
    setColour(accentColourId, juce::Colour(251, 178, 0));
    // Runs after the accent is set, so the scheme finds an accent and keeps it orange rather than
    // grey.
    applyColourScheme();
}

} // namespace quenlark::foundation
