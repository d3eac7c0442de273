/*
 * Implements CaptureDevice over a V4L2 node using single-planar capture and memory-mapped buffers.
 * Calls come in openCaptureDevice's order: open, query, get, list and set the format, then
 * startStreaming. startStreaming requests buffers, maps and queues each one, and turns streaming
 * on. readFrame then dequeues one filled buffer, lends its mapped bytes to a callback and queues
 * it again. Every ioctl goes through control, which retries on EINTR and turns failure into a
 * negative errno; the destructor stops streaming, unmaps every buffer and closes the node.
 */
#include "platform/capture/V4l2CaptureDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quenlark::platform::capture {

namespace {

// The driver may grant a different count; startStreaming maps however many it reports.
constexpr unsigned bufferCount = 4;

bool toPixelFormat(std::uint32_t fourcc, CapturePixelFormat& format) {
    switch (fourcc) {
    case V4L2_PIX_FMT_NV12:
        format = CapturePixelFormat::Nv12;
        return true;
    case V4L2_PIX_FMT_YUYV:
        format = CapturePixelFormat::Yuyv;
        return true;
    case V4L2_PIX_FMT_UYVY:
        format = CapturePixelFormat::Uyvy;
        return true;
    case V4L2_PIX_FMT_MJPEG:
        format = CapturePixelFormat::Mjpeg;
        return true;
    default:
        return false;
    }
}

std::uint32_t toFourcc(CapturePixelFormat format) {
    switch (format) {
    case CapturePixelFormat::Nv12:
        return V4L2_PIX_FMT_NV12;
    case CapturePixelFormat::Yuyv:
        return V4L2_PIX_FMT_YUYV;
    case CapturePixelFormat::Uyvy:
        return V4L2_PIX_FMT_UYVY;
    case CapturePixelFormat::Mjpeg:
        return V4L2_PIX_FMT_MJPEG;
    }
    // Reached only for a value outside the enum; 0 matches no V4L2 format.
    return 0;
}

// What this node does, rather than the whole device it belongs to.
std::uint32_t nodeCapabilities(const v4l2_capability& capability) {
    return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                                 : capability.capabilities;
}

CaptureFormat describe(const v4l2_pix_format& pix) {
    CaptureFormat format;
    // An unknown fourcc leaves pixelFormat at its default Nv12, since the return value is not
    // checked here.
    toPixelFormat(pix.pixelformat, format.pixelFormat);
    format.width = static_cast<int>(pix.width);
    format.height = static_cast<int>(pix.height);
    format.bytesPerLine = static_cast<int>(pix.bytesperline);
    return format;
}

} // namespace

