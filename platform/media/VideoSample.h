#pragma once

#include "platform/media/DecodedPicture.h"
#include "platform/media/Nv12Frame.h"

#include <cstdint>

namespace quenlark::platform::media {

// One decoded picture: its presentation time from the video stream's start and how long
// it shows, in 100-ns units. The duration is never 0, and a sample lasts at least until
// the next one starts. The picture is in `frame` as NV12, or, where the decoder was asked
// for pictures as decoded and the format allows, in `picture` with `frame` empty (RGB
// pictures the graphics device does not take as they are written as RGBA there).
struct VideoSample {
    std::int64_t time = 0;
    std::int64_t duration = 0;
    Nv12Frame frame;
    DecodedPicture picture;
};

} // namespace quenlark::platform::media
