#pragma once

#include "platform/media/FfmpegHandles.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace quenlark::platform::media {

// A picture kept as the decoder gave it, for the graphics device to turn into colour: three
// planes of video-range YUV, luma at the picture's size and chroma at full or half width and
// height, 8 to 16 bits a sample (two bytes a sample past 8 bits, little-endian, the value in
// the low bits). Shares the decoder's memory, so no byte of the picture is copied.
class DecodedPicture {
  public:
    struct Plane {
        const std::uint8_t* data = nullptr;
        // Bytes from one row to the next, a multiple of the bytes of a sample.
        int pitch = 0;
        glm::ivec2 size{0, 0};
    };

    // Whether `picture` can be kept so: a format of that kind at `size`.
    static bool canKeep(const AVFrame& picture, glm::ivec2 size);

    DecodedPicture() = default;
    // Takes over a picture `canKeep` accepted.
    explicit DecodedPicture(FrameHandle picture);

    bool isEmpty() const { return !frame; }
    glm::ivec2 getSize() const { return {frame->width, frame->height}; }
    // 0 is luma, 1 and 2 are the blue and red differences.
    Plane getPlane(int index) const;
    int getBitDepth() const;
    int getBytesPerSample() const { return getBitDepth() > 8 ? 2 : 1; }

  private:
    FrameHandle frame;
};

} // namespace quenlark::platform::media
