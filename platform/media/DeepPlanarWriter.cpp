/*
 * Converts planar YUV of 9 to 16 bits into NV12 row by row. samplesOf finds how many bits to drop
 * and whether chroma rows come in pairs. Luma rows are rounded to 8 bits one for one. Chroma rows
 * are averaged vertically for 4:2:2 and woven into U/V byte pairs. SSE2 loops take 16 luma or 8
 * chroma samples a step, and scalar loops finish the rest. canWrite must accept a picture before
 * write is called, because samplesOf and rowOf assume its descriptor exists and its planes hold
 * 16-bit samples.
 */
#include "platform/media/DeepPlanarWriter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenlark::platform::media {

namespace {

struct Samples {
    // 10-bit samples drop 2 bits.
    int shift = 0;         // bits dropped
    // A log2_chroma_h of 0 means full-height chroma; canWrite admits only 0 or 1.
    bool pairRows = false; // 4:2:2: two chroma rows to each NV12 chroma row
};

Samples samplesOf(const AVFrame& picture) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    return {format->comp[0].depth - 8, format->log2_chroma_h == 0};
}

const std::uint16_t* rowOf(const AVFrame& picture, int plane, int row) {
    // linesize counts bytes, so the offset is added to the byte pointer before the cast; ptrdiff_t
    // keeps the product from overflowing int.
    return reinterpret_cast<const std::uint16_t*>(picture.data[plane] +
                                                  std::ptrdiff_t(row) * picture.linesize[plane]);
}

unsigned roundedTo8Bits(unsigned sample, unsigned half, int shift) {
    // A 10-bit 513 with shift 2 and half 2 gives (513 + 2) >> 2 = 128; 1023 gives 256, which is
    // clamped to 255.
    const unsigned value = (sample + half) >> shift;
    return value > 255u ? 255u : value;
}

#if defined(__SSE2__)
// Eight samples rounded to 8 bits in the low byte of each 16-bit lane; the sum saturates
// where a 16-bit sample would pass 65535, which the clamp to 255 gives alike.
__m128i roundedTo8Bits(__m128i samples, __m128i half, __m128i shift) {
    return _mm_min_epi16(_mm_srl_epi16(_mm_adds_epu16(samples, half), shift), _mm_set1_epi16(255));
}

__m128i load8(const std::uint16_t* samples) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}
#endif

void writeLumaRow(const std::uint16_t* in, std::uint8_t* out, int width, int shift) {
    // The shifts apply left to right: a shift of 2 gives half = 2; canWrite's depth rule keeps
    // shift at 1 or more.
    const unsigned half = 1u << shift >> 1;
    int column = 0;
#if defined(__SSE2__)
    // _mm_srl_epi16 takes its count from the low 64 bits of a vector, where _mm_cvtsi32_si128 puts
    // the shift.
    const __m128i halves = _mm_set1_epi16(static_cast<short>(half)), shifts = _mm_cvtsi32_si128(shift);
    for (; column + 16 <= width; column += 16) {
        const __m128i low = roundedTo8Bits(load8(in + column), halves, shifts);
        const __m128i high = roundedTo8Bits(load8(in + column + 8), halves, shifts);
        // The pack saturates each 16-bit lane to 0..255 and joins the two halves into 16 bytes in
        // column order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), _mm_packus_epi16(low, high));
    }
#endif
    // Scalar tail: a width of 1918 leaves 14 columns after the SSE2 loop stops at 1904.
    for (; column < width; ++column)
        out[column] = static_cast<std::uint8_t>(roundedTo8Bits(in[column], half, shift));
}

// Chroma rows `u` and `v` averaged with the rows below them (the same rows where there are
// none to pair) and woven into pairs of 8-bit samples.
void weaveChromaRow(const std::uint16_t* u, const std::uint16_t* uBelow, const std::uint16_t* v,
                    const std::uint16_t* vBelow, std::uint8_t* out, int width, int shift) {
    const unsigned half = 1u << shift >> 1;
    int column = 0;
#if defined(__SSE2__)
    const __m128i halves = _mm_set1_epi16(static_cast<short>(half)), shifts = _mm_cvtsi32_si128(shift);
    for (; column + 8 <= width; column += 8) {
        const __m128i first =
            roundedTo8Bits(_mm_avg_epu16(load8(u + column), load8(uBelow + column)), halves, shifts);
        const __m128i second =
            roundedTo8Bits(_mm_avg_epu16(load8(v + column), load8(vBelow + column)), halves, shifts);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * column),
                         _mm_or_si128(first, _mm_slli_epi16(second, 8)));
    }
#endif
    for (; column < width; ++column) {
        const unsigned first = (unsigned(u[column]) + uBelow[column] + 1) >> 1;
        const unsigned second = (unsigned(v[column]) + vBelow[column] + 1) >> 1;
        out[2 * column] = static_cast<std::uint8_t>(roundedTo8Bits(first, half, shift));
        out[2 * column + 1] = static_cast<std::uint8_t>(roundedTo8Bits(second, half, shift));
    }
}

void writeChromaRow(const AVFrame& picture, int row, const Samples& samples, std::uint8_t* out) {
    // Odd widths round up: a width of 1919 has 960 chroma columns.
    const int width = (picture.width + 1) / 2;
    const int sourceRow = samples.pairRows ? 2 * row : row;
    // The last row of a 4:2:2 picture of odd height has no row below it, so it is averaged with
    // itself.
    const int rowBelow = samples.pairRows && sourceRow + 1 < picture.height ? sourceRow + 1 : sourceRow;
    weaveChromaRow(rowOf(picture, 1, sourceRow), rowOf(picture, 1, rowBelow), rowOf(picture, 2, sourceRow),
                   rowOf(picture, 2, rowBelow), out, width, samples.shift);
}

} // namespace

bool DeepPlanarWriter::canWrite(const AVFrame& picture) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    // Among these flags only PLANAR may be set, which excludes RGB, big-endian, palette and float
    // formats.
    if (format == nullptr || format->nb_components < 3 ||
        (format->flags & (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE |
                          AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_FLOAT)) != AV_PIX_FMT_FLAG_PLANAR ||
        format->log2_chroma_w != 1 || format->log2_chroma_h > 1)
        return false;
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& each = format->comp[component];
        // Each of Y, U and V must sit alone in its own plane, as 16-bit samples with no shift and
        // one shared depth.
        if (each.plane != component || each.step != 2 || each.shift != 0 ||
            each.depth != format->comp[0].depth)
            return false;
    }
    return format->comp[0].depth > 8 && format->comp[0].depth <= 16;
}

void DeepPlanarWriter::write(const AVFrame& picture, Nv12Frame& frame, int firstRow, int endRow) {
    const Samples samples = samplesOf(picture);
    for (int row = firstRow; row < endRow; ++row)
        writeLumaRow(rowOf(picture, 0, row), frame.getData() + std::ptrdiff_t(row) * frame.getPitch(),
                     picture.width, samples.shift);
    // Luma rows 0 to 4 need chroma rows 0 to 2. With bands of even heights, neighbouring bands
    // never write the same chroma row.
    for (int row = firstRow / 2; row < (endRow + 1) / 2; ++row)
        writeChromaRow(picture, row, samples, frame.getChroma() + std::ptrdiff_t(row) * frame.getPitch());
}

} // namespace quenlark::platform::media
