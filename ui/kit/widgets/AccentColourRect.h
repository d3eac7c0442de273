#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A plain area in the accent colour, used as a thin bar above the settings pages.
class AccentColourRect : public juce::Component {
  public:
    void paint(juce::Graphics& g) override;
};

} // namespace quenlark::foundation
