#include "platform/capture/CaptureFrameConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace quenlark::platform::capture {

namespace {

constexpr int maxDimension = 16384;

// The scaler wants the plain formats with the range given apart.
AVPixelFormat withoutFullRangeAlias(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    default:
        return format;
    }
}

bool validSize(int width, int height) {
    return width > 0 && height > 0 && width <= maxDimension && height <= maxDimension;
}

void prepare(media::Nv12Frame& picture, int width, int height) {
    if (picture.getSize() != glm::ivec2(width, height))
        picture = media::Nv12Frame({width, height});
}

} // namespace

CaptureFrameConverter::CaptureFrameConverter() = default;

CaptureFrameConverter::~CaptureFrameConverter() {
    sws_freeContext(scaler);
    avcodec_free_context(&jpegDecoder);
    av_frame_free(&decoded);
    av_packet_free(&packet);
}

bool CaptureFrameConverter::convert(const CaptureFormat& format, const std::uint8_t* bytes,
                                    std::size_t length, media::Nv12Frame& picture) {
    if (bytes == nullptr || length == 0)
        return false;
    switch (format.pixelFormat) {
    case CapturePixelFormat::Nv12:
        return copyNv12(format, bytes, length, picture);
    case CapturePixelFormat::Yuyv:
    case CapturePixelFormat::Uyvy:
        return repack(format, bytes, length, picture);
    case CapturePixelFormat::Mjpeg:
        return decodeJpeg(format, bytes, length, picture);
    }
    return false;
}

bool CaptureFrameConverter::copyNv12(const CaptureFormat& format, const std::uint8_t* bytes,
                                     std::size_t length, media::Nv12Frame& picture) {
    int width = format.width;
    int height = format.height;
    auto stride = static_cast<std::size_t>(format.bytesPerLine);
    auto chromaRows = static_cast<std::size_t>((height + 1) / 2);
    if (!validSize(width, height) || stride < static_cast<std::size_t>(width) ||
        length < stride * (static_cast<std::size_t>(height) + chromaRows))
        return false;
    prepare(picture, width, height);
    auto pitch = static_cast<std::size_t>(picture.getPitch());
    auto totalRows = static_cast<std::size_t>(height) + chromaRows;
    for (std::size_t row = 0; row < totalRows; ++row)
        std::memcpy(picture.getData() + row * pitch, bytes + row * stride, static_cast<std::size_t>(width));
    return true;
}

bool CaptureFrameConverter::repack(const CaptureFormat& format, const std::uint8_t* bytes, std::size_t length,
                                   media::Nv12Frame& picture) {
    int width = format.width;
    int height = format.height;
    if (!validSize(width, height) || format.bytesPerLine < width * 2 ||
        length < static_cast<std::size_t>(format.bytesPerLine) * static_cast<std::size_t>(height))
        return false;
    const std::uint8_t* planes[4] = {bytes, nullptr, nullptr, nullptr};
    int strides[4] = {format.bytesPerLine, 0, 0, 0};
    int source = format.pixelFormat == CapturePixelFormat::Yuyv ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_UYVY422;
    return scale(planes, strides, source, false, width, height, picture);
}

bool CaptureFrameConverter::decodeJpeg(const CaptureFormat&, const std::uint8_t* bytes, std::size_t length,
                                       media::Nv12Frame& picture) {
    if (jpegDecoder == nullptr) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        jpegDecoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (jpegDecoder == nullptr || avcodec_open2(jpegDecoder, codec, nullptr) < 0) {
            avcodec_free_context(&jpegDecoder);
            return false;
        }
        decoded = av_frame_alloc();
        packet = av_packet_alloc();
    }
    if (decoded == nullptr || packet == nullptr || length > static_cast<std::size_t>(INT32_MAX) ||
        av_new_packet(packet, static_cast<int>(length)) < 0)
        return false;
    std::memcpy(packet->data, bytes, length);
    int sent = avcodec_send_packet(jpegDecoder, packet);
    av_packet_unref(packet);
    if (sent < 0 || avcodec_receive_frame(jpegDecoder, decoded) < 0)
        return false;
    bool fullRange = decoded->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat source = withoutFullRangeAlias(static_cast<AVPixelFormat>(decoded->format), fullRange);
    bool converted =
        validSize(decoded->width, decoded->height) &&
        scale(decoded->data, decoded->linesize, source, fullRange, decoded->width, decoded->height, picture);
    av_frame_unref(decoded);
    return converted;
}

// The scaler is made again whenever the source changes: its fast paths for unscaled
// conversions are chosen when it is made, with the ranges already known.
bool CaptureFrameConverter::scale(const std::uint8_t* const planes[], const int strides[], int sourceFormat,
                                  bool fullRange, int width, int height, media::Nv12Frame& picture) {
    ScalerKey key{sourceFormat, fullRange, width, height};
    if (scaler == nullptr || !(key == scalerKey)) {
        sws_freeContext(scaler);
        scaler = makeScaler(key);
        scalerKey = key;
    }
    if (scaler == nullptr)
        return false;
    prepare(picture, width, height);
    std::uint8_t* destination[4] = {picture.getData(), picture.getChroma(), nullptr, nullptr};
    int destinationStrides[4] = {picture.getPitch(), picture.getPitch(), 0, 0};
    return sws_scale(scaler, planes, strides, 0, height, destination, destinationStrides) == height;
}

SwsContext* CaptureFrameConverter::makeScaler(const ScalerKey& key) {
    SwsContext* context = sws_alloc_context();
    if (context == nullptr)
        return nullptr;
    av_opt_set_int(context, "srcw", key.width, 0);
    av_opt_set_int(context, "srch", key.height, 0);
    av_opt_set_int(context, "src_format", key.sourceFormat, 0);
    av_opt_set_int(context, "dstw", key.width, 0);
    av_opt_set_int(context, "dsth", key.height, 0);
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_NV12, 0);
    av_opt_set_int(context, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND, 0);
    av_opt_set_int(context, "src_range", key.fullRange ? 1 : 0, 0);
    av_opt_set_int(context, "dst_range", 0, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

} // namespace quenlark::platform::capture
