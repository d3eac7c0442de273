/*
 * Maps a note number to a cell of a rows x columns grid and gives the device-space corners of a
 * rectangle centred in that cell. squareGridSide bounds each side, and squareCellIndex turns a
 * note into a cell by the grid's wrap mode. squareCellCorners then places the rectangle in that
 * cell, widening one axis unless stretched so that pixels stay square.
 */
#include "plugins/instruments/squares/SquareCell.h"

#include "foundation/util/Curves.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int maxGridSide = 1024;

} // namespace

int squareGridSide(int value) {
    // For example, 0 or -5 give 1, 7 stays 7 and 5000 gives 1024.
    return value < 2 ? 1 : std::min(value, maxGridSide);
}

std::optional<int> squareCellIndex(const SquareGrid& grid, int n) {
    // From the offset, in 64 bits: an offset near the int limits must not overflow. The
    // count is at most 1024 x 1024, so every reduced value below fits an int.
    const std::int64_t k = std::int64_t(n) - grid.noteOffset;
    const std::int64_t count = std::int64_t(grid.rows) * grid.columns;
    std::int64_t index = 0;
    switch (grid.noteWrap) {
    // With rows 2, columns 3 and offset 60, note 65 gives k = 5 and cell 5, while note 66 (k = 6)
    // and note 59 (k = -1) give none.
    case 0:
        if (k < 0 || k >= count)
            return std::nullopt;
        index = k;
        break;
    case 1:
        // Taking k % count first keeps the value within one count of zero, so the int cast is
        // exact before wrap places it.
        index = quenlark::foundation::wrap(static_cast<int>(k % count), 0, static_cast<int>(count));
        break;
    case 2:
        // The fold repeats every 2 (count - 1) notes.
        index = count < 2 ? 0
                          : quenlark::foundation::pingPong(static_cast<int>(k % (2 * (count - 1))), 0,
                                                           static_cast<int>(count));
        break;
    case 3:
        index = std::clamp<std::int64_t>(k, 0, count - 1);
        break;
    default:
        return std::nullopt;
    }
    if (index < 0)
        return std::nullopt;
    return static_cast<int>(index);
}

std::array<glm::vec2, 4> squareCellCorners(const SquareGrid& grid, std::int64_t cell, glm::vec2 size,
                                           glm::ivec2 targetSize, bool stretch) {
    const float columns = static_cast<float>(grid.columns);
    const float rows = static_cast<float>(grid.rows);
    const float column = static_cast<float>(cell % grid.columns);
    const float row = static_cast<float>(cell / grid.columns);
    // Centres the rectangle in its cell in 0..1 picture units: with 2 columns, size.x 0.25 and
    // cell 1, left = (0.5 - 0.25) / 2 + 0.5 = 0.625, so x0 = 0.25 and x1 = 0.75.
    const float left = (1.0f / columns - size.x) / 2.0f + column / columns;
    const float top = (1.0f / rows - size.y) / 2.0f + row / rows;
    float x0 = 2.0f * left - 1.0f;
    float x1 = 2.0f * (left + size.x) - 1.0f;
    float y0 = -(2.0f * top - 1.0f);
    float y1 = -(2.0f * (top + size.y) - 1.0f);
    if (!stretch && targetSize.x > 0 && targetSize.y > 0) {
        const float width = static_cast<float>(targetSize.x);
        const float height = static_cast<float>(targetSize.y);
        if (width > height) {
            y0 *= width / height;
            y1 *= width / height;
        } else {
            x0 *= height / width;
            x1 *= height / width;
        }
    }
    return {glm::vec2(x1, y0), glm::vec2(x0, y0), glm::vec2(x1, y1), glm::vec2(x0, y1)};
}
