/*
 * Sets up the kit labels; font and colour are read once, here, from the look-and-feel the label
 * has then.
 */
#include "ui/kit/widgets/Label.h"

#include "ui/kit/widgets/KitStyle.h"

namespace quenlark::foundation {

Label::Label() : juce::Label({}, {}) {
    // Text may be squeezed to 90% width before it is cut short.
    setMinimumHorizontalScale(0.9f);
    setFont(kitFont(*this, FontWeight::medium, 15.0f));
}

TitleLabel::TitleLabel() {
    setFont(kitFont(*this, FontWeight::bold, 37.0f));
    setJustificationType(juce::Justification::centred);
    // Headings are never squeezed, unlike plain labels.
    setMinimumHorizontalScale(1.0f);
    setColour(juce::Label::textColourId, accentColour(*this));
}

} // namespace quenlark::foundation
