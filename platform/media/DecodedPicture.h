#pragma once

#include "platform/media/FfmpegHandles.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace quenlark::platform::media {

// A picture kept as the decoder gave it, for the graphics device to turn into colour, in one
// of two layouts. Three planes of one component each, 8 to 16 bits a sample (two bytes a
// sample past 8 bits, little-endian, the value in the low bits): YUV in video or full range,
// chroma at full or half width and height; or red, green and blue at the picture's size.
// Or one plane of packed 8-bit RGBA or BGRA (the fourth byte unused). Shares the decoder's
// memory, so no byte of the picture is copied.
class DecodedPicture {
  public:
    enum class Layout { Planes, Packed };
    enum class Colours { VideoRangeYuv, FullRangeYuv, Rgb };
    // The bytes of a packed pixel in memory.
    enum class ByteOrder { Rgba, Bgra };

    struct Plane {
        const std::uint8_t* data = nullptr;
        // Bytes from one row to the next, a multiple of the bytes of a sample (or pixel).
        int pitch = 0;
        glm::ivec2 size{0, 0};
    };

    // Whether `picture` can be kept so: a format of that kind at `size`.
    static bool canKeep(const AVFrame& picture, glm::ivec2 size);
    // Whether the picture's samples are red, green and blue (or indices into a palette of
    // them), whatever their layout.
    static bool isRgb(const AVFrame& picture);

    DecodedPicture() = default;
    // Takes over a picture `canKeep` accepted.
    explicit DecodedPicture(FrameHandle picture);

    bool isEmpty() const { return !frame; }
    glm::ivec2 getSize() const { return {frame->width, frame->height}; }
    Layout getLayout() const;
    Colours getColours() const;
    // Packed pictures only.
    ByteOrder getByteOrder() const;
    // Planes: 0 is luma, 1 and 2 the blue and red differences; or red, green and blue.
    // Packed: 0 is the picture.
    Plane getPlane(int component) const;
    // How many pixels across and down one sample of planes 1 and 2 covers: 1 or 2.
    glm::ivec2 getSubsampling() const;
    int getBitDepth() const;
    int getBytesPerSample() const { return getBitDepth() > 8 ? 2 : 1; }

  private:
    FrameHandle frame;
};

} // namespace quenlark::platform::media
