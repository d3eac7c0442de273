#pragma once

#include "platform/gl/X11Display.h"

#include <juce_graphics/juce_graphics.h>

#include <filesystem>

namespace quenlark::lumatrope::testing {

// What the X server shows in an area of the screen, written as a PNG; false when the
// screen could not be read or the file not written.
bool saveScreenAsPng(const platform::gl::X11Display& display, juce::Rectangle<int> area,
                     const std::filesystem::path& file);

} // namespace quenlark::lumatrope::testing
