#pragma once

#include "platform/capture/CaptureFormat.h"
#include "platform/media/Nv12Frame.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quenlark::platform::capture {

// Turns captured frames into contiguous NV12 frames on the CPU: NV12 is copied, YUYV and UYVY are
// repacked, MJPEG is decoded first and brought from full to video range. The colour
// matrix is left as it is.
class CaptureFrameConverter {
  public:
    CaptureFrameConverter();
    ~CaptureFrameConverter();

    CaptureFrameConverter(const CaptureFrameConverter&) = delete;
    CaptureFrameConverter& operator=(const CaptureFrameConverter&) = delete;

    // False when the bytes do not hold a frame of `format`; `picture` is then undefined.
    bool convert(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                 media::Nv12Frame& picture);

  private:
    struct ScalerKey {
        int sourceFormat = -1;
        bool fullRange = false;
        int width = 0;
        int height = 0;
        bool operator==(const ScalerKey&) const = default;
    };

    bool copyNv12(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                  media::Nv12Frame& picture);
    bool repack(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                media::Nv12Frame& picture);
    bool decodeJpeg(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                    media::Nv12Frame& picture);
    bool scale(const std::uint8_t* const planes[], const int strides[], int sourceFormat, bool fullRange,
               int width, int height, media::Nv12Frame& picture);
    static SwsContext* makeScaler(const ScalerKey& key);

    SwsContext* scaler = nullptr;
    ScalerKey scalerKey;
    AVCodecContext* jpegDecoder = nullptr;
    AVFrame* decoded = nullptr;
    AVPacket* packet = nullptr;
};

} // namespace quenlark::platform::capture
