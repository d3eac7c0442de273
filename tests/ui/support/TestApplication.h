/*
 * A test application whose command manager learns three commands from it at construction.
 * getCommandInfo gives each command its name, category and default key presses, and the ticked one
 * reads the public `ticked` flag each time it is asked. perform records every invoked ID in
 * `performed`, in order, and always reports success. The File menu lists the three commands and
 * also ID 999, which was never registered, so addCommandItem leaves it out. A null next target
 * ends the command chain here.
 */
#pragma once

#include "ui/application/Application.h"
#include "ui/application/CommandMenuItems.h"

#include <vector>

namespace quenlark::foundation::testing {

inline constexpr juce::CommandID plainCommand = 3000;
inline constexpr juce::CommandID tickedCommand = 3005;
inline constexpr juce::CommandID twoKeyCommand = 3002;

// An application with three commands: one without a key, one ticked with Ctrl+F, one with
// two key presses.
class TestApplication : public Application {
  public:
    // registerAllCommandsForTarget asks getAllCommands and then getCommandInfo for each ID, so the
    // default key presses are mapped from here on.
    TestApplication() { getCommandManager().registerAllCommandsForTarget(this); }

    ApplicationInfo getApplicationInfo() const override { return {"Test", 1, 2, 3, 4}; }

    juce::StringArray getMenuBarNames() override { return {"File"}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String&) override {
        juce::PopupMenu menu;
        addCommandItem(menu, getCommandManager(), plainCommand);
        addCommandItem(menu, getCommandManager(), tickedCommand);
        addCommandItem(menu, getCommandManager(), twoKeyCommand);
        // 999 is not among getAllCommands, so the manager has no entry for it and this call adds
        // no item.
        addCommandItem(menu, getCommandManager(), 999);
        return menu;
    }
    void menuItemSelected(int, int) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override {
        commands.addArray({plainCommand, tickedCommand, twoKeyCommand});
    }
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override {
        if (command == plainCommand)
            info.setInfo("Plain", "Plain command", "Options", 0);
        if (command == tickedCommand) {
            info.setInfo("Fullscreen", "Toggle Fullscreen", "Window", 0);
            // Read whenever the manager asks for up-to-date info, such as when addCommandItem
            // refreshes the command, so a changed `ticked` shows in the next menu built.
            info.setTicked(ticked);
            info.addDefaultKeypress('F', juce::ModifierKeys::commandModifier);
        }
        if (command == twoKeyCommand) {
            info.setInfo("Settings...", "Open Settings", "Options", 0);
            // Two key presses for one command: where the command modifier is Ctrl, shortcutText
            // gives "Ctrl+,\tAlt+F4".
            info.addDefaultKeypress(',', juce::ModifierKeys::commandModifier);
            info.addDefaultKeypress(juce::KeyPress::F4Key, juce::ModifierKeys::altModifier);
        }
    }
    bool perform(const InvocationInfo& invocation) override {
        // Kept in call order, so a test can check both which commands ran and their sequence.
        performed.push_back(invocation.commandID);
        return true;
    }

    bool ticked = false;
    std::vector<juce::CommandID> performed;
};

} // namespace quenlark::foundation::testing