bool isStreamingCapture(const v4l2_capability& capability) {
    std::uint32_t caps = nodeCapabilities(capability);
    return (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0 &&
           (caps & V4L2_CAP_STREAMING) != 0;
}

V4l2CaptureDevice::~V4l2CaptureDevice() {
    stopStreaming();
    if (fd >= 0)
        ::close(fd);
}

int V4l2CaptureDevice::control(unsigned long request, void* argument) const {
    int result;
    do {
        result = ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

int V4l2CaptureDevice::open(const std::string& nodePath) {
    // O_NONBLOCK makes VIDIOC_DQBUF fail with EAGAIN instead of blocking, so readFrame only ever
    // waits in poll, bounded by its timeout.
    fd = ::open(nodePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -errno : 0;
}

int V4l2CaptureDevice::queryCapabilities() {
    v4l2_capability capability{};
    if (int result = control(VIDIOC_QUERYCAP, &capability); result < 0)
        return result;
    // Multi-planar capture is listed but not streamed here: its frames come in planes of their own.
    bool singlePlane = (nodeCapabilities(capability) & V4L2_CAP_VIDEO_CAPTURE) != 0;
    // Output, metadata and multi-planar-only nodes all get -ENODEV.
    return isStreamingCapture(capability) && singlePlane ? 0 : -ENODEV;
}

int V4l2CaptureDevice::getFormat(CaptureFormat& format) {
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (int result = control(VIDIOC_G_FMT, &current); result < 0)
        return result;
    format = describe(current.fmt.pix);
    return 0;
}

std::vector<CapturePixelFormat> V4l2CaptureDevice::listPixelFormats() {
    std::vector<CapturePixelFormat> formats;
    // The index rises until the driver rejects it, which ends the list. Formats without a
    // CapturePixelFormat are skipped, so the result can be empty.
    for (std::uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (control(VIDIOC_ENUM_FMT, &description) < 0)
            break;
        CapturePixelFormat format{};
        if (toPixelFormat(description.pixelformat, format))
            formats.push_back(format);
    }
    return formats;
}

int V4l2CaptureDevice::setFormat(CapturePixelFormat pixelFormat, CaptureFormat& format) {
    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Reading the current format first keeps the width and height the driver already has, so only
    // the pixel format and field change.
    if (int result = control(VIDIOC_G_FMT, &wanted); result < 0)
        return result;
    wanted.fmt.pix.pixelformat = toFourcc(pixelFormat);
    wanted.fmt.pix.field = V4L2_FIELD_NONE;
    if (int result = control(VIDIOC_S_FMT, &wanted); result < 0)
        return result;
    // S_FMT can succeed while the driver substitutes another format, so the reply is compared with
    // the request.
    if (wanted.fmt.pix.pixelformat != toFourcc(pixelFormat))
        return -EINVAL;
    format = describe(wanted.fmt.pix);
    return 0;
}

int V4l2CaptureDevice::startStreaming() {
    v4l2_requestbuffers request{};
    request.count = bufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (int result = control(VIDIOC_REQBUFS, &request); result < 0)
        return result;
    // A count of 0 means the driver granted no buffers.
    if (request.count == 0)
        return -ENOMEM;
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (int result = control(VIDIOC_QUERYBUF, &buffer); result < 0)
            return result;
        void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, buffer.m.offset);
        if (start == MAP_FAILED)
            return -errno;
        // The mapping is recorded before QBUF, so if QBUF or a later step fails, the destructor
        // still unmaps it.
        buffers.push_back({start, buffer.length});
        if (int result = control(VIDIOC_QBUF, &buffer); result < 0)
            return result;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (int result = control(VIDIOC_STREAMON, &type); result < 0)
        return result;
    // Set only after STREAMON succeeds; until then readFrame returns -EINVAL.
    streaming = true;
    return 0;
}

int V4l2CaptureDevice::readFrame(std::chrono::milliseconds timeout, const FrameBytes& use) {
    if (!streaming)
        return -EINVAL;
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(timeout.count()));
    if (ready < 0)
        return errno == EINTR ? 0 : -errno;
    if (ready == 0)
        return 0;
    // An error, a hang-up or an invalid descriptor on the node is reported as -ENODEV.
    if ((waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return -ENODEV;
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (int result = control(VIDIOC_DQBUF, &buffer); result < 0)
        return result == -EAGAIN ? 0 : result;
    bool delivered = false;
    // A buffer with an out-of-range index or the ERROR flag is not handed on, but it is still
    // queued again below.
    if (buffer.index < buffers.size() && (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0) {
        const auto& mapped = buffers[buffer.index];
        use(static_cast<const std::uint8_t*>(mapped.start),
            std::min<std::size_t>(buffer.bytesused, mapped.length));
        delivered = true;
    }
    // The buffer is queued again only after the callback returns, which is why the bytes are valid
    // only during it. Without this, the driver would run out of buffers after as many frames as
    // were granted.
    control(VIDIOC_QBUF, &buffer);
    return delivered ? 1 : 0;
}

void V4l2CaptureDevice::stopStreaming() {
    if (streaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Streaming is turned off before the buffers are unmapped; the result is ignored because
        // nothing more can be done.
        control(VIDIOC_STREAMOFF, &type);
        streaming = false;
    }
    for (const auto& buffer : buffers)
        munmap(buffer.start, buffer.length);
    buffers.clear();
}

} // namespace quenlark::platform::capture
