#pragma once

#include "platform/media/FfmpegHandles.h"
#include "platform/media/Nv12Frame.h"

namespace quenlark::platform::media {

// Writes decoded pictures into NV12 frames: video-range BT.601 coefficients in and out
// (no change of matrix), full-range sources brought to video range, alpha dropped.
// Pictures already in video-range NV12 are copied.
class Nv12FrameWriter {
  public:
    // False when the picture's format cannot be converted; the frame is then undefined.
    bool write(const AVFrame& picture, Nv12Frame& frame);

  private:
    bool scale(const AVFrame& picture, Nv12Frame& frame);

    ScalerHandle scaler;
};

} // namespace quenlark::platform::media
