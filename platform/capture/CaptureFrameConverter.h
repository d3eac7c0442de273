#pragma once

#include "platform/capture/CaptureFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quenlark::platform::capture {

// Turns captured frames into NV12 pictures on the CPU: NV12 is copied, YUYV and UYVY are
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
                 Nv12Picture& picture);

  private:
    struct ScalerKey {
        int sourceFormat = -1;
        bool fullRange = false;
        int width = 0;
        int height = 0;
        bool operator==(const ScalerKey&) const = default;
    };

    bool copyNv12(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                  Nv12Picture& picture);
    bool repack(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                Nv12Picture& picture);
    bool decodeJpeg(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                    Nv12Picture& picture);
    bool scale(const std::uint8_t* const planes[], const int strides[], int sourceFormat, bool fullRange,
               int width, int height, Nv12Picture& picture);
    static SwsContext* makeScaler(const ScalerKey& key);

    SwsContext* scaler = nullptr;
    ScalerKey scalerKey;
    AVCodecContext* jpegDecoder = nullptr;
    AVFrame* decoded = nullptr;
    AVPacket* packet = nullptr;
};

} // namespace quenlark::platform::capture
