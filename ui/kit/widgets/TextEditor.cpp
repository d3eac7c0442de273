/*
 * Sets up the kit's text field: the kit font, a tightened border, and dimming that leaves it
 * enabled.
 */
#include "ui/kit/widgets/TextEditor.h"

#include "ui/kit/widgets/KitStyle.h"

namespace quenlark::foundation {

TextEditor::TextEditor() {
    setFont(kitFont(*this, FontWeight::medium, 15.0f));
    // Top border −1 lifts the text a pixel; left border 1.
    setBorder(juce::BorderSize<int>(-1, 1, 0, 0));
}

void TextEditor::setActive(bool shouldBeActive) {
    active = shouldBeActive;
    setAlpha(active ? 1.0f : 0.5f);
}

} // namespace quenlark::foundation
