/*
 * Lets kit widgets ask their current look-and-feel for kit fonts and the accent colour, with
 * fallbacks when it lacks them.
 */
#include "ui/kit/widgets/KitStyle.h"

namespace quenlark::foundation {

juce::Font kitFont(const juce::Component& component, FontWeight weight, float height) {
    // A look-and-feel that is no KitFontProvider gives JUCE's default font at the asked height.
    if (const auto* fonts = dynamic_cast<const KitFontProvider*>(&component.getLookAndFeel()))
        return fonts->getKitFont(weight, height);
    return juce::Font(height);
}

juce::Colour accentColour(const juce::Component& component) {
    auto& lookAndFeel = component.getLookAndFeel();
    // An accent that was never set yields the grey.
    return lookAndFeel.isColourSpecified(accentColourId) ? lookAndFeel.findColour(accentColourId)
                                                         : inactiveGrey;
}

} // namespace quenlark::foundation
