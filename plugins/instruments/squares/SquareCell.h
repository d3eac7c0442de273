#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

// The grid of the square instruments: rows x columns cells, one per note number counted
// from an offset, filled left to right, then top to bottom.
struct SquareGrid {
    int rows = 1;
    int columns = 1;
    int noteOffset = 60;
    // 0 notes outside the grid draw nothing, 1 wrap round, 2 fold back and forth, 3 clamp
    // to the first or last cell; other values draw nothing.
    int noteWrap = 1;
};

// Rows and columns below 2 count as 1; the grid is limited to 1024 each way, so that the
// cell count stays far inside an int.
int squareGridSide(int value);

// The cell index of note `n`, or none.
std::optional<int> squareCellIndex(const SquareGrid& grid, int n);

// The four corners of a rectangle of size (width, height) in picture units centred in
// cell `cell`, in device coordinates, ordered (x1, y0), (x0, y0), (x1, y1), (x0, y1) with
// y0 at the top. Unless stretched, the grid keeps square pixels on a target of `targetSize`
// pixels: it fills the longer side and overflows the shorter one, centred.
std::array<glm::vec2, 4> squareCellCorners(const SquareGrid& grid, std::int64_t cell, glm::vec2 size,
                                           glm::ivec2 targetSize, bool stretch);
