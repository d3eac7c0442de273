/*
 * Decodes a file's best video stream straight through FFmpeg's demuxer and decoder, converting
 * nothing, as a benchmark baseline. The constructor opens the input, picks the stream and opens
 * its decoder. next() feeds packets only when the decoder asks for more. seekTo() moves the
 * demuxer, then drains pictures up to the wanted time. The instance owns all five FFmpeg objects
 * and frees them in the destructor.
 */
#include "tests/media/support/BareDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quenlark::lumatrope::testing {

BareDecoder::BareDecoder(const std::string& path, int threadCount)
    : packet(av_packet_alloc()), frame(av_frame_alloc()) {
    avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    stream = format->streams[av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    codec->thread_count = threadCount;
    avcodec_open2(codec, decoder, nullptr);
}

BareDecoder::~BareDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

std::int64_t BareDecoder::next() {
    for (;;) {
        const int received = avcodec_receive_frame(codec, frame);
        // With a 1/25 time base, a picture 3 ticks past the stream start gives 3 × 10,000,000 / 25
        // = 1,200,000.
        if (received == 0)
            return av_rescale_q(frame->best_effort_timestamp - stream->start_time, stream->time_base,
                                {1, 10'000'000});
        if (received != AVERROR(EAGAIN))
            return -1;
        // At end of file a null packet starts draining, so later receives return the buffered
        // pictures and then AVERROR_EOF, which yields -1.
        if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (packet->stream_index == stream->index)
            avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
    }
}

void BareDecoder::seekTo(std::int64_t time, std::int64_t frameDuration) {
    av_seek_frame(format, stream->index,
                  stream->start_time + av_rescale_q(time, {1, 10'000'000}, stream->time_base),
                  AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec);
    // Pictures ending at or before `time` are dropped. With time 1,000,000 and duration 400,000,
    // the one at 600,000 ends exactly there and is skipped, and the one at 1,000,000 stops the
    // loop.
    for (std::int64_t shown = next(); shown >= 0 && shown + frameDuration <= time; shown = next()) {
    }
}

} // namespace quenlark::lumatrope::testing
