#pragma once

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

} // namespace quenlark::platform::capture
