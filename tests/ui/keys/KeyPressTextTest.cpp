/*
 * Checks keyPressText against a table of key presses. Modifiers come out as Ctrl, Alt, Shift in
 * that fixed order whatever order the flags were combined in, letters come out upper case, and
 * function keys are named up to F35. Keys without a printable name (space, escape, return, code
 * 176) give an empty key text, so only the modifier prefix such as "Ctrl+" remains.
 */
#include "ui/keys/KeyPressText.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

struct KeyCase {
    int modifiers;
    int keyCode;
    std::string text;
};

TEST(KeyPressText, ModifiersInOrderThenTheKey) {
    using juce::ModifierKeys;
    const int ctrl = ModifierKeys::ctrlModifier, alt = ModifierKeys::altModifier,
              shift = ModifierKeys::shiftModifier;
    const std::vector<KeyCase> cases{
        {ctrl, ',', "Ctrl+,"},
        {ctrl, '1', "Ctrl+1"},
        {ctrl, 'k', "Ctrl+K"},
        {ctrl, 'F', "Ctrl+F"},
        {alt, juce::KeyPress::F4Key, "Alt+F4"},
        {shift | alt | ctrl, 'a', "Ctrl+Alt+Shift+A"},
        {shift | ctrl, 'z', "Ctrl+Shift+Z"},
        {0, juce::KeyPress::F1Key, "F1"},
        {0, juce::KeyPress::F24Key, "F24"},
        {0, juce::KeyPress::F25Key, "F25"},
        {0, juce::KeyPress::F35Key, "F35"},
        {0, '!', "!"},
        {0, 175, "\xC2\xAF"},
        {0, ' ', ""},
        {ctrl, ' ', "Ctrl+"},
        {0, 176, ""},
        {0, juce::KeyPress::escapeKey, ""},
        {alt, juce::KeyPress::returnKey, "Alt+"},
    };
    // The streamed key code and modifier flags name the failing case, since EXPECT_EQ inside the
    // loop would otherwise report only the two texts.
    for (const auto& key : cases)
        EXPECT_EQ(keyPressText(juce::KeyPress(key.keyCode, juce::ModifierKeys(key.modifiers), 0)), key.text)
            << "key code " << key.keyCode << " with modifiers " << key.modifiers;
}

} // namespace
} // namespace quenlark::foundation
