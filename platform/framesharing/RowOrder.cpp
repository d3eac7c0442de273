/*
 * Reverses rows in place by swapping pairs from both ends toward the middle through one scratch
 * row.
 */
#include "platform/framesharing/RowOrder.h"

#include <cstring>

namespace quenlark::platform::framesharing {

void reverseRowsInPlace(std::byte* rows, std::size_t rowBytes, int height, std::vector<std::byte>& scratch) {
    scratch.resize(rowBytes);
    // E.g. height 5 swaps rows 0↔4 and 1↔3 and leaves row 2. Height 0 or 1 swaps nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::byte* upper = rows + rowBytes * static_cast<std::size_t>(top);
        std::byte* lower = rows + rowBytes * static_cast<std::size_t>(bottom);
        std::memcpy(scratch.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, scratch.data(), rowBytes);
    }
}

} // namespace quenlark::platform::framesharing
