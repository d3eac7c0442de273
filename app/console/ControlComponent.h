#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A panel of the console window, shown under a header that collapses it.
class ControlComponent : public juce::Component {
  public:
    // The height the panel's content wants, in pixels.
    virtual int getPreferredHeight() = 0;
    virtual juce::String getTitle() = 0;
};

} // namespace quenlark::foundation
