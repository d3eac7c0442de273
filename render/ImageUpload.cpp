/*
 * Decides how an image's pixels are handed to GL. Single-channel images are expanded into a BGRA
 * copy. ARGB and RGB images are used in place when their row stride matches a GL row length and
 * alignment, and are copied into tightly packed rows otherwise.
 */
#include "render/ImageUpload.h"

#include <algorithm>

namespace quenlark::lumatrope {

namespace {

int roundUp(int value, int multiple) {
    // Rounds up to a multiple: roundUp(30, 4) is 32.
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

ImageUpload::ImageUpload(const juce::Image::BitmapData& data) : source(data.data) {
    if (data.pixelFormat == juce::Image::SingleChannel) {
        convertSingleChannel(data);
        return;
    }
    const bool isArgb = data.pixelFormat == juce::Image::ARGB;
    pixelFormat = isArgb ? GL_BGRA : GL_BGR;
    const int bytesPerPixel = isArgb ? 4 : 3;
    if (!describeStride(data, bytesPerPixel))
        packRowsTightly(data, bytesPerPixel);
}

void ImageUpload::convertSingleChannel(const juce::Image::BitmapData& data) {
    pixelFormat = GL_BGRA;
    converted.reserve(static_cast<std::size_t>(data.width * data.height * 4));
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            converted.insert(converted.end(), 4, *data.getPixelPointer(x, y));
}

// GL starts each row at the next multiple of the alignment after rowLength pixels.
bool ImageUpload::describeStride(const juce::Image::BitmapData& data, int bytesPerPixel) {
    if (data.pixelStride != bytesPerPixel)
        return false;
    const int rowPixels = data.lineStride / bytesPerPixel;
    if (rowPixels < data.width)
        return false;
    for (const int candidate : {1, 2, 4, 8}) {
        // For an RGB row of 10 pixels with a 32-byte stride, rowPixels is 10 and 30 bytes reach 32
        // only at alignment 4, giving rowLength 0 and alignment 4. For ARGB with a 1600-byte
        // stride at width 100, the result is rowLength 400 and alignment 1.
        if (roundUp(rowPixels * bytesPerPixel, candidate) == data.lineStride) {
            rowLength = rowPixels == data.width ? 0 : rowPixels;
            alignment = candidate;
            return true;
        }
    }
    return false;
}

void ImageUpload::packRowsTightly(const juce::Image::BitmapData& data, int bytesPerPixel) {
    converted.resize(static_cast<std::size_t>(data.width * data.height * bytesPerPixel));
    auto output = converted.begin();
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x) {
            const std::uint8_t* pixel = data.getPixelPointer(x, y);
            output = std::copy(pixel, pixel + bytesPerPixel, output);
        }
    // Packed rows need neither a row length nor padding.
    rowLength = 0;
    alignment = 1;
}

} // namespace quenlark::lumatrope
