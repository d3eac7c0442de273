#pragma once

#include "platform/media/FrameBlockPool.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quenlark::platform::media {

// One NV12 picture in one contiguous block: `size.y` rows of luma, `pitch` bytes apart,
// then ceil(size.y / 2) rows of interleaved chroma with the same pitch. The pitch is the
// width rounded up to a multiple of 64, and the length is exactly
// pitch × (height + ceil(height / 2)), so a reader that derives the luma row count from
// the length as (length / pitch) / 1.5 finds `height` for even and odd heights alike.
class Nv12Frame {
  public:
    static constexpr int pitchAlignment = 64;
    // The longest side of a picture taken in (decoded or captured); larger ones are refused.
    static constexpr int largestSide = 16384;
    static int pitchFor(int width);
    static std::uint64_t lengthFor(glm::ivec2 size);

    Nv12Frame() = default;
    // A frame of that size with undefined contents, its block aligned to 64 bytes and
    // taken from `pool` when one is given.
    explicit Nv12Frame(glm::ivec2 pictureSize, FrameBlockPool* pool = nullptr);

    std::uint8_t* getData() { return storage.get() + offset; }
    const std::uint8_t* getData() const { return storage.get() + offset; }
    std::uint8_t* getChroma() { return getData() + std::size_t(pitch) * std::size_t(size.y); }
    std::uint32_t getLength() const { return length; }
    std::int32_t getPitch() const { return pitch; }
    glm::ivec2 getSize() const { return size; }
    bool isEmpty() const { return length == 0; }

  private:
    // Left uninitialised: every byte of the picture is written before it is read.
    FrameBlockPool::Block storage;
    std::size_t offset = 0;
    std::uint32_t length = 0;
    std::int32_t pitch = 0;
    glm::ivec2 size{0, 0};
};

} // namespace quenlark::platform::media
