/*
 * Builds the process-wide backend once, on first use; it lists V4L2 devices and makes a fresh V4L2
 * device object for each input opened.
 */
#include "media/inputs/CaptureBackend.h"

#include "platform/capture/V4l2CaptureDevice.h"

namespace quenlark::lumatrope {

CaptureBackend& CaptureBackend::get() {
    static CaptureBackend backend{platform::capture::listCaptureDevices,
                                  [] { return std::make_unique<platform::capture::V4l2CaptureDevice>(); }};
    return backend;
}

} // namespace quenlark::lumatrope
