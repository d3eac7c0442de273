/*
 * Builds popup-menu items from the commands a command manager holds, with shortcut texts made from
 * the key presses mapped to each command.
 */
#include "ui/application/CommandMenuItems.h"

#include "ui/keys/KeyPressText.h"

namespace quenlark::foundation {

juce::String shortcutText(juce::ApplicationCommandManager& commands, juce::CommandID command) {
    juce::StringArray texts;
    for (const auto& keyPress : commands.getKeyMappings()->getKeyPressesAssignedToCommand(command))
        texts.add(keyPressText(keyPress));
    // For example Ctrl+, and Alt+F4 give "Ctrl+,\tAlt+F4"; a command with no key presses gives an
    // empty string.
    return texts.joinIntoString("\t");
}

void addCommandItem(juce::PopupMenu& menu, juce::ApplicationCommandManager& commands,
                    juce::CommandID command) {
    const auto* registered = commands.getCommandForID(command);
    if (registered == nullptr)
        return;
    // The registered info is copied so that getTargetForCommand can refresh it from the target
    // that would perform the command, bringing its flags up to date.
    juce::ApplicationCommandInfo info(*registered);
    const auto* target = commands.getTargetForCommand(command, info);

    juce::PopupMenu::Item item(info.shortName);
    item.itemID = static_cast<int>(command);
    // With the manager set, choosing the item invokes the command through the manager rather than
    // returning only its ID.
    item.commandManager = &commands;
    // Enabled only when some target in the chain takes the command and that target has not flagged
    // it disabled.
    item.isEnabled = target != nullptr && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    item.isTicked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    item.shortcutKeyDescription = shortcutText(commands, command);
    menu.addItem(std::move(item));
}

} // namespace quenlark::foundation
