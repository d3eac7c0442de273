#include "platform/media/IntraPictures.h"

#include <cstdint>

namespace quenlark::platform::media {

IntraPictures::IntraPictures(const AVCodecParameters& parameters) {
    if (parameters.codec_id != AV_CODEC_ID_H264)
        return;
    // The parser reads the stream's parameter sets from the extra data of a file that keeps them
    // apart from the pictures (MP4, Matroska), and from the packets that carry them.
    context.reset(avcodec_alloc_context3(nullptr));
    if (!context || avcodec_parameters_to_context(context.get(), &parameters) < 0)
        return;
    parser.reset(av_parser_init(parameters.codec_id));
    if (parser)
        parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
}

bool IntraPictures::isIntraPicture(const AVPacket& packet) {
    if (!parser || packet.data == nullptr || packet.size <= 0)
        return false;
    std::uint8_t* parsed = nullptr;
    int parsedSize = 0;
    av_parser_parse2(parser.get(), context.get(), &parsed, &parsedSize, packet.data, packet.size,
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, -1);
    // The parser takes a packet for an I picture until a slice says otherwise; it knows the
    // picture's structure only once it has read a slice with the parameter sets it names.
    return parsedSize > 0 && parser->pict_type == AV_PICTURE_TYPE_I &&
           parser->picture_structure != AV_PICTURE_STRUCTURE_UNKNOWN;
}

} // namespace quenlark::platform::media
