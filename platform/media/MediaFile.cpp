/*
 * Opens a media container with FFmpeg and reads its stream information, trying a second time with
 * wider limits when the video's picture size is still unknown. `open` first reads with FFmpeg's
 * default limits through `openWithStreamInfo`. Only if that succeeds but leaves a video stream
 * (cover pictures aside) with no width or height does it read the file afresh with 60 seconds of
 * analysis and 64 MiB of probing. The MediaFile owns its AVFormatContext and closes it when
 * destroyed, and its durations are in 100-ns units.
 */
#include "platform/media/MediaFile.h"

#include "platform/media/FfmpegHandles.h"
#include "platform/media/FfmpegLog.h"

namespace quenlark::platform::media {

namespace {

// How far the streams are read again where the video's picture size is still unknown after
// FFmpeg's own limits: a file that begins inside a group of pictures tells it only at its
// first key frame, which a recording started at any moment may hold many seconds in.
constexpr std::int64_t widerAnalyzeDuration = std::int64_t(60) * AV_TIME_BASE;
constexpr std::int64_t widerProbeSize = std::int64_t(64) << 20;

} // namespace

std::unique_ptr<MediaFile> MediaFile::open(const std::string& path, int* errorCode) {
    quietenFfmpegLog();
    // This value is reported only for an empty path, which is never handed to FFmpeg.
    int error = AVERROR(ENOENT);
    std::unique_ptr<MediaFile> file;
    if (!path.empty())
        file = openWithStreamInfo(path, 0, 0, error);
    // When the wider read fails, the first file is kept with its size unknown, and the error then
    // written is not reported because `file` is set.
    if (file && file->isVideoSizeUnknown()) {
        if (auto wider = openWithStreamInfo(path, widerAnalyzeDuration, widerProbeSize, error))
            file = std::move(wider);
    }
    if (!file && errorCode != nullptr)
        *errorCode = error;
    return file;
}

std::unique_ptr<MediaFile> MediaFile::openWithStreamInfo(const std::string& path,
                                                         std::int64_t analyzeDuration, std::int64_t probeSize,
                                                         int& error) {
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) {
        error = AVERROR(ENOMEM);
        return nullptr;
    }
    // Zero lets FFmpeg choose its own analysis length, and a probe size is set only when it is
    // positive.
    opened->max_analyze_duration = analyzeDuration;
    if (probeSize > 0)
        opened->probesize = probeSize;
    // On failure FFmpeg frees a context that the caller supplied, so nothing is left to close
    // here.
    if (error = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); error < 0)
        return nullptr;
    // The file is owned from here on, so a failing stream-info read below closes the input through
    // the destructor.
    std::unique_ptr<MediaFile> file(new MediaFile(opened, path));
    if (error = avformat_find_stream_info(opened, nullptr); error < 0)
        return nullptr;
    return file;
}

bool MediaFile::isVideoSizeUnknown() const {
    const AVStream* video = getVideoStream();
    // This is false where there is no video stream, so audio-only files are never read twice.
    return video != nullptr && (video->codecpar->width <= 0 || video->codecpar->height <= 0);
}

MediaFile::~MediaFile() {
    avformat_close_input(&context);
}

std::int64_t MediaFile::getDuration() const {
    // The container's duration is in microseconds: 2,500,000 becomes 25,000,000 units.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return av_rescale(context->duration, mediaTimeUnitsPerSecond, AV_TIME_BASE);
    const AVStream* video = getVideoStream();
    // The stream counts in its own time base: 90,000 ticks at 1/90000 become 10,000,000 units.
    if (video != nullptr && video->duration != AV_NOPTS_VALUE && video->duration > 0)
        return av_rescale_q(video->duration, video->time_base, AVRational{1, int(mediaTimeUnitsPerSecond)});
    return 0;
}

AVStream* MediaFile::getVideoStream() const {
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        AVStream* stream = context->streams[index];
        // Attached pictures, such as cover art, are stored as video streams and are skipped.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return stream;
    }
    return nullptr;
}

} // namespace quenlark::platform::media
