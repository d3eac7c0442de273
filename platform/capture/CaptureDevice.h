#pragma once

#include "platform/capture/CaptureFormat.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quenlark::platform::capture {

// What capture needs of one device node: V4L2 in the program, a fake in the tests. Every
// call returns 0 on success or a negative errno.
class CaptureDevice {
  public:
    using FrameBytes = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

    virtual ~CaptureDevice() = default;

    virtual int open(const std::string& nodePath) = 0;
    // Succeeds for a node that captures video by streaming.
    virtual int queryCapabilities() = 0;
    virtual int getFormat(CaptureFormat& format) = 0;
    virtual std::vector<CapturePixelFormat> listPixelFormats() = 0;
    // Asks for a pixel format at the current size; `format` is what the driver settled on.
    virtual int setFormat(CapturePixelFormat pixelFormat, CaptureFormat& format) = 0;
    virtual int startStreaming() = 0;
    // Waits at most `timeout` for the next frame and hands its bytes to `use` while they
    // are valid. 1 when a frame came, 0 when none came in time, a negative errno on failure.
    virtual int readFrame(std::chrono::milliseconds timeout, const FrameBytes& use) = 0;
};

} // namespace quenlark::platform::capture
