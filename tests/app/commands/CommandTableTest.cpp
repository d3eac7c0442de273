/*
 * Checks the application's command table against a fixed expectation. It compares the order of
 * applicationCommands() with the table, then checks the texts, category, flags and single default
 * key that describeCommand writes into a juce::ApplicationCommandInfo for each id. It also checks
 * how menuNames and menuCommands group those ids into menus, with 0 as a separator, and that an
 * unknown id leaves the info empty.
 */
#include "app/commands/CommandTable.h"
#include "app/commands/CommandIds.h"
#include "ui/keys/KeyPressText.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

// One expected command. key holds the text keyPressText gives for the command's one default
// keypress, or an empty string when it has none.
struct CommandRow {
    juce::CommandID id;
    std::string shortName;
    std::string description;
    std::string category;
    std::string key;
};

TEST(CommandTable, EveryCommandInOrderWithItsTextsAndKey) {
    const std::vector<CommandRow> table{
        {4097, "Quit", "Quit", "File", "Alt+F4"},
        {3000, "Open User Library Installer...", "Open User Library Installer", "Options", ""},
        {3001, "Open Demo Set", "Open Demo Set", "Options", ""},
        {3002, "Settings...", "Open Settings", "Options", "Ctrl+,"},
        {3003, "Main Window", "Open Main Window", "Window", "Ctrl+1"},
        {3004, "Console Window", "Open Console Window", "Window", "Ctrl+K"},
        {3005, "Fullscreen", "Toggle Fullscreen", "Window", "Ctrl+F"},
        {3006, "About Lumatrope...", "Open About Window", "Help", ""},
        {3007, "Check for Updates...", "Check for Updates", "Help", ""},
        {3008, "Read the Manual...", "Read the Manual", "Help", ""},
        {3009, "Get Support...", "Get Support", "Help", ""},
    };
    // ASSERT rather than EXPECT: the loop indexes applicationCommands() by the table's positions,
    // so a shorter list would be read out of range.
    ASSERT_EQ(applicationCommands().size(), table.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        const auto& row = table[index];
        EXPECT_EQ(applicationCommands()[index], row.id);
        juce::ApplicationCommandInfo info(row.id);
        describeCommand(row.id, info);
        EXPECT_EQ(info.shortName.toStdString(), row.shortName);
        EXPECT_EQ(info.description.toStdString(), row.description);
        EXPECT_EQ(info.categoryName.toStdString(), row.category);
        EXPECT_EQ(info.flags, 0);
        // A command with more than one default keypress fails here, because a row can hold only
        // one key text.
        ASSERT_LE(info.defaultKeypresses.size(), 1) << row.id;
        const auto key = info.defaultKeypresses.isEmpty()
                             ? std::string()
                             : foundation::keyPressText(info.defaultKeypresses[0]);
        EXPECT_EQ(key, row.key) << row.id;
    }
}

TEST(CommandTable, AnUnknownCommandIsLeftEmpty) {
    juce::ApplicationCommandInfo info(2999);
    describeCommand(2999, info);
    EXPECT_TRUE(info.shortName.isEmpty());
    EXPECT_TRUE(info.defaultKeypresses.isEmpty());
}

TEST(CommandTable, MenusHoldTheirCommandsAndSeparators) {
    EXPECT_EQ(menuNames(), juce::StringArray({"File", "Window", "Options", "Help"}));
    using Ids = std::vector<juce::CommandID>;
    // A 0 marks a separator: File holds 3000 and 3001, a separator, then 4097.
    EXPECT_EQ(menuCommands("File"), (Ids{3000, 3001, 0, 4097}));
    EXPECT_EQ(menuCommands("Window"), (Ids{3005}));
    // A command's menu need not match its category: 3004 is in the Window category yet listed
    // under Options.
    EXPECT_EQ(menuCommands("Options"), (Ids{3004, 0, 3002}));
    EXPECT_EQ(menuCommands("Help"), (Ids{3008, 3009, 0, 3006, 3007}));
    // Menus are looked up by exact name, so an absent menu and "file" in lower case both give an
    // empty list.
    EXPECT_TRUE(menuCommands("Edit").empty());
    EXPECT_TRUE(menuCommands("file").empty());
}

} // namespace
} // namespace quenlark::lumatrope
