#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quenlark::lumatrope {

// Where the two planes of an NV12 frame lie in one contiguous buffer: the luma plane of
// `pitch`-byte rows, then the interleaved chroma plane. The row count of the luma plane is
// taken from the buffer's length, so rows a decoder adds below the picture are skipped.
struct Nv12Layout {
    // Luma rows in the buffer, picture rows and padding rows together.
    int lumaRows = 0;
    // Bytes from the start of the buffer to the first chroma row.
    std::size_t chromaOffset = 0;
    // The chroma plane in two-byte (U, V) pixels: half the picture, rounded up, so that an
    // odd picture's last column and row have their chroma.
    glm::ivec2 chromaSize{0, 0};
    // Distance between chroma rows, in two-byte pixels.
    int chromaRowLength = 0;

    // The layout of a buffer of `length` bytes holding a picture of `size` pixels with luma
    // rows `pitch` bytes apart, or nothing when the buffer cannot hold that picture: an
    // empty size, a pitch that is not positive or narrower than the picture or its chroma
    // row, or a length too short for either plane. Nothing it describes lies past `length`.
    static std::optional<Nv12Layout> describe(std::uint32_t length, glm::ivec2 size, std::int32_t pitch);
};

} // namespace quenlark::lumatrope
