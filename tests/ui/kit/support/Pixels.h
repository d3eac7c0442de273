#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>

namespace juce {
// Colours in test failures as "#aarrggbb" rather than as bytes (found by GoogleTest).
void PrintTo(const Colour& colour, std::ostream* stream);
} // namespace juce

namespace quenlark::foundation::testing {

// Whether any pixel of the area is not the colour.
bool anyPixelDiffers(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

// Whether any pixel of the area is the colour.
bool anyPixelIs(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

// Runs of columns with ink (pixels unlike the background) in a band of rows, separated by
// blank runs at least `gap` wide: what a reader sees as separate texts.
int textRunsIn(const juce::Image& image, juce::Rectangle<int> band, juce::Colour background, int gap);

// Where a child (at any depth) lies in a picture of `root` taken with its children.
juce::Rectangle<int> areaInPicture(const juce::Component& root, const juce::Component& part);

} // namespace quenlark::foundation::testing
