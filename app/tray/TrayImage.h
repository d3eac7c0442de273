#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quenlark::lumatrope {

// The logo as the tray shows it: an ARGB image as wide and tall as the logo is wide, the
// logo fitted into it, centred, at full opacity while connected and half otherwise. Empty
// without a logo.
juce::Image makeTrayImage(const juce::Drawable* logo, bool connected);

// The logo read from "Logo.svg" in the resources folder; null when it cannot be read.
std::unique_ptr<juce::Drawable> loadTrayLogo();

} // namespace quenlark::lumatrope
