/*
 * Turns key presses into menu text: fixed modifier prefixes, then a key name from keyText. keyText
 * first matches the code against the function-key table, where the position gives the number, and
 * otherwise upper-cases a character code in the printable range.
 */
#include "ui/keys/KeyPressText.h"

#include <array>

namespace quenlark::foundation {

namespace {

// The function keys in order: the codes differ between systems, so they are looked up
// rather than counted from F1.
const std::array<int, 35>& functionKeys() {
    // Built once, on the first call; index 0 holds F1.
    static const std::array<int, 35> keys{
        juce::KeyPress::F1Key,  juce::KeyPress::F2Key,  juce::KeyPress::F3Key,  juce::KeyPress::F4Key,
        juce::KeyPress::F5Key,  juce::KeyPress::F6Key,  juce::KeyPress::F7Key,  juce::KeyPress::F8Key,
        juce::KeyPress::F9Key,  juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key,
        juce::KeyPress::F13Key, juce::KeyPress::F14Key, juce::KeyPress::F15Key, juce::KeyPress::F16Key,
        juce::KeyPress::F17Key, juce::KeyPress::F18Key, juce::KeyPress::F19Key, juce::KeyPress::F20Key,
        juce::KeyPress::F21Key, juce::KeyPress::F22Key, juce::KeyPress::F23Key, juce::KeyPress::F24Key,
        juce::KeyPress::F25Key, juce::KeyPress::F26Key, juce::KeyPress::F27Key, juce::KeyPress::F28Key,
        juce::KeyPress::F29Key, juce::KeyPress::F30Key, juce::KeyPress::F31Key, juce::KeyPress::F32Key,
        juce::KeyPress::F33Key, juce::KeyPress::F34Key, juce::KeyPress::F35Key};
    return keys;
}

std::string keyText(int keyCode) {
    const auto& keys = functionKeys();
    // A linear search where index + 1 is the number: F4Key sits at index 3 and gives "F4". It runs
    // before the character range, so a function-key code that falls inside 33 to 175 is still
    // named as a function key.
    for (std::size_t index = 0; index < keys.size(); ++index)
        if (keys[index] == keyCode)
            return "F" + std::to_string(index + 1);
    // The range starts at 33, so space (32) and control codes give nothing; 'k' (107) gives "K"
    // and ',' (44) gives ",".
    if (keyCode >= 33 && keyCode <= 175)
        return juce::String::charToString(
                   juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(keyCode)))
            .toStdString();
    // An empty name leaves keyPressText with only the modifier prefixes.
    return {};
}

} // namespace

std::string keyPressText(const juce::KeyPress& keyPress) {
    const auto modifiers = keyPress.getModifiers();
    std::string text;
    // Only Ctrl, Alt and Shift are checked, always in this order, whatever order they were pressed
    // in.
    if (modifiers.isCtrlDown())
        text += "Ctrl+";
    if (modifiers.isAltDown())
        text += "Alt+";
    if (modifiers.isShiftDown())
        text += "Shift+";
    // For example Alt with F4Key gives "Alt+" plus "F4", that is "Alt+F4".
    return text + keyText(keyPress.getKeyCode());
}

} // namespace quenlark::foundation
