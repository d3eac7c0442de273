#pragma once

#include "platform/media/FfmpegHandles.h"

namespace quenlark::platform::media {

// Finds the pictures of a stream that decoding may start from although FFmpeg does not flag
// them as key frames: H.264 I pictures that are neither IDR pictures nor marked as recovery
// points. Some encoders start each open group of pictures with one, so that a recording made
// of such a stream may flag no key frame at all; the codec's parser reads what kind of picture
// each packet holds. Other codecs are not asked: FFmpeg flags every picture their decoding can
// start from (an HEVC intra picture that is no random access point cannot start it).
class IntraPictures {
  public:
    explicit IntraPictures(const AVCodecParameters& parameters);

    // Whether the packet holds an I picture whose slice the parser read whole, with the
    // parameter sets it names.
    bool isIntraPicture(const AVPacket& packet);

  private:
    CodecContextHandle context;
    ParserHandle parser;
};

} // namespace quenlark::platform::media
