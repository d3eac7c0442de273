#include "platform/media/DeepPlanarWriter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <vector>

namespace quenlark::platform::media {

namespace {

struct Samples {
    int shift = 0;         // bits dropped
    bool pairRows = false; // 4:2:2: two chroma rows to each NV12 chroma row
};

Samples samplesOf(const AVFrame& picture) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    return {format->comp[0].depth - 8, format->log2_chroma_h == 0};
}

const std::uint16_t* rowOf(const AVFrame& picture, int plane, int row) {
    return reinterpret_cast<const std::uint16_t*>(picture.data[plane] +
                                                  std::ptrdiff_t(row) * picture.linesize[plane]);
}

// Loops kept plain, over unsigned samples, so that the compiler turns them into vector code.
void writeLumaRow(const std::uint16_t* in, std::uint8_t* out, int width, int shift) {
    const unsigned half = 1u << shift >> 1;
    for (int column = 0; column < width; ++column) {
        const unsigned value = (unsigned(in[column]) + half) >> shift;
        out[column] = static_cast<std::uint8_t>(value > 255u ? 255u : value);
    }
}

void weaveChromaRow(const std::uint16_t* u, const std::uint16_t* v, std::uint8_t* out, int width, int shift) {
    const unsigned half = 1u << shift >> 1;
    for (int column = 0; column < width; ++column) {
        const unsigned first = (unsigned(u[column]) + half) >> shift;
        const unsigned second = (unsigned(v[column]) + half) >> shift;
        out[2 * column] = static_cast<std::uint8_t>(first > 255u ? 255u : first);
        out[2 * column + 1] = static_cast<std::uint8_t>(second > 255u ? 255u : second);
    }
}

// Two rows of samples averaged into the first.
void averageRows(std::uint16_t* into, const std::uint16_t* below, int width) {
    for (int column = 0; column < width; ++column)
        into[column] = static_cast<std::uint16_t>((unsigned(into[column]) + below[column] + 1) >> 1);
}

void writeChromaRow(const AVFrame& picture, int row, const Samples& samples, std::uint8_t* out,
                    std::vector<std::uint16_t>& scratch) {
    const int width = (picture.width + 1) / 2;
    const int sourceRow = samples.pairRows ? 2 * row : row;
    const std::uint16_t* u = rowOf(picture, 1, sourceRow);
    const std::uint16_t* v = rowOf(picture, 2, sourceRow);
    if (samples.pairRows && sourceRow + 1 < picture.height) {
        scratch.assign(u, u + width);
        scratch.insert(scratch.end(), v, v + width);
        averageRows(scratch.data(), rowOf(picture, 1, sourceRow + 1), width);
        averageRows(scratch.data() + width, rowOf(picture, 2, sourceRow + 1), width);
        u = scratch.data();
        v = scratch.data() + width;
    }
    weaveChromaRow(u, v, out, width, samples.shift);
}

} // namespace

bool DeepPlanarWriter::canWrite(const AVFrame& picture) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    if (format == nullptr || format->nb_components < 3 ||
        (format->flags & (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE |
                          AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_FLOAT)) != AV_PIX_FMT_FLAG_PLANAR ||
        format->log2_chroma_w != 1 || format->log2_chroma_h > 1)
        return false;
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& each = format->comp[component];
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
    std::vector<std::uint16_t> scratch;
    for (int row = firstRow / 2; row < (endRow + 1) / 2; ++row)
        writeChromaRow(picture, row, samples, frame.getChroma() + std::ptrdiff_t(row) * frame.getPitch(),
                       scratch);
}

} // namespace quenlark::platform::media
