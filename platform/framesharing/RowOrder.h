#pragma once

#include <cstddef>
#include <vector>

namespace quenlark::platform::framesharing {

// Turns `height` rows of `rowBytes` bytes upside down where they lie; `scratch` holds one row.
void reverseRowsInPlace(std::byte* rows, std::size_t rowBytes, int height, std::vector<std::byte>& scratch);

} // namespace quenlark::platform::framesharing
