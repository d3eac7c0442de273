#pragma once

#include <epoxy/gl.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace quenlark::lumatrope {

// How the pixels of a toolkit image reach GL. ARGB images are read as BGRA and RGB ones
// as BGR (the toolkit's byte order on little-endian machines); single-channel images are
// converted to BGRA first, each value becoming (v, v, v, v) as the toolkit itself draws
// them. The row stride, which sub-rectangles and 4-byte row padding make longer than the
// pixels, is described by a row length and an alignment, or the rows are packed tightly
// when no such pair describes it.
class ImageUpload {
  public:
    explicit ImageUpload(const juce::Image::BitmapData& data);

    const void* getPixels() const { return converted.empty() ? source : converted.data(); }
    GLenum getPixelFormat() const { return pixelFormat; }
    // Pixels from one row start to the next; 0 when that is the width.
    int getRowLength() const { return rowLength; }
    int getAlignment() const { return alignment; }

  private:
    void convertSingleChannel(const juce::Image::BitmapData& data);
    void packRowsTightly(const juce::Image::BitmapData& data, int bytesPerPixel);
    bool describeStride(const juce::Image::BitmapData& data, int bytesPerPixel);

    const std::uint8_t* source = nullptr;
    std::vector<std::uint8_t> converted;
    GLenum pixelFormat = GL_BGRA;
    int rowLength = 0;
    int alignment = 1;
};

} // namespace quenlark::lumatrope
