#pragma once

#include <cmath>
#include <limits>

namespace quenlark::foundation {

// A floating-point value as an int without undefined behaviour: truncated toward zero like
// a cast, limited to the int range (infinities included), and 0 for NaN.
inline int saturatingInt(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace quenlark::foundation
