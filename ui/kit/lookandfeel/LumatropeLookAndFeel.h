#pragma once

#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

namespace quenlark::foundation {

// The application's look-and-feel: the base look with the orange accent.
class LumatropeLookAndFeel : public BaseLookAndFeel {
  public:
    // The resources folder of the process, or the given one.
    LumatropeLookAndFeel();
    explicit LumatropeLookAndFeel(const juce::File& resourcesFolder);

  private:
    void useOrangeAccent();
};

} // namespace quenlark::foundation
