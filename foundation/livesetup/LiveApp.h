#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace quenlark::foundation {

// A running Live: its process id and the full path of its program file, as Live names it.
struct LiveApp {
    int processId = 0;
    juce::String executablePath;
};

// A failure of the Live set-up whose text is written for the user and shown unchanged.
class SpecificInstallationException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace quenlark::foundation
