#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// The text after a menu item of the command: the texts of its key presses (keyPressText),
// each after its own tab character but the first, which the menu's own column separates.
juce::String shortcutText(juce::ApplicationCommandManager& commands, juce::CommandID command);

// Adds the command to the menu as an item that invokes it through the manager, showing its
// short name, shortcut text, ticked state and whether a target can perform it now. A
// command the manager does not know adds nothing.
void addCommandItem(juce::PopupMenu& menu, juce::ApplicationCommandManager& commands,
                    juce::CommandID command);

} // namespace quenlark::foundation
