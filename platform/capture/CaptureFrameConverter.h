#pragma once

#include "platform/capture/CaptureFormat.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/Nv12Frame.h"
#include "platform/media/Nv12FrameWriter.h"

#include <cstddef>
#include <cstdint>

namespace quenlark::platform::capture {

// Turns captured frames into contiguous NV12 frames on the CPU: NV12 is copied, YUYV and
// UYVY are repacked, MJPEG is decoded first and brought from full to video range. The
// colour matrix is left as it is.
class CaptureFrameConverter {
  public:
    // False when the bytes do not hold a frame of `format`; `picture` is then undefined.
    bool convert(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                 media::Nv12Frame& picture);

  private:
    // Describes the captured bytes as a picture without copying them; false when they are too few.
    bool describeRaw(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length);
    bool decodeJpeg(const std::uint8_t* bytes, std::size_t length);
    bool write(const AVFrame& source, media::Nv12Frame& picture);

    media::Nv12FrameWriter writer;
    media::FrameHandle raw{av_frame_alloc()};
    media::FrameHandle decoded{av_frame_alloc()};
    media::CodecContextHandle jpegDecoder;
    media::PacketHandle packet{av_packet_alloc()};
};

} // namespace quenlark::platform::capture
