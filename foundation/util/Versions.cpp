/*
 * Splits dotted version texts and compares their first three numeric pieces. readPiece turns a
 * piece into an int or nothing, and both comparisons treat an unreadable piece as a failed match.
 */
#include "foundation/util/Versions.h"

#include <optional>
#include <stdexcept>

namespace quenlark::foundation {

namespace {

std::optional<int> readPiece(const std::string& piece) {
    try {
        // stoi reads leading digits and ignores what follows, so "3rc1" reads as 3.
        return std::stoi(piece);
    } catch (const std::logic_error&) { // no digits, or out of range
        return std::nullopt;
    }
}

// A missing major cannot be read; a missing minor or patch counts as 0.
std::optional<int> readPiece(const std::vector<std::string>& pieces, std::size_t index) {
    if (index < pieces.size()) {
        return readPiece(pieces[index]);
    }
    return index == 0 ? std::nullopt : std::optional<int>(0);
}

} // namespace

std::vector<std::string> splitString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Empty text gives no pieces and a trailing separator adds no empty piece: "1.2." gives 1 and
    // 2, while "1..2" keeps an empty middle piece that cannot be read.
    while (start < text.size()) {
        const auto end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool isSameMajorVersion(const std::string& a, const std::string& b) {
    const auto majorA = readPiece(splitString(a, '.'), 0);
    const auto majorB = readPiece(splitString(b, '.'), 0);
    return majorA && majorB && *majorA == *majorB;
}

bool isVersionAtLeast(const std::string& minimum, const std::string& version) {
    const auto wanted = splitString(minimum, '.');
    const auto given = splitString(version, '.');
    constexpr std::size_t comparedPieces = 3;
    // Only three pieces count: "1.10" is at least "1.2" because minor 10 beats 2, and versions
    // differing only from the fourth piece on compare as equal.
    for (std::size_t index = 0; index < comparedPieces; ++index) {
        const auto wantedPiece = readPiece(wanted, index);
        const auto givenPiece = readPiece(given, index);
        // An unreadable piece on either side, a missing major included, makes the answer false.
        if (!wantedPiece || !givenPiece) {
            return false;
        }
        if (*givenPiece != *wantedPiece) {
            return *givenPiece > *wantedPiece;
        }
    }
    // All three pieces are equal.
    return true;
}

} // namespace quenlark::foundation
