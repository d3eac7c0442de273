#pragma once

#include "platform/media/FfmpegHandles.h"

extern "C" {
#include <libavutil/buffer.h>
}

#include <memory>

namespace quenlark::platform::media {

// Writes pictures of red, green and blue in layouts the graphics device does not take as
// they are (three bytes a pixel, 16-bit samples, palettes, big-endian or alpha-first orders)
// as packed 8-bit RGBA of the same size, every pixel kept. Its pictures share memory kept
// for the next ones of the same size.
class RgbaPictureWriter {
  public:
    // The picture as RGBA; null when the scaler cannot take its format.
    FrameHandle write(const AVFrame& picture);

  private:
    struct PoolFreer {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    bool prepare(const AVFrame& picture);

    ScalerHandle scaler;
    std::unique_ptr<AVBufferPool, PoolFreer> pool;
    int pitch = 0;
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

} // namespace quenlark::platform::media
