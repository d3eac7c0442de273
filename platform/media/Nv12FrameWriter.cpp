#include "platform/media/Nv12FrameWriter.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace quenlark::platform::media {

namespace {

// The JPEG-range formats as their video-range twins with the range said separately, as
// the scaler wants them.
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
    return picture.color_range == AVCOL_RANGE_JPEG || withoutRangeInName(format) != format;
}

} // namespace

bool Nv12FrameWriter::write(const AVFrame& picture, Nv12Frame& frame) {
    if (picture.format == AV_PIX_FMT_NV12 && !isFullRange(picture)) {
        const glm::ivec2 size = frame.getSize();
        av_image_copy_plane(frame.getData(), frame.getPitch(), picture.data[0], picture.linesize[0], size.x,
                            size.y);
        av_image_copy_plane(frame.getChroma(), frame.getPitch(), picture.data[1], picture.linesize[1],
                            (size.x + 1) / 2 * 2, (size.y + 1) / 2);
        return true;
    }
    return scale(picture, frame);
}

bool Nv12FrameWriter::scale(const AVFrame& picture, Nv12Frame& frame) {
    const glm::ivec2 size = frame.getSize();
    const auto sourceFormat = withoutRangeInName(static_cast<AVPixelFormat>(picture.format));
    scaler.reset(sws_getCachedContext(scaler.release(), picture.width, picture.height, sourceFormat, size.x,
                                      size.y, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler.get(), bt601, isFullRange(picture) ? 1 : 0, bt601, 0, 0, 1 << 16,
                             1 << 16);
    std::uint8_t* planes[4] = {frame.getData(), frame.getChroma(), nullptr, nullptr};
    const int strides[4] = {frame.getPitch(), frame.getPitch(), 0, 0};
    return sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) > 0;
}

} // namespace quenlark::platform::media
