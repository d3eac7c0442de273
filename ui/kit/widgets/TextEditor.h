#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A one-line text field in the kit's medium font. While inactive it is drawn dimmed but
// still takes typing.
class TextEditor : public juce::TextEditor {
  public:
    TextEditor();

    // Half opacity when inactive; the field stays enabled.
    void setActive(bool shouldBeActive);
    bool isActive() const { return active; }

  private:
    bool active = true;
};

} // namespace quenlark::foundation
