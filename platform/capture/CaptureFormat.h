#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlark::platform::capture {

// The pixel formats capture takes, in the order it asks for them.
enum class CapturePixelFormat { Nv12, Yuyv, Uyvy, Mjpeg };

// What a device delivers: its pixel format, picture size and the bytes between rows of
// its first plane (0 for compressed formats).
struct CaptureFormat {
    CapturePixelFormat pixelFormat = CapturePixelFormat::Nv12;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// One picture in NV12 in one contiguous block: `height` rows of luma `pitch` bytes apart,
// then ceil(height / 2) rows of interleaved chroma with the same pitch. The pitch is the
// width rounded up to a multiple of 64; `data` holds exactly pitch × (height + ceil(height / 2)) bytes.
struct Nv12Picture {
    std::vector<std::uint8_t> data;
    int width = 0;
    int height = 0;
    int pitch = 0;

    static int pitchFor(int width) { return (width + 63) / 64 * 64; }
    static std::size_t lengthFor(int width, int height) {
        return static_cast<std::size_t>(pitchFor(width)) *
               static_cast<std::size_t>(height + (height + 1) / 2);
    }
};

} // namespace quenlark::platform::capture
