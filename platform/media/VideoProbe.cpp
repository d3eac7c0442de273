/*
 * Checks a video file without decoding any picture: opens it through MediaFile, takes its first
 * video stream, and requires both a decoder for its codec and a known frame rate. Any failed step
 * returns a probe with a status and a negative FFmpeg error code. Only a probe that passes all
 * checks carries the rate and the file's duration.
 */
#include "platform/media/VideoProbe.h"

#include "platform/media/FfmpegHandles.h"

namespace quenlark::platform::media {

const int invalidDataErrorCode = AVERROR_INVALIDDATA;

namespace {

FrameRate frameRateOf(const AVStream& stream) {
    // The average rate is tried first and the base rate second; the first with both parts positive
    // wins. For example, avg 0/0 and r 30000/1001 gives 30000/1001.
    for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0)
            return {rate.num, rate.den};
    }
    return {};
}

VideoProbe failure(OpenStatus status, int errorCode) {
    VideoProbe probe;
    probe.status = status;
    probe.errorCode = errorCode;
    return probe;
}

} // namespace

VideoProbe probeVideoFile(const std::string& path) {
    int error = 0;
    const auto file = MediaFile::open(path, &error);
    if (!file)
        return failure(OpenStatus::NoSource, error);
    const AVStream* stream = file->getVideoStream();
    if (stream == nullptr)
        return failure(OpenStatus::NoDecoder, AVERROR_STREAM_NOT_FOUND);
    if (avcodec_find_decoder(stream->codecpar->codec_id) == nullptr)
        return failure(OpenStatus::NoDecoder, AVERROR_DECODER_NOT_FOUND);
    const FrameRate rate = frameRateOf(*stream);
    // With neither rate known, the stream counts as invalid data, so an Opened probe always has a
    // positive rate.
    if (rate.numerator <= 0 || rate.denominator <= 0)
        return failure(OpenStatus::NoDecoder, invalidDataErrorCode);
    VideoProbe probe;
    probe.status = OpenStatus::Opened;
    probe.frameRate = rate;
    probe.duration = file->getDuration();
    return probe;
}

} // namespace quenlark::platform::media
