/*
 * One list of command texts drives both the command ID list and each command's description.
 * Default keys and menu layout are separate fixed mappings from ID or menu name. Both static
 * tables are built on first use and kept for the whole run. A command added to commandTexts
 * appears in applicationCommands and describeCommand at once, but in a menu only if menuCommands
 * lists it.
 */
#include "app/commands/CommandTable.h"

#include "app/commands/CommandIds.h"
#include "foundation/util/Program.h"

namespace quenlark::lumatrope {

namespace {

// menuCommands uses this ID to mark a separator; it is not one of the table's commands, so
// describeCommand leaves it undescribed.
constexpr juce::CommandID separator = 0;

struct CommandText {
    juce::CommandID command;
    juce::String shortName;
    juce::String description;
    juce::String category;
};

// Built once, on the first call; the order here is the order applicationCommands returns. The
// settings entry takes its short name and description from getPreferencesName.
const std::vector<CommandText>& commandTexts() {
    static const std::vector<CommandText> texts{
        {quitCommand, "Quit", "Quit", "File"},
        {openInstallerCommand, "Open User Library Installer...", "Open User Library Installer", "Options"},
        {openDemoSetCommand, "Open Demo Set", "Open Demo Set", "Options"},
        {openSettingsCommand, foundation::getPreferencesName() + "...",
         "Open " + foundation::getPreferencesName(), "Options"},
        {openMainWindowCommand, "Main Window", "Open Main Window", "Window"},
        {openConsoleWindowCommand, "Console Window", "Open Console Window", "Window"},
        {toggleFullscreenCommand, "Fullscreen", "Toggle Fullscreen", "Window"},
        {openAboutWindowCommand, "About Lumatrope...", "Open About Window", "Help"},
        {checkForUpdatesCommand, "Check for Updates...", "Check for Updates", "Help"},
        {readManualCommand, "Read the Manual...", "Read the Manual", "Help"},
        {getSupportCommand, "Get Support...", "Get Support", "Help"},
    };
    return texts;
}

// Only five commands get default keys. commandModifier is the platform's command key, Ctrl on
// Linux. Quit instead gets Alt+F4.
void addDefaultKey(juce::CommandID command, juce::ApplicationCommandInfo& info) {
    const auto ctrl = juce::ModifierKeys::commandModifier;
    switch (command) {
    case openSettingsCommand:
        info.addDefaultKeypress(',', ctrl);
        break;
    case openMainWindowCommand:
        info.addDefaultKeypress('1', ctrl);
        break;
    case openConsoleWindowCommand:
        info.addDefaultKeypress('k', ctrl);
        break;
    case toggleFullscreenCommand:
        info.addDefaultKeypress('F', ctrl);
        break;
    case quitCommand:
        info.addDefaultKeypress(juce::KeyPress::F4Key, juce::ModifierKeys::altModifier);
        break;
    default:
        break;
    }
}

} // namespace

// Derived once from commandTexts, so the two lists cannot differ in order or membership.
const std::vector<juce::CommandID>& applicationCommands() {
    static const std::vector<juce::CommandID> commands = [] {
        std::vector<juce::CommandID> list;
        for (const auto& text : commandTexts())
            list.push_back(text.command);
        return list;
    }();
    return commands;
}

// A linear search; a command not in the table leaves info untouched. setInfo is given no flags,
// and the default key is added after the texts.
void describeCommand(juce::CommandID command, juce::ApplicationCommandInfo& info) {
    for (const auto& text : commandTexts()) {
        if (text.command != command)
            continue;
        info.setInfo(text.shortName, text.description, text.category, 0);
        addDefaultKey(command, info);
        return;
    }
}

// Names must match exactly, case included. The console command sits in Options although its
// category is Window. The main-window command appears in no menu.
std::vector<juce::CommandID> menuCommands(const juce::String& menuName) {
    if (menuName == "File")
        return {openInstallerCommand, openDemoSetCommand, separator, quitCommand};
    if (menuName == "Window")
        return {toggleFullscreenCommand};
    if (menuName == "Options")
        return {openConsoleWindowCommand, separator, openSettingsCommand};
    if (menuName == "Help")
        return {readManualCommand, getSupportCommand, separator, openAboutWindowCommand,
                checkForUpdatesCommand};
    return {};
}

// These must be the names menuCommands tests for; this order is the order of the bar.
juce::StringArray menuNames() {
    return {"File", "Window", "Options", "Help"};
}

} // namespace quenlark::lumatrope
