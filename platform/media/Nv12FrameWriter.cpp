/*
 * Converts decoded FFmpeg pictures into NV12 frames by the cheapest route that fits. `write`
 * copies both planes for same-size video-range NV12, copies luma and weaves chroma for YUV420P,
 * and hands other same-size video-range formats that DeepPlanarWriter accepts to it, split into
 * bands when a runner is given. Everything else goes through libswscale. The scaler is kept
 * together with the ScalerInput it was built for, and it is rebuilt only when the picture's size,
 * format, range or the frame's size changes.
 */
#include "platform/media/Nv12FrameWriter.h"

#include "platform/media/DeepPlanarWriter.h"
#include "platform/media/PictureRange.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenlark::platform::media {

namespace {

// Enough bands to share a picture among every core of a large machine.
constexpr int maximumBands = 32;

// One row of the chroma planes woven into pairs of samples, 16 pairs at a time where the
// processor has vector instructions.
void weaveChromaRow(const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out, int width) {
    int column = 0;
#if defined(__SSE2__)
    // `unpacklo` interleaves the first 8 U and V bytes into 16 output bytes and `unpackhi` the
    // next 8, so each step writes 32 bytes. For a width of 23 this takes one vector step, and the
    // loop below does the remaining 7.
    for (; column + 16 <= width; column += 16) {
        const __m128i us = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + column));
        const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + column));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * column), _mm_unpacklo_epi8(us, vs));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * column + 16), _mm_unpackhi_epi8(us, vs));
    }
#endif
    // This loop takes the tail, and every column in builds without SSE2.
    for (; column < width; ++column) {
        out[2 * column] = u[column];
        out[2 * column + 1] = v[column];
    }
}

} // namespace

bool Nv12FrameWriter::write(const AVFrame& picture, Nv12Frame& frame, const BandRunner& runBands) {
    const glm::ivec2 size = frame.getSize();
    const bool sameSize = picture.width == size.x && picture.height == size.y;
    // Full-range pictures always go to the scaler, the only path here that brings samples into
    // video range.
    if (sameSize && !isFullRange(picture) && picture.format == AV_PIX_FMT_NV12) {
        av_image_copy_plane(frame.getData(), frame.getPitch(), picture.data[0], picture.linesize[0], size.x,
                            size.y);
        // Each chroma row holds one U,V pair per two pixels, so a width of 1921 copies 1922 bytes,
        // over 541 rows for a height of 1081.
        av_image_copy_plane(frame.getChroma(), frame.getPitch(), picture.data[1], picture.linesize[1],
                            (size.x + 1) / 2 * 2, (size.y + 1) / 2);
        return true;
    }
    if (sameSize && !isFullRange(picture) && picture.format == AV_PIX_FMT_YUV420P) {
        writeFromPlanar(picture, frame);
        return true;
    }
    if (sameSize && !isFullRange(picture) && DeepPlanarWriter::canWrite(picture)) {
        writeDeepPlanar(picture, frame, runBands);
        return true;
    }
    return scale(picture, frame);
}

// Bands of 64 rows or more, an even number each, so that no chroma row is shared.
void Nv12FrameWriter::writeDeepPlanar(const AVFrame& picture, Nv12Frame& frame, const BandRunner& runBands) {
    constexpr int smallestBand = 64;
    const int height = frame.getSize().y;
    // 1080 rows give 16 bands, 2160 rows give 33, clamped to 32, and fewer than 128 rows give a
    // single band.
    const int bands = runBands ? std::clamp(height / smallestBand, 1, maximumBands) : 1;
    if (bands == 1) {
        DeepPlanarWriter::write(picture, frame, 0, height);
        return;
    }
    // Band starts are rounded down to even rows and the last band ends at the height. For 1080
    // rows in 16 bands, band 1 starts at 67 rounded to 66, and band 2 at 135 rounded to 134.
    const auto firstRowOf = [&](int band) { return band == bands ? height : height * band / bands / 2 * 2; };
    runBands(bands, [&](int band) {
        DeepPlanarWriter::write(picture, frame, firstRowOf(band), firstRowOf(band + 1));
    });
}

// The commonest case, 4:2:0 video range: the luma plane copied, the chroma planes woven.
void Nv12FrameWriter::writeFromPlanar(const AVFrame& picture, Nv12Frame& frame) {
    const glm::ivec2 size = frame.getSize();
    av_image_copy_plane(frame.getData(), frame.getPitch(), picture.data[0], picture.linesize[0], size.x,
                        size.y);
    // Odd sizes round up: a 1921×1081 picture has 961×541 chroma samples.
    const int chromaWidth = (size.x + 1) / 2, chromaHeight = (size.y + 1) / 2;
    for (int row = 0; row < chromaHeight; ++row) {
        weaveChromaRow(picture.data[1] + std::ptrdiff_t(row) * picture.linesize[1],
                       picture.data[2] + std::ptrdiff_t(row) * picture.linesize[2],
                       frame.getChroma() + std::ptrdiff_t(row) * frame.getPitch(), chromaWidth);
    }
}

bool Nv12FrameWriter::scale(const AVFrame& picture, Nv12Frame& frame) {
    // The range is passed apart from the format, so a YUVJ420P picture and a YUV420P picture
    // flagged full range make the same ScalerInput.
    const ScalerInput input{picture.width, picture.height,
                            withoutRangeInName(static_cast<AVPixelFormat>(picture.format)),
                            isFullRange(picture), frame.getSize()};
    // When a rebuild fails, no scaler is left, so the next call tries to build one again.
    if ((!scaler || !(input == scalerInput)) && !makeScaler(input))
        return false;
    // NV12 has two planes, luma and interleaved chroma, both written at the frame's pitch.
    std::uint8_t* planes[4] = {frame.getData(), frame.getChroma(), nullptr, nullptr};
    const int strides[4] = {frame.getPitch(), frame.getPitch(), 0, 0};
    // `sws_scale` returns the number of output rows written, so zero or a negative value counts as
    // failure.
    return sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) > 0;
}

// The ranges are set before the scaler is initialised: only then does it leave its
// same-size shortcuts, which copy samples without changing their range.
bool Nv12FrameWriter::makeScaler(const ScalerInput& input) {
    scaler.reset(sws_alloc_context());
    // The input is cleared first, so that after a failure below it never matches an input that has
    // no scaler made for it.
    scalerInput = {};
    // Empty sizes and formats the scaler cannot read are refused before any option is set.
    if (!scaler || input.width <= 0 || input.height <= 0 || sws_isSupportedInput(input.format) <= 0)
        return false;
    SwsContext* context = scaler.get();
    av_opt_set_int(context, "srcw", input.width, 0);
    av_opt_set_int(context, "srch", input.height, 0);
    av_opt_set_pixel_fmt(context, "src_format", input.format, 0);
    av_opt_set_int(context, "src_range", input.fullRange ? 1 : 0, 0);
    av_opt_set_int(context, "dstw", input.outputSize.x, 0);
    av_opt_set_int(context, "dsth", input.outputSize.y, 0);
    av_opt_set_pixel_fmt(context, "dst_format", AV_PIX_FMT_NV12, 0);
    // Zero selects video (limited) range, which is the only range this writer produces.
    av_opt_set_int(context, "dst_range", 0, 0);
    av_opt_set_int(context, "sws_flags", SWS_BILINEAR, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        scaler.reset();
        return false;
    }
    scalerInput = input;
    return true;
}

} // namespace quenlark::platform::media
