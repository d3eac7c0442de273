/*
 * Runs the fixed opening sequence against any CaptureDevice. Each negative result becomes a
 * CaptureOpenError carrying that step's reason and code. After a failure the device is left in
 * whatever state the failed step left it.
 */
#include "platform/capture/CaptureOpening.h"

#include <algorithm>
#include <cerrno>

namespace quenlark::platform::capture {

namespace {

void check(int result, const char* reason) {
    if (result < 0)
        throw CaptureOpenError{reason, result};
}

// Rejects a zero or negative side; it is applied both to the current size and to the size after
// setFormat.
void checkSize(const CaptureFormat& format) {
    if (format.width <= 0 || format.height <= 0)
        throw CaptureOpenError{"Invalid media size", invalidSizeCode};
}

} // namespace

CaptureFormat openCaptureDevice(CaptureDevice& device, const std::string& nodePath) {
    if (nodePath.empty())
        throw CaptureOpenError{"No symbolic name", -ENOENT};
    check(device.open(nodePath), "Failed to create device source");
    check(device.queryCapabilities(), "Failed to set attributes");

    CaptureFormat format;
    check(device.getFormat(format), "Invalid media size");
    checkSize(format);

    auto offered = device.listPixelFormats();
    const CapturePixelFormat preferred[] = {CapturePixelFormat::Nv12, CapturePixelFormat::Yuyv,
                                            CapturePixelFormat::Uyvy, CapturePixelFormat::Mjpeg};
    // find_first_of walks the preferred list in order, so the device's own listing order does not
    // matter: a device offering MJPEG and YUYV gets YUYV.
    auto chosen =
        std::find_first_of(std::begin(preferred), std::end(preferred), offered.begin(), offered.end());
    if (chosen == std::end(preferred))
        throw CaptureOpenError{"Failed to set media type", -EINVAL};
    check(device.setFormat(*chosen, format), "Failed to set media type");
    // A device that accepts the call but reports a different format is refused as well.
    if (format.pixelFormat != *chosen)
        throw CaptureOpenError{"Failed to set media type", -EINVAL};
    checkSize(format);

    check(device.startStreaming(), "Failed to create source reader");
    return format;
}

} // namespace quenlark::platform::capture
