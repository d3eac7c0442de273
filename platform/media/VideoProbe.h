#pragma once

#include "platform/media/VideoDecoder.h"

#include <cstdint>
#include <string>

namespace quenlark::platform::media {

// FFmpeg's error code for data it cannot make sense of.
extern const int invalidDataErrorCode;

// What a video file says of itself, read without decoding a picture.
struct VideoProbe {
    // Opened when the file has a video stream that can be decoded and says its frame rate.
    OpenStatus status = OpenStatus::NoSource;
    // FFmpeg's (negative) error code when the status is not Opened, else 0.
    int errorCode = 0;
    // The first video stream's average frame rate, else its base rate; 0/0 when neither
    // is known.
    FrameRate frameRate;
    // The container's duration in 100-ns units, else the stream's, else 0.
    std::int64_t duration = 0;
};

// Opens the file at a UTF-8 path, looks at its first video stream (cover pictures
// excluded) and closes it again.
VideoProbe probeVideoFile(const std::string& path);

} // namespace quenlark::platform::media
