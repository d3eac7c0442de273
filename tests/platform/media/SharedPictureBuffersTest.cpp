// Decoders of pictures that stand alone, sharing picture memory, decode the same pictures
// as a decoder with its own, at sizes the codec rounds up and at odd ones.
#include "platform/media/SharedPictureBuffers.h"
#include "platform/media/MediaFile.h"
#include "tests/platform/media/MediaFixtures.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;

// Opens a decoder for the stream's codec; with buffers it draws its pictures from the shared
// memory, without them from its own.
CodecContextHandle openDecoder(const AVStream& stream, SharedPictureBuffers* buffers) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    CodecContextHandle context(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(context.get(), stream.codecpar);
    // A single thread keeps frame threading from delaying output, so each packet sent yields its
    // picture at once.
    context->thread_count = 1;
    // The shared buffers are attached before avcodec_open2 opens the context.
    if (buffers != nullptr)
        buffers->serve(*context);
    EXPECT_GE(avcodec_open2(context.get(), codec, nullptr), 0);
    return context;
}

// One packet in, one picture out; this holds because these clips' pictures stand alone.
FrameHandle decode(AVCodecContext& context, const AVPacket& packet) {
    FrameHandle picture(av_frame_alloc());
    EXPECT_GE(avcodec_send_packet(&context, &packet), 0);
    EXPECT_GE(avcodec_receive_frame(&context, picture.get()), 0);
    return picture;
}

// Every visible sample of every plane.
void expectSamePicture(const AVFrame& actual, const AVFrame& expected) {
    ASSERT_EQ(actual.format, expected.format);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(actual.format));
    // Rounds bit depth up to whole bytes: depth 8 gives 1 and depth 10 gives 2.
    const int bytes = (format->comp[0].depth + 7) / 8;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        // Chroma sizes round up. At 321 x 241 in 4:2:0 the chroma planes are 161 x 121; in 4:2:2
        // they are 161 wide but keep the full height.
        const int width = plane == 0 ? actual.width : AV_CEIL_RSHIFT(actual.width, format->log2_chroma_w);
        const int height =
            plane == 0 ? actual.height : AV_CEIL_RSHIFT(actual.height, format->log2_chroma_h * shift);
        for (int row = 0; row < height; ++row) {
            // Only the visible width is compared, because padding beyond it differs between memory
            // pools.
            ASSERT_EQ(std::memcmp(actual.data[plane] + std::ptrdiff_t(row) * actual.linesize[plane],
                                  expected.data[plane] + std::ptrdiff_t(row) * expected.linesize[plane],
                                  std::size_t(width * bytes)),
                      0)
                << "plane " << plane << ", row " << row;
        }
    }
}

TEST(SharedPictureBuffersTest, SharingDecodersGiveTheSamePicturesAsOneWithItsOwnMemory) {
    // Named odd.avi so that it stays a separate cache entry from the FFV1 odd.mkv fixture.
    const auto oddSize = MediaFixtures::get().make(
        "odd.avi", {"-f", "lavfi", "-i", "testsrc2=s=321x241:r=25:d=0.4", "-c:v", "mjpeg", "-q:v", "2"});
    for (const auto& clip :
         {MediaFixtures::get().ramp("ProRes"), MediaFixtures::get().ramp("DNxHR"), oddSize}) {
        SCOPED_TRACE(clip.filename().string());
        auto file = MediaFile::open(clip.string());
        ASSERT_TRUE(file);
        const AVStream& stream = *file->getVideoStream();
        SharedPictureBuffers buffers;
        // Two decoders share one buffer pool to check that buffers they hand to each other keep
        // pictures intact.
        CodecContextHandle sharing[] = {openDecoder(stream, &buffers), openDecoder(stream, &buffers)};
        auto own = openDecoder(stream, nullptr);
        // Pictures are kept until the end, so the pools hand out many buffers at once.
        std::vector<FrameHandle> kept;
        PacketHandle packet(av_packet_alloc());
        for (int index = 0; av_read_frame(file->getContext(), packet.get()) >= 0; ++index) {
            if (packet->stream_index == stream.index) {
                // index counts every packet read, so the two sharing decoders take turns by packet
                // order.
                kept.push_back(decode(*sharing[index % 2], *packet));
                expectSamePicture(*kept.back(), *decode(*own, *packet));
            }
            av_packet_unref(packet.get());
        }
        // More than five pictures shows the loop actually decoded the clip, not just a few
        // packets.
        EXPECT_GT(kept.size(), 5u);
    }
}

} // namespace
} // namespace quenlark::platform::media
