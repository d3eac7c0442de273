#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// The colour id under which the kit's look-and-feel keeps its accent colour.
inline constexpr int accentColourId = 0x1234;

// The grey that stands in for the accent colour on inactive widgets, and for a look-and-feel
// without an accent colour.
inline const juce::Colour inactiveGrey{0xff808080};

enum class FontWeight { bold, medium, light };

// What the kit widgets need of the look-and-feel: its three typefaces. A look-and-feel that
// does not provide them leaves the widgets with JUCE's default typeface.
class KitFontProvider {
  public:
    virtual ~KitFontProvider() = default;
    virtual juce::Font getKitFont(FontWeight weight, float height) const = 0;
};

// The kit font of the component's current look-and-feel.
juce::Font kitFont(const juce::Component& component, FontWeight weight, float height);

// The accent colour of the component's look-and-feel, grey when it has none.
juce::Colour accentColour(const juce::Component& component);

} // namespace quenlark::foundation
