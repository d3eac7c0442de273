#pragma once

#include "foundation/diagnostics/Console.h"
#include "ui/kit/widgets/KitStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quenlark::foundation {

// One line of the console list: the prefix (time stamp or indentation) is drawn before the
// text; copying takes the text alone.
struct ConsoleRow {
    juce::Font font;
    juce::Colour colour;
    juce::String prefix;
    juce::String text;
};

// The fonts the rows are drawn in, by weight, at the given height.
using RowFonts = std::function<juce::Font(FontWeight weight, float height)>;

// The rows of one console message: one per line of its text (a trailing newline adds no
// empty row, an empty text gives none). The first row starts with the time and " - ", the
// others with seven spaces. Warnings and errors are bold, then medium; other messages medium,
// then light. Warnings are orange, errors red, everything else light grey.
std::vector<ConsoleRow> makeConsoleRows(const ConsoleMessage& message, const RowFonts& fonts);

} // namespace quenlark::foundation
