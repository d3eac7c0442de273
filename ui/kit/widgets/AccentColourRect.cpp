/*
 * Fills the component's whole area with the look-and-feel's accent colour, or grey.
 */
#include "ui/kit/widgets/AccentColourRect.h"

#include "ui/kit/widgets/KitStyle.h"

namespace quenlark::foundation {

void AccentColourRect::paint(juce::Graphics& g) {
    g.fillAll(accentColour(*this));
}

} // namespace quenlark::foundation
