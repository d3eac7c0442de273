#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation::testing {

// The repository's resources folder, where the kit's images lie.
juce::File sourceResourcesFolder();

// Writes a picture of the component (with its children) as "<name>.png" into the build's
// folder of user-interface snapshots, and returns the file.
juce::File writeSnapshot(juce::Component& component, const juce::String& name);

// The same for an image drawn by the test.
juce::File writeSnapshot(const juce::Image& image, const juce::String& name);

} // namespace quenlark::foundation::testing
