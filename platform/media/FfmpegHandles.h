/*
 * Each handle owns one FFmpeg object. Its deleter runs the release function that belongs to that
 * object, and unique_ptr never calls a deleter on null.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace quenlark::platform::media {

// Owners of FFmpeg's objects, each released with its own function.
struct FormatContextCloser {
    // avformat_close_input takes the pointer's address and clears only this local copy; the handle
    // itself is already letting go.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    // avcodec_free_context also takes an address, like the frame and packet freers below.
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ParserCloser {
    // The parser and scaler release functions take the pointer itself.
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FormatContextHandle = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextHandle = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ParserHandle = std::unique_ptr<AVCodecParserContext, ParserCloser>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

} // namespace quenlark::platform::media
