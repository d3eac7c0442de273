/*
 * Converts one captured frame into an NV12 picture. Raw formats are wrapped in an AVFrame that
 * points at the captured bytes without copying them. MJPEG is decoded into a second frame by an
 * FFmpeg decoder opened on first use. Either frame then goes to the writer, which fills a picture
 * whose blocks come from the shared pool; the picture is rebuilt only when the size changes.
 */
#include "platform/capture/CaptureFrameConverter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quenlark::platform::capture {

namespace {

bool validSize(int width, int height) {
    const int largest = media::Nv12Frame::largestSide;
    return width > 0 && height > 0 && width <= largest && height <= largest;
}

} // namespace

CaptureFrameConverter::CaptureFrameConverter(std::shared_ptr<media::FrameBlockPool> pool)
    : blockPool(std::move(pool)) {}

bool CaptureFrameConverter::convert(const CaptureFormat& format, const std::uint8_t* bytes,
                                    std::size_t length, media::Nv12Frame& picture) {
    // raw and decoded come from av_frame_alloc, which returns null when allocation fails; in that
    // case every call fails here.
    if (bytes == nullptr || length == 0 || raw == nullptr || decoded == nullptr)
        return false;
    if (format.pixelFormat == CapturePixelFormat::Mjpeg) {
        if (!decodeJpeg(bytes, length))
            return false;
        bool written = write(*decoded, picture);
        // Unreferencing releases the decoder's buffers right after the write, instead of holding
        // them until the next frame.
        av_frame_unref(decoded.get());
        return written;
    }
    return describeRaw(format, bytes, length) && write(*raw, picture);
}

bool CaptureFrameConverter::describeRaw(const CaptureFormat& format, const std::uint8_t* bytes,
                                        std::size_t length) {
    int width = format.width;
    int height = format.height;
    auto stride = static_cast<std::size_t>(std::max(format.bytesPerLine, 0));
    bool nv12 = format.pixelFormat == CapturePixelFormat::Nv12;
    // NV12's luma plane holds one byte per pixel; YUYV and UYVY pack two bytes per pixel.
    std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0)) * (nv12 ? 1 : 2);
    // NV12 adds half the rows, rounded up, for the chroma plane. For example, 640x480 NV12 needs
    // 480 + 240 = 720 rows, so with stride 640 at least 460800 bytes; 640x480 YUYV needs rowBytes
    // 1280 over 480 rows.
    std::size_t rows =
        static_cast<std::size_t>(std::max(height, 0)) + (nv12 ? static_cast<std::size_t>(height + 1) / 2 : 0);
    // The length is checked before any plane pointer is formed, so the chroma pointer below stays
    // inside the captured bytes.
    if (!validSize(width, height) || stride < rowBytes || length < stride * rows)
        return false;
    av_frame_unref(raw.get());
    raw->width = width;
    raw->height = height;
    // Raw captured formats are taken as limited (video) range.
    raw->color_range = AVCOL_RANGE_MPEG;
    raw->data[0] = const_cast<std::uint8_t*>(bytes);
    raw->linesize[0] = format.bytesPerLine;
    if (nv12) {
        raw->format = AV_PIX_FMT_NV12;
        // The chroma plane is taken to follow the luma plane directly, with the same stride,
        // inside the one buffer.
        raw->data[1] = raw->data[0] + stride * static_cast<std::size_t>(height);
        raw->linesize[1] = format.bytesPerLine;
    } else {
        raw->format =
            format.pixelFormat == CapturePixelFormat::Yuyv ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_UYVY422;
    }
    return true;
}

bool CaptureFrameConverter::decodeJpeg(const std::uint8_t* bytes, std::size_t length) {
    // The decoder is made on the first MJPEG frame and kept. If opening fails, the context is
    // dropped, so the next frame tries again.
    if (jpegDecoder == nullptr) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        jpegDecoder.reset(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
        if (jpegDecoder == nullptr || avcodec_open2(jpegDecoder.get(), codec, nullptr) < 0) {
            jpegDecoder.reset();
            return false;
        }
    }
    // av_new_packet takes an int size, so longer buffers are refused before the copy.
    if (packet == nullptr || length > static_cast<std::size_t>(INT_MAX) ||
        av_new_packet(packet.get(), static_cast<int>(length)) < 0)
        return false;
    std::memcpy(packet->data, bytes, length);
    int sent = avcodec_send_packet(jpegDecoder.get(), packet.get());
    av_packet_unref(packet.get());
    // Only one frame is asked for per packet; if receive fails, including with EAGAIN, the frame
    // counts as failed.
    return sent >= 0 && avcodec_receive_frame(jpegDecoder.get(), decoded.get()) >= 0;
}

bool CaptureFrameConverter::write(const AVFrame& source, media::Nv12Frame& picture) {
    if (!validSize(source.width, source.height))
        return false;
    glm::ivec2 size(source.width, source.height);
    // Replacing the picture lets its old blocks go back to the pool, so a steady size allocates
    // nothing new.
    if (picture.getSize() != size)
        picture = media::Nv12Frame(size, blockPool.get());
    return writer.write(source, picture);
}

} // namespace quenlark::platform::capture
