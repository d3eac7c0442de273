/*
 * Sizes and allocates NV12 frames: the pitch rounds the width up to a multiple of 64. The block is
 * 64 bytes longer than the picture, so its data can start at an aligned offset.
 */
#include "platform/media/Nv12Frame.h"

namespace quenlark::platform::media {

int Nv12Frame::pitchFor(int width) {
    // A width of 1921 gives a pitch of 1984.
    return (width + pitchAlignment - 1) / pitchAlignment * pitchAlignment;
}

std::uint64_t Nv12Frame::lengthFor(glm::ivec2 size) {
    // A height of 1081 gives 1081 luma rows plus 541 chroma rows, 1622 rows in all.
    const auto rows = std::uint64_t(size.y) + (std::uint64_t(size.y) + 1) / 2;
    return std::uint64_t(pitchFor(size.x)) * rows;
}

Nv12Frame::Nv12Frame(glm::ivec2 pictureSize, FrameBlockPool* pool)
    : length(static_cast<std::uint32_t>(lengthFor(pictureSize))), pitch(pitchFor(pictureSize.x)),
      size(pictureSize) {
    const std::size_t bytes = std::size_t(length) + pitchAlignment;
    storage = pool != nullptr ? pool->take(bytes) : FrameBlockPool::Block(new std::uint8_t[bytes]);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.get());
    // An address 40 past a boundary gives an offset of 24, and the outer modulo turns an aligned
    // address into 0 rather than 64.
    offset = (pitchAlignment - address % pitchAlignment) % pitchAlignment;
}

} // namespace quenlark::platform::media
