#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureFormat.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace quenlark::platform::capture {

// Why a device could not be opened, and the failing call's code: a negative errno, or
// `invalidSizeCode` for a device without a usable picture size.
struct CaptureOpenError {
    std::string reason;
    std::int64_t code = 0;
};

// The code reported for a picture size of 0 (the value other platforms give a generic failure).
inline constexpr std::int64_t invalidSizeCode = -2147467259;

// Opens a capture node through `device`: the node, its capabilities, the current size,
// the first format of NV12, YUYV, UYVY and MJPEG it offers (the size read again after
// setting it), then streaming. Throws CaptureOpenError naming the failed step with one of
// the reasons "No symbolic name" (no node path), "Failed to set attributes"
// (not a streaming capture node), "Failed to create device source" (it cannot be opened),
// "Failed to create source reader" (streaming cannot start), "Invalid media size" or
// "Failed to set media type". Returns the format it delivers.
CaptureFormat openCaptureDevice(CaptureDevice& device, const std::string& nodePath);

} // namespace quenlark::platform::capture
