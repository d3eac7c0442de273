#include "platform/media/SharedPictureBuffers.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace quenlark::platform::media {

namespace {

// Past the end of each plane, room for decoders that read or write a little beyond it.
constexpr std::size_t planePadding = 64;
// Planes of this size and more start on a boundary of the system's large pages, which it
// may then map 2 MB at a time rather than 4 kB: a 4K picture takes tens of page faults in
// place of thousands when its memory is first touched.
constexpr std::size_t largePage = std::size_t(2) << 20;

void freeLargePlane(void*, std::uint8_t* data) {
    std::free(data);
}

AVBufferRef* allocatePlane(void*, std::size_t size) {
    if (size < largePage)
        return av_buffer_alloc(size);
    void* memory = nullptr;
    if (posix_memalign(&memory, largePage, size) != 0)
        return nullptr;
    madvise(memory, size, MADV_HUGEPAGE);
    AVBufferRef* buffer =
        av_buffer_create(static_cast<std::uint8_t*>(memory), size, &freeLargePlane, nullptr, 0);
    if (buffer == nullptr)
        std::free(memory);
    return buffer;
}

bool isPlainPicture(int format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor != nullptr && (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                                                          AV_PIX_FMT_FLAG_BITSTREAM)) == 0;
}

} // namespace

SharedPictureBuffers::~SharedPictureBuffers() {
    releasePools();
}

void SharedPictureBuffers::serve(AVCodecContext& context) {
    if (context.codec == nullptr || (context.codec->capabilities & AV_CODEC_CAP_DR1) == 0)
        return;
    context.opaque = this;
    context.get_buffer2 = &SharedPictureBuffers::getBuffer;
}

int SharedPictureBuffers::getBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    if (context->codec_type != AVMEDIA_TYPE_VIDEO || !isPlainPicture(frame->format))
        return avcodec_default_get_buffer2(context, frame, flags);
    return static_cast<SharedPictureBuffers*>(context->opaque)->fill(*context, *frame, flags);
}

// Planes as the decoder's own pools lay them out: the picture's size rounded up as the codec
// asks, widened until every row is a multiple of 64 bytes, so that the planes' rows keep
// the ratios of their widths.
bool SharedPictureBuffers::layoutFor(AVCodecContext& context, const AVFrame& frame, Layout& layout) {
    int width = frame.width;
    int height = frame.height;
    int rowAlignments[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(&context, &width, &height, rowAlignments);
    const auto format = static_cast<AVPixelFormat>(frame.format);
    int pitches[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(pitches, format, width) < 0)
            return false;
        if (std::ranges::all_of(pitches, [](int pitch) { return pitch % planeAlignment == 0; }))
            break;
        width += width & ~(width - 1);
    }
    std::ptrdiff_t rowBytes[4] = {};
    std::ranges::copy(pitches, layout.pitches.begin());
    std::ranges::copy(pitches, rowBytes);
    if (av_image_fill_plane_sizes(layout.sizes.data(), format, height, rowBytes) < 0)
        return false;
    layout.format = frame.format;
    layout.width = width;
    layout.height = height;
    return true;
}

int SharedPictureBuffers::fill(AVCodecContext& context, AVFrame& frame, int flags) {
    Layout layout;
    if (!layoutFor(context, frame, layout))
        return avcodec_default_get_buffer2(&context, &frame, flags);
    {
        const std::lock_guard lock(mutex);
        if (!(layout == current) && !usePools(layout))
            return avcodec_default_get_buffer2(&context, &frame, flags);
        for (std::size_t plane = 0; plane < pools.size() && pools[plane] != nullptr; ++plane) {
            frame.buf[plane] = av_buffer_pool_get(pools[plane]);
            if (frame.buf[plane] == nullptr) {
                for (auto*& each : frame.buf)
                    av_buffer_unref(&each);
                return AVERROR(ENOMEM);
            }
        }
    }
    for (std::size_t plane = 0; plane < pools.size() && frame.buf[plane] != nullptr; ++plane) {
        const auto address = reinterpret_cast<std::uintptr_t>(frame.buf[plane]->data);
        frame.data[plane] = reinterpret_cast<std::uint8_t*>(FFALIGN(address, std::uintptr_t(planeAlignment)));
        frame.linesize[plane] = layout.pitches[plane];
    }
    frame.extended_data = frame.data;
    return 0;
}

// Pools of the old layout go once their last buffer comes back.
bool SharedPictureBuffers::usePools(const Layout& layout) {
    releasePools();
    for (std::size_t plane = 0; plane < pools.size() && layout.sizes[plane] > 0; ++plane) {
        pools[plane] = av_buffer_pool_init2(layout.sizes[plane] + planeAlignment + planePadding, nullptr,
                                            &allocatePlane, nullptr);
        if (pools[plane] == nullptr) {
            releasePools();
            return false;
        }
    }
    current = layout;
    return true;
}

void SharedPictureBuffers::releasePools() {
    for (auto*& pool : pools)
        av_buffer_pool_uninit(&pool);
    current = {};
}

} // namespace quenlark::platform::media
