#include "platform/media/DecodedPicture.h"

#include "platform/media/PictureRange.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <utility>

namespace quenlark::platform::media {

namespace {

const AVPixFmtDescriptor* formatOf(const AVFrame& picture) {
    return av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
}

// Three planes of YUV, one component each, of one depth and little-endian; chroma not
// narrower nor shorter than half the picture.
bool isKeptFormat(const AVPixFmtDescriptor& format) {
    constexpr auto unwanted = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL |
                              AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
    if (format.nb_components < 3 ||
        (format.flags & (unwanted | AV_PIX_FMT_FLAG_PLANAR)) != AV_PIX_FMT_FLAG_PLANAR ||
        format.log2_chroma_w > 1 || format.log2_chroma_h > 1)
        return false;
    const int depth = format.comp[0].depth;
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& each = format.comp[component];
        if (each.plane != component || each.shift != 0 || each.offset != 0 || each.depth != depth ||
            each.step != (depth > 8 ? 2 : 1))
            return false;
    }
    return depth >= 8 && depth <= 16;
}

} // namespace

bool DecodedPicture::canKeep(const AVFrame& picture, glm::ivec2 size) {
    const AVPixFmtDescriptor* format = formatOf(picture);
    if (format == nullptr || !isKeptFormat(*format) || isFullRange(picture) || picture.width != size.x ||
        picture.height != size.y)
        return false;
    const int bytesPerSample = format->comp[0].step;
    for (int plane = 0; plane < 3; ++plane) {
        if (picture.data[plane] == nullptr || picture.linesize[plane] <= 0 ||
            picture.linesize[plane] % bytesPerSample != 0)
            return false;
    }
    return true;
}

DecodedPicture::DecodedPicture(FrameHandle picture) : frame(std::move(picture)) {}

DecodedPicture::Plane DecodedPicture::getPlane(int index) const {
    const AVPixFmtDescriptor* format = formatOf(*frame);
    glm::ivec2 size = getSize();
    if (index > 0)
        size = {AV_CEIL_RSHIFT(size.x, format->log2_chroma_w), AV_CEIL_RSHIFT(size.y, format->log2_chroma_h)};
    return {frame->data[index], frame->linesize[index], size};
}

int DecodedPicture::getBitDepth() const {
    return formatOf(*frame)->comp[0].depth;
}

} // namespace quenlark::platform::media
