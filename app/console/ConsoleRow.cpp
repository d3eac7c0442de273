/*
 * Turns a console message into display rows, one per line, styled by the message's level. Level 1
 * counts as a warning and 2 as an error. Any other level gets the default grey and the lighter
 * fonts.
 */
#include "app/console/ConsoleRow.h"

namespace quenlark::foundation {

namespace {

constexpr int warningLevel = 1;
constexpr int errorLevel = 2;
constexpr float rowFontHeight = 15.0f;

juce::Colour colourOfLevel(int level) {
    switch (level) {
    case warningLevel:
        return {251, 178, 0};
    case errorLevel:
        return {255, 80, 80};
    default:
        return {220, 220, 220};
    }
}

// Splits on '\n' only, so a '\r' stays at the end of its line. "a\nb\n" gives {"a", "b"}, because
// start reaches the size after the last newline. "a\n\nb" keeps the empty middle line, and ""
// gives no lines.
std::vector<juce::String> splitLines(const std::string& text) {
    std::vector<juce::String> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const auto length = (end == std::string::npos ? text.size() : end) - start;
        lines.push_back(juce::String::fromUTF8(text.data() + start, static_cast<int>(length)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

// Both fonts are asked for once per message, whatever the line count. An error with text "x\ny" at
// time T gives "T - x" in bold and seven spaces then "y" in medium, both red.
std::vector<ConsoleRow> makeConsoleRows(const ConsoleMessage& message, const RowFonts& fonts) {
    const bool emphasised = message.level == warningLevel || message.level == errorLevel;
    const auto firstFont = fonts(emphasised ? FontWeight::bold : FontWeight::medium, rowFontHeight);
    const auto otherFont = fonts(emphasised ? FontWeight::medium : FontWeight::light, rowFontHeight);
    const auto colour = colourOfLevel(message.level);

    std::vector<ConsoleRow> rows;
    for (const auto& line : splitLines(message.text)) {
        const bool first = rows.empty();
        rows.push_back({first ? firstFont : otherFont, colour,
                        first ? juce::String(message.time) + " - " : juce::String("       "), line});
    }
    return rows;
}

} // namespace quenlark::foundation
