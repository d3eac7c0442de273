#pragma once

#include <string_view>

namespace quenlark::foundation {

// Reads an integer the way atoi does (leading white space, an optional sign, then decimal
// digits up to the first other character; no digits read 0), but a number beyond the range
// of int gives INT_MAX or INT_MIN instead of undefined behaviour.
int parseIntegerPrefix(std::string_view text);

} // namespace quenlark::foundation
