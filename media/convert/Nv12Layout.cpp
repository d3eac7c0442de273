/*
 * Works out where an NV12 frame's two planes lie in one buffer, from its length, picture size and
 * pitch. It refuses a layout whose rows would run past the buffer's end.
 */
#include "media/convert/Nv12Layout.h"

namespace quenlark::lumatrope {

namespace {

// The last byte read of a plane of `rows` rows of `rowBytes` bytes each, `pitch` bytes
// apart, plus one.
std::uint64_t planeEnd(std::uint64_t offset, std::uint64_t rows, std::uint64_t rowBytes,
                       std::uint64_t pitch) {
    // Example: offset 0, 3 rows of 4 bytes each and a pitch of 8 end at 2 * 8 + 4 = 20, because
    // the last row needs no padding after it.
    return rows == 0 ? offset : offset + (rows - 1) * pitch + rowBytes;
}

} // namespace

std::optional<Nv12Layout> Nv12Layout::describe(std::uint32_t length, glm::ivec2 size, std::int32_t pitch) {
    if (size.x <= 0 || size.y <= 0 || pitch <= 0 || pitch < size.x)
        return std::nullopt;
    Nv12Layout layout;
    // The luma row count is derived from the length. 3,110,400 bytes at pitch 1920 give 1620 rows
    // of bytes, and dividing by 1.5 gives 1080. Padding rows below the picture move the chroma
    // offset down.
    layout.lumaRows = static_cast<int>(static_cast<double>(length / static_cast<std::uint32_t>(pitch)) / 1.5);
    layout.chromaOffset = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(layout.lumaRows);
    // Chroma is half the size, rounded up: 1921 x 1081 gives 961 x 541.
    layout.chromaSize = size / 2 + size % 2;
    // Each chroma row holds interleaved two-byte U and V pairs, so its row length in pairs is half
    // the luma pitch.
    layout.chromaRowLength = pitch / 2;
    const auto chromaPitch = static_cast<std::uint64_t>(layout.chromaRowLength) * 2;
    const auto chromaEnd = planeEnd(layout.chromaOffset, static_cast<std::uint64_t>(layout.chromaSize.y),
                                    static_cast<std::uint64_t>(layout.chromaSize.x) * 2, chromaPitch);
    // The checks refuse a buffer with too few luma rows, a chroma row too short for the picture,
    // or a chroma plane that ends past the length.
    if (layout.lumaRows < size.y || layout.chromaRowLength < layout.chromaSize.x || chromaEnd > length)
        return std::nullopt;
    return layout;
}

} // namespace quenlark::lumatrope
