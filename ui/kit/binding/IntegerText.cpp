/*
 * Parses the integer at the start of a string as atoi does, clamping at the limits of int.
 */
#include "ui/kit/binding/IntegerText.h"

#include <limits>

namespace quenlark::foundation {

namespace {

bool isAtoiSpace(char character) {
    // Tab through carriage return ('\t', '\n', '\v', '\f', '\r') plus space, the same set isspace
    // accepts in the C locale.
    return character == ' ' || (character >= '\t' && character <= '\r');
}

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

} // namespace

int parseIntegerPrefix(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size() && isAtoiSpace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';

    // Accumulated as a negative number, whose range reaches INT_MIN.
    constexpr int lowest = std::numeric_limits<int>::min();
    int accumulated = 0;
    for (; position < text.size() && isDigit(text[position]); ++position) {
        const int digit = text[position] - '0';
        // Tests whether accumulated * 10 - digit would fall below INT_MIN without computing it:
        // for "-2147483649", accumulated is -214748364 and (INT_MIN + 9) / 10 truncates to
        // -214748363, so the value clamps; with 8 as the digit it fits exactly.
        if (accumulated < (lowest + digit) / 10) {
            return negative ? lowest : std::numeric_limits<int>::max();
        }
        accumulated = accumulated * 10 - digit;
    }
    if (negative)
        return accumulated;
    // Only "2147483648" and above can reach INT_MIN here, which has no positive counterpart, so
    // they clamp to INT_MAX; otherwise "42abc" accumulates -42 and returns 42, and text with no
    // digits returns 0.
    return accumulated == lowest ? std::numeric_limits<int>::max() : -accumulated;
}

} // namespace quenlark::foundation
