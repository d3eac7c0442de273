/*
 * Maps FFmpeg's JPEG-range pixel formats to their video-range twins, and tells whether a picture
 * is full range from either its colour range or such a format.
 */
#include "platform/media/PictureRange.h"

namespace quenlark::platform::media {

AVPixelFormat withoutRangeInName(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

bool isFullRange(const AVFrame& picture) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    // Either sign is enough: a YUVJ420P picture whose colour range is unspecified still counts as
    // full range.
    return picture.color_range == AVCOL_RANGE_JPEG || withoutRangeInName(format) != format;
}

} // namespace quenlark::platform::media
