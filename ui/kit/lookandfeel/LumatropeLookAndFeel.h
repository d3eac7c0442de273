#pragma once

#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

namespace quenlark::foundation {

// The application's look-and-feel: the base look with the orange accent.
class LumatropeLookAndFeel : public BaseLookAndFeel {
  public:
    explicit LumatropeLookAndFeel(const juce::File& resourcesFolder);
};

} // namespace quenlark::foundation
