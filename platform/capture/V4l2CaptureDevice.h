/*
 * Declares the V4L2 implementation of CaptureDevice and a capability test for single- or
 * multi-planar streaming capture. The class owns one descriptor and its mapped buffers.
 */
#pragma once

#include "platform/capture/CaptureDevice.h"

#include <cstddef>
#include <vector>

// The forward declaration keeps linux/videodev2.h out of this header.
struct v4l2_capability;

namespace quenlark::platform::capture {

// True for a node that captures video (single- or multi-planar) by streaming.
bool isStreamingCapture(const v4l2_capability& capability);

// A V4L2 capture node streaming through memory-mapped buffers.
class V4l2CaptureDevice : public CaptureDevice {
  public:
    V4l2CaptureDevice() = default;
    ~V4l2CaptureDevice() override;

    // A copy would close the same descriptor and unmap the same buffers a second time.
    V4l2CaptureDevice(const V4l2CaptureDevice&) = delete;
    V4l2CaptureDevice& operator=(const V4l2CaptureDevice&) = delete;

    int open(const std::string& nodePath) override;
    int queryCapabilities() override;
    int getFormat(CaptureFormat& format) override;
    std::vector<CapturePixelFormat> listPixelFormats() override;
    int setFormat(CapturePixelFormat pixelFormat, CaptureFormat& format) override;
    int startStreaming() override;
    int readFrame(std::chrono::milliseconds timeout, const FrameBytes& use) override;

  private:
    // One driver buffer mapped into this process, with the length VIDIOC_QUERYBUF reported.
    struct MappedBuffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    int control(unsigned long request, void* argument) const;
    void stopStreaming();

    int fd = -1;
    std::vector<MappedBuffer> buffers;
    // True only between a successful STREAMON and stopStreaming.
    bool streaming = false;
};

} // namespace quenlark::platform::capture
