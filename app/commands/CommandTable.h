#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quenlark::lumatrope {

// Every application command, in order: quit, then 3000 to 3009.
const std::vector<juce::CommandID>& applicationCommands();

// Fills the command's name, description, category and default key press; nothing for a
// command not in the table.
void describeCommand(juce::CommandID command, juce::ApplicationCommandInfo& info);

// The commands of a menu of the menu bar, 0 for a separator; none for an unknown name.
std::vector<juce::CommandID> menuCommands(const juce::String& menuName);

// The menu bar's menus: "File", "Window", "Options", "Help".
juce::StringArray menuNames();

} // namespace quenlark::lumatrope
