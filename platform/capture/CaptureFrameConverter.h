#pragma once

#include "platform/capture/CaptureFormat.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/Nv12Frame.h"
#include "platform/media/Nv12FrameWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quenlark::platform::capture {

// Turns captured frames into contiguous NV12 frames on the CPU: NV12 is copied, YUYV and
// UYVY are repacked, MJPEG is decoded first and brought from full to video range. The
// colour matrix is left as it is.
class CaptureFrameConverter {
  public:
    // New pictures take their blocks from `pool`, where the blocks of pictures let go of
    // return, so a device delivering frame after frame does not allocate megabytes for each.
    explicit CaptureFrameConverter(
        std::shared_ptr<media::FrameBlockPool> pool = std::make_shared<media::FrameBlockPool>());

    // False when the bytes do not hold a frame of `format`; `picture` is then undefined.
    bool convert(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                 media::Nv12Frame& picture);

  private:
    // Describes the captured bytes as a picture without copying them; false when they are too few.
    bool describeRaw(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length);
    bool decodeJpeg(const std::uint8_t* bytes, std::size_t length);
    bool write(const AVFrame& source, media::Nv12Frame& picture);

    std::shared_ptr<media::FrameBlockPool> blockPool;
    media::Nv12FrameWriter writer;
    media::FrameHandle raw{av_frame_alloc()};
    media::FrameHandle decoded{av_frame_alloc()};
    media::CodecContextHandle jpegDecoder;
    media::PacketHandle packet{av_packet_alloc()};
};

} // namespace quenlark::platform::capture
