#pragma once

#include "platform/media/FfmpegHandles.h"

namespace quenlark::platform::media {

// The JPEG-range formats as their video-range twins with the range said separately, as
// the scaler wants them.
AVPixelFormat withoutRangeInName(AVPixelFormat format);
// Whether the picture's samples span the full range (0-255 at 8 bits) rather than video range.
bool isFullRange(const AVFrame& picture);

} // namespace quenlark::platform::media
