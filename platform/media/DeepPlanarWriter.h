#pragma once

#include "platform/media/FfmpegHandles.h"
#include "platform/media/Nv12Frame.h"

namespace quenlark::platform::media {

// Writes video-range planar YUV of 9 to 16 bits a sample (little-endian, 4:2:0 or 4:2:2,
// alpha dropped), as 10-bit HEVC and ProRes decode, into an NV12 frame of the picture's
// size: samples rounded to 8 bits, each pair of 4:2:2 chroma rows averaged into one. A
// direct pass several times faster than the general scaler for these common formats.
class DeepPlanarWriter {
  public:
    static bool canWrite(const AVFrame& picture);
    // Writes luma rows [firstRow, endRow) of the picture and the chroma rows they share; a
    // picture may be written in bands of even heights, on several threads at once.
    static void write(const AVFrame& picture, Nv12Frame& frame, int firstRow, int endRow);
};

} // namespace quenlark::platform::media
