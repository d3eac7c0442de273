#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"

namespace quenlark::foundation {

LumatropeLookAndFeel::LumatropeLookAndFeel(const juce::File& resourcesFolder)
    : BaseLookAndFeel(resourcesFolder) {
    setColour(accentColourId, juce::Colour(251, 178, 0));
    applyColourScheme();
}

} // namespace quenlark::foundation
