#pragma once

#include <string>
#include <vector>

namespace quenlark::foundation {

// The pieces between separators, read as successive line reads with the separator as the line
// end: "" gives no piece, a trailing separator adds none, "1..2." gives "1", "" and "2".
std::vector<std::string> splitString(const std::string& text, char separator);

// Dotted versions (major.minor.patch). A piece is read as std::stoi reads it: leading blanks
// and a sign are accepted and reading stops at the first non-digit ("3-beta" reads 3); a piece
// without leading digits, or out of range, cannot be read.

// Whether both majors are equal; false when either cannot be read.
bool isSameMajorVersion(const std::string& a, const std::string& b);

// Whether `version` is at least `minimum`. Pieces are compared major first and read only when
// needed (2 is at least 1.4.0); a missing minor or patch counts as 0, so 11.0 is at least
// 11.0.0. False when a needed piece cannot be read or a major is missing. Pieces after the
// third are ignored.
bool isVersionAtLeast(const std::string& minimum, const std::string& version);

} // namespace quenlark::foundation
