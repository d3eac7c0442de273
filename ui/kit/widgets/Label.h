#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A plain label in the kit's medium font at 15 pixels.
class Label : public juce::Label {
  public:
    Label();
};

// A large centred heading in the kit's bold font, in the accent colour.
class TitleLabel : public Label {
  public:
    TitleLabel();
};

} // namespace quenlark::foundation
