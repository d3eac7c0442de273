#include "platform/media/MediaFile.h"

#include "platform/media/FfmpegHandles.h"
#include "platform/media/FfmpegLog.h"

namespace quenlark::platform::media {

std::unique_ptr<MediaFile> MediaFile::open(const std::string& path, int* errorCode) {
    quietenFfmpegLog();
    const auto fail = [errorCode](int error) {
        if (errorCode != nullptr)
            *errorCode = error;
        return nullptr;
    };
    if (path.empty())
        return fail(AVERROR(ENOENT));
    AVFormatContext* opened = nullptr;
    if (const int error = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); error < 0)
        return fail(error);
    FormatContextHandle context(opened);
    if (const int error = avformat_find_stream_info(context.get(), nullptr); error < 0)
        return fail(error);
    return std::unique_ptr<MediaFile>(new MediaFile(context.release()));
}

MediaFile::~MediaFile() {
    avformat_close_input(&context);
}

std::int64_t MediaFile::getDuration() const {
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return av_rescale(context->duration, mediaTimeUnitsPerSecond, AV_TIME_BASE);
    const AVStream* video = getVideoStream();
    if (video != nullptr && video->duration != AV_NOPTS_VALUE && video->duration > 0)
        return av_rescale_q(video->duration, video->time_base, AVRational{1, int(mediaTimeUnitsPerSecond)});
    return 0;
}

AVStream* MediaFile::getVideoStream() const {
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        AVStream* stream = context->streams[index];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return stream;
    }
    return nullptr;
}

} // namespace quenlark::platform::media
