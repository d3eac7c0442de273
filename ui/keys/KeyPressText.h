#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace quenlark::foundation {

// The text a menu shows for a key press: "Ctrl+", "Alt+", "Shift+" for the modifiers held,
// in that order, then "F1" to "F35" for a function key, or the character, upper-cased, for
// a character code from 33 to 175. Any other key adds nothing (so space gives only its
// modifiers). For example Ctrl+, and Ctrl+K and Alt+F4.
std::string keyPressText(const juce::KeyPress& keyPress);

} // namespace quenlark::foundation
