#include "platform/media/RgbaPictureWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace quenlark::platform::media {

namespace {

// Rows start on 64-byte boundaries, as the graphics driver copies them fastest.
constexpr int rowAlignment = 64;

} // namespace

FrameHandle RgbaPictureWriter::write(const AVFrame& picture) {
    if (!prepare(picture))
        return nullptr;
    FrameHandle rgba(av_frame_alloc());
    if (!rgba)
        return nullptr;
    rgba->buf[0] = av_buffer_pool_get(pool.get());
    if (rgba->buf[0] == nullptr)
        return nullptr;
    rgba->format = AV_PIX_FMT_RGBA;
    rgba->width = width;
    rgba->height = height;
    rgba->data[0] = rgba->buf[0]->data;
    rgba->linesize[0] = pitch;
    if (sws_scale(scaler.get(), picture.data, picture.linesize, 0, height, rgba->data, rgba->linesize) <= 0)
        return nullptr;
    return rgba;
}

// A scaler and a pool of picture memory for the picture's size and format, kept while they stay.
bool RgbaPictureWriter::prepare(const AVFrame& picture) {
    const auto pictureFormat = static_cast<AVPixelFormat>(picture.format);
    if (scaler && pool && picture.width == width && picture.height == height && pictureFormat == format)
        return true;
    scaler.reset();
    pool.reset();
    format = pictureFormat;
    width = picture.width;
    height = picture.height;
    if (width <= 0 || height <= 0 || sws_isSupportedInput(format) <= 0)
        return false;
    pitch = (width * 4 + rowAlignment - 1) / rowAlignment * rowAlignment;
    // Point sampling: at the same size every output pixel is its input pixel.
    scaler.reset(sws_getContext(width, height, format, width, height, AV_PIX_FMT_RGBA,
                                SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                nullptr));
    pool.reset(av_buffer_pool_init(std::size_t(pitch) * std::size_t(height) + AV_INPUT_BUFFER_PADDING_SIZE,
                                   nullptr));
    if (!scaler || !pool) {
        scaler.reset();
        pool.reset();
        return false;
    }
    return true;
}

} // namespace quenlark::platform::media
