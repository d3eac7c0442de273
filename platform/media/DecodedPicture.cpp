/*
 * Decides which decoded FFmpeg frames can be shown as they are, and describes a kept frame's
 * memory to the graphics device. canKeep checks the frame's format descriptor, its size and its
 * plane pointers and pitches. A DecodedPicture built from an accepted frame then reads its layout,
 * colours, planes and sample depth from that same descriptor. The getters assume such a frame and
 * do not check for a null descriptor.
 */
#include "platform/media/DecodedPicture.h"

#include "platform/media/PictureRange.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <utility>

namespace quenlark::platform::media {

namespace {

// Null where the frame's format number names no known format; only canKeep and isRgb check for
// that.
const AVPixFmtDescriptor* formatOf(const AVFrame& picture) {
    return av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
}

// The four-byte 8-bit formats kept as one plane; any other format must pass isPlanarFormat.
bool isPacked(AVPixelFormat format) {
    return format == AV_PIX_FMT_RGBA || format == AV_PIX_FMT_BGRA || format == AV_PIX_FMT_RGB0 ||
           format == AV_PIX_FMT_BGR0;
}

// Three planes, one component each, of one depth and little-endian; chroma not narrower
// nor shorter than half the picture, and RGB at full size.
bool isPlanarFormat(const AVPixFmtDescriptor& format) {
    // The mask test below takes these flags together with the planar flag, so that only the planar
    // flag may be set among them.
    constexpr auto unwanted = AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_FLOAT |
                              AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
    const bool rgb = (format.flags & AV_PIX_FMT_FLAG_RGB) != 0;
    if (format.nb_components < 3 ||
        (format.flags & (unwanted | AV_PIX_FMT_FLAG_PLANAR)) != AV_PIX_FMT_FLAG_PLANAR ||
        format.log2_chroma_w > (rgb ? 0 : 1) || format.log2_chroma_h > (rgb ? 0 : 1))
        return false;
    const int depth = format.comp[0].depth;
    int planesUsed = 0;
    for (int component = 0; component < 3; ++component) {
        const AVComponentDescriptor& each = format.comp[component];
        if (each.plane > 2 || each.shift != 0 || each.offset != 0 || each.depth != depth ||
            each.step != (depth > 8 ? 2 : 1))
            return false;
        // Components on planes 0, 1 and 2 set bits 1, 2 and 4, giving 7; two components sharing a
        // plane leave a bit unset.
        planesUsed |= 1 << each.plane;
    }
    return planesUsed == 7 && depth >= 8 && depth <= 16;
}

// Bytes of one pixel when packed, else of one sample: 1 at 8 bits, 2 past them.
int bytesPerUnitOf(const AVFrame& picture, const AVPixFmtDescriptor& format) {
    return isPacked(static_cast<AVPixelFormat>(picture.format)) ? 4 : format.comp[0].step;
}

} // namespace

bool DecodedPicture::canKeep(const AVFrame& picture, glm::ivec2 size) {
    const AVPixFmtDescriptor* format = formatOf(picture);
    if (format == nullptr || picture.width != size.x || picture.height != size.y)
        return false;
    const bool packed = isPacked(static_cast<AVPixelFormat>(picture.format));
    if (!packed && !isPlanarFormat(*format))
        return false;
    const int bytes = bytesPerUnitOf(picture, *format);
    // A pitch must be a whole number of units, so a 10-bit planar frame needs an even linesize on
    // each plane.
    for (int plane = 0; plane < (packed ? 1 : 3); ++plane) {
        if (picture.data[plane] == nullptr || picture.linesize[plane] <= 0 ||
            picture.linesize[plane] % bytes != 0)
            return false;
    }
    return true;
}

bool DecodedPicture::isRgb(const AVFrame& picture) {
    const AVPixFmtDescriptor* format = formatOf(picture);
    return format != nullptr && (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) != 0 &&
           (format->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) == 0;
}

DecodedPicture::DecodedPicture(FrameHandle picture) : frame(std::move(picture)) {}

DecodedPicture::Layout DecodedPicture::getLayout() const {
    return isPacked(static_cast<AVPixelFormat>(frame->format)) ? Layout::Packed : Layout::Planes;
}

DecodedPicture::Colours DecodedPicture::getColours() const {
    if (isRgb(*frame))
        return Colours::Rgb;
    return isFullRange(*frame) ? Colours::FullRangeYuv : Colours::VideoRangeYuv;
}

DecodedPicture::ByteOrder DecodedPicture::getByteOrder() const {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    return format == AV_PIX_FMT_BGRA || format == AV_PIX_FMT_BGR0 ? ByteOrder::Bgra : ByteOrder::Rgba;
}

DecodedPicture::Plane DecodedPicture::getPlane(int component) const {
    if (getLayout() == Layout::Packed)
        return {frame->data[0], frame->linesize[0], getSize()};
    // The descriptor's plane for the component, which need not equal the component's number.
    const int plane = formatOf(*frame)->comp[component].plane;
    glm::ivec2 size = getSize();
    // Chroma sizes round up: a width of 1921 at half width gives 961 samples.
    if (component > 0)
        size = {AV_CEIL_RSHIFT(size.x, formatOf(*frame)->log2_chroma_w),
                AV_CEIL_RSHIFT(size.y, formatOf(*frame)->log2_chroma_h)};
    return {frame->data[plane], frame->linesize[plane], size};
}

glm::ivec2 DecodedPicture::getSubsampling() const {
    const AVPixFmtDescriptor* format = formatOf(*frame);
    // 1 or 2 for a kept picture, since isPlanarFormat allows shifts of only 0 or 1.
    return {1 << format->log2_chroma_w, 1 << format->log2_chroma_h};
}

int DecodedPicture::getBitDepth() const {
    return formatOf(*frame)->comp[0].depth;
}

} // namespace quenlark::platform::media
