#include "platform/media/VideoDecoder.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <functional>
#include <limits>

namespace quenlark::platform::media {

namespace {

// The duration of a last picture when nothing else tells it.
constexpr std::int64_t fallbackDuration = mediaTimeUnitsPerSecond / 30;
// Failed reads in a row that get no further into the file before the file counts as ended.
constexpr int failedReadsAtOnePlace = 3;

bool isDecodableSize(int width, int height) {
    return width > 0 && height > 0 && width <= Nv12Frame::largestSide && height <= Nv12Frame::largestSide &&
           av_image_check_size(unsigned(width), unsigned(height), 0, nullptr) >= 0 &&
           Nv12Frame::lengthFor({width, height}) <= std::numeric_limits<std::uint32_t>::max();
}

// A decoder fails to open for want of memory, or of threads where the system has none left to
// start (FFmpeg passes on pthread_create's EAGAIN); any other failure means it cannot decode
// the stream.
OpenStatus statusOfFailure(int error) {
    if (error == AVERROR(ENOMEM))
        return OpenStatus::NoMemory;
    return error == AVERROR(EAGAIN) ? OpenStatus::NoThread : OpenStatus::NoDecoder;
}

// Only the video stream is read from the file.
void discardAllStreamsBut(AVFormatContext& context, const AVStream& video) {
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        if (context.streams[index] != &video)
            context.streams[index]->discard = AVDISCARD_ALL;
    }
}

bool isConvertible(AVPixelFormat format) {
    return format == AV_PIX_FMT_NONE || sws_isSupportedInput(format) > 0;
}

// Runs the bands on the codec's slice threads where it decodes with them, else one after
// another: writing a picture takes no threads beyond those that decoded it.
void runOnCodecThreads(AVCodecContext& codec, int bands, const std::function<void(int)>& job) {
    const auto runBand = [](AVCodecContext*, void* argument, int band, int) {
        (*static_cast<const std::function<void(int)>*>(argument))(band);
        return 0;
    };
    codec.execute2(&codec, runBand, const_cast<std::function<void(int)>*>(&job), nullptr, bands);
}

} // namespace

VideoDecoder::Opened VideoDecoder::open(const std::string& path, PictureForm form) {
    return open(MediaFile::open(path), form);
}

VideoDecoder::Opened VideoDecoder::open(std::unique_ptr<MediaFile> file, PictureForm form) {
    if (!file)
        return {OpenStatus::NoSource, nullptr};
    AVStream* stream = file->getVideoStream();
    if (stream == nullptr || !isDecodableSize(stream->codecpar->width, stream->codecpar->height))
        return {OpenStatus::NoDecoder, nullptr};
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr)
        return {OpenStatus::NoDecoder, nullptr};
    CodecContextHandle context(avcodec_alloc_context3(decoder));
    PacketHandle packet(av_packet_alloc());
    if (!context || !packet)
        return {OpenStatus::NoMemory, nullptr};
    if (const int error = avcodec_parameters_to_context(context.get(), stream->codecpar); error < 0)
        return {statusOfFailure(error), nullptr};
    context->pkt_timebase = stream->time_base;
    auto threads = DecodingThreads::borrowFor(*stream->codecpar);
    threads.applyTo(*context);
    if (const int error = avcodec_open2(context.get(), decoder, nullptr); error < 0)
        return {statusOfFailure(error), nullptr};
    if (!isConvertible(context->pix_fmt))
        return {OpenStatus::NoDecoder, nullptr};
    discardAllStreamsBut(*file->getContext(), *stream);
    return {OpenStatus::Opened,
            std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(file), stream, std::move(threads),
                                                           std::move(context), std::move(packet), form))};
}

VideoDecoder::VideoDecoder(std::unique_ptr<MediaFile> openedFile, AVStream* videoStream,
                           DecodingThreads decodingThreads, CodecContextHandle codecContext,
                           PacketHandle readPacket, PictureForm form)
    : file(std::move(openedFile)), stream(videoStream), threads(std::move(decodingThreads)),
      codec(std::move(codecContext)), packet(std::move(readPacket)), pictureForm(form),
      frameSize(stream->codecpar->width, stream->codecpar->height), times(*stream),
      start(
          *file->getContext(), *stream, [this](AVPacket& into) { return readFromFile(into); },
          [this] { return isCancelled(); }, [this] { return openFileAgain(); }) {
    picturesComeAlone = DecodingThreads::picturesComeAlone(*codec);
    const FrameRate rate = getFrameRate();
    if (rate.numerator > 0 && rate.denominator > 0)
        frameDuration = av_rescale(mediaTimeUnitsPerSecond, rate.denominator, rate.numerator);
}

VideoDecoder::~VideoDecoder() = default;

// The file opened again from its start, its video stream at the same index, for DecodingStart.
AVFormatContext* VideoDecoder::openFileAgain() {
    auto again = file->openAgain();
    AVStream* video = again ? again->getVideoStream() : nullptr;
    if (video == nullptr || video->index != stream->index)
        return nullptr;
    discardAllStreamsBut(*again->getContext(), *video);
    file = std::move(again);
    stream = video;
    standsAtFileStart = true;
    return file->getContext();
}

FrameRate VideoDecoder::getFrameRate() const {
    for (const AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0)
            return {rate.num, rate.den};
    }
    return {};
}

std::unique_ptr<VideoSample> VideoDecoder::readNext() {
    if (deliveredSinceSeek && picturesComeAlone && !pipelineRunning)
        startPipeline();
    while (!ended && !isCancelled()) {
        if (!lookahead && !decodeFirstPicture())
            break;
        auto current = std::move(lookahead);
        lookahead = readTimed();
        if (isCancelled())
            break;
        const std::int64_t duration = durationOf(*current, lookahead.get());
        if (seeking && !reachesSeekTarget(*current, duration, lookahead.get()))
            continue;
        // A damaged picture is skipped, as a damaged packet is when decoding ahead.
        if (!current->picture && !decodePacketOf(*current))
            continue;
        seeking = false;
        deliveredSinceSeek = true;
        return deliver(*current, duration);
    }
    ended = !isCancelled();
    return nullptr;
}

// Decodes into the look-ahead the first picture after the start or a seek. Where it comes
// after the wanted time, or none decodes, decoding starts further back (see DecodingStart).
bool VideoDecoder::decodeFirstPicture() {
    for (;;) {
        lookahead = readTimed();
        if (!firstAfterSeek || isCancelled() || (lookahead && lookahead->time <= seekTarget) ||
            !start.moveFurtherBack())
            break;
        forgetDecoding();
        start.handOverHeldPackets(readAhead);
    }
    firstAfterSeek = false;
    return lookahead != nullptr;
}

void VideoDecoder::seek(std::int64_t time) {
    deliveredSinceSeek = false;
    seekTarget = time;
    seeking = true;
    if (canReadOnTo(time)) {
        readAheadTo(time);
        return;
    }
    firstAfterSeek = true;
    if (standsAtFileStart && time <= 0)
        start.stayAtFileStart();
    else
        start.moveTo(time, lastTime);
    forgetDecoding();
    start.handOverHeldPackets(readAhead);
}

bool VideoDecoder::canReadOnTo(std::int64_t time) const {
    return lookahead && !ended && !pipelineRunning && start.canReadOn(lookahead->time, time);
}

// Over a short distance, the packets up to the time are read before any is decoded: where a
// key frame comes among them whose picture starts at or before the time, decoding starts
// again from it (see DecodingStart), and what comes before it is never decoded. Pictures
// that stand alone are not decoded on the way anyway. Reading stops at a packet without a
// time, which tells nothing of where the time lies.
void VideoDecoder::readAheadTo(std::int64_t time) {
    if (picturesComeAlone || time - lookahead->time > DecodingStart::shortDistance)
        return;
    const std::int64_t timestamp = times.timestampOf(time);
    for (PacketHandle read(av_packet_alloc()); read && !isCancelled() && readFromFile(*read);
         read.reset(av_packet_alloc())) {
        if (read->stream_index != stream->index)
            continue;
        const std::int64_t decoding = read->dts != AV_NOPTS_VALUE ? read->dts : read->pts;
        start.noteReadAhead(*read);
        readAhead.push_back(std::move(read));
        if (decoding == AV_NOPTS_VALUE || decoding > timestamp)
            break;
    }
    const auto keyFrame = std::find_if(readAhead.rbegin(), readAhead.rend(), [&](const PacketHandle& each) {
        return DecodingStart::startsAtOrBefore(*each, timestamp);
    });
    if (keyFrame == readAhead.rend())
        return;
    readAhead.erase(readAhead.begin(), std::prev(keyFrame.base()));
    restartDecoding();
}

// What was read and decoded before the container moved elsewhere.
void VideoDecoder::forgetDecoding() {
    readAhead.clear();
    restartDecoding();
}

void VideoDecoder::restartDecoding() {
    avcodec_flush_buffers(codec.get());
    // Pictures the pipeline is decoding are dropped when done, not waited for.
    if (pipelineRunning)
        pipeline->restart();
    pipelineRunning = false;
    sentAhead.clear();
    lookahead.reset();
    lastTime = -1;
    draining = false;
    ended = false;
}

AVFrame* VideoDecoder::decodePicture() {
    FrameHandle picture(av_frame_alloc());
    while (picture && !isCancelled()) {
        const int received = avcodec_receive_frame(codec.get(), picture.get());
        if (received == 0)
            return picture.release();
        if (received != AVERROR(EAGAIN) || draining)
            return nullptr;
        if (!readPacket(*packet)) {
            draining = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        // A damaged packet is skipped: the decoder conceals what it can of the next ones.
        if (packet->stream_index == stream->index && start.isDecodable(*packet)) {
            ++decodedPackets;
            avcodec_send_packet(codec.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
    return nullptr;
}

bool VideoDecoder::readPacket(AVPacket& into) {
    if (readAhead.empty())
        return readFromFile(into);
    av_packet_move_ref(&into, readAhead.front().get());
    readAhead.pop_front();
    return true;
}

// A demuxer tells of a damaged packet by an error, and of one whose data lies past the end
// of the file as the end of the file, and reads on after either: a failed read is tried
// again while the reads get further into the file.
bool VideoDecoder::readFromFile(AVPacket& into) {
    standsAtFileStart = false;
    AVFormatContext* context = file->getContext();
    std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
    int failedHere = 0;
    while (!isCancelled()) {
        if (av_read_frame(context, &into) >= 0)
            return true;
        const std::int64_t reached = context->pb != nullptr ? avio_tell(context->pb) : 0;
        if (reached > furthest) {
            furthest = reached;
            failedHere = 0;
        }
        if (++failedHere >= failedReadsAtOnePlace)
            return false;
    }
    return false;
}

std::unique_ptr<VideoDecoder::TimedPicture> VideoDecoder::readTimed() {
    return picturesComeAlone ? readTimedPacket() : decodeTimed();
}

std::unique_ptr<VideoDecoder::TimedPicture> VideoDecoder::decodeTimed() {
    FrameHandle picture(decodePicture());
    if (!picture)
        return nullptr;
    auto timed = timedAt(picture->best_effort_timestamp, picture->pkt_duration);
    timed->picture = std::move(picture);
    return timed;
}

// The next packet of the stream, timed as its picture will be: the oldest sent to the running
// pipeline, which is kept full first.
std::unique_ptr<VideoDecoder::TimedPicture> VideoDecoder::readTimedPacket() {
    if (pipelineRunning)
        fillPipeline();
    if (sentAhead.empty())
        return readPacketFromFile();
    auto next = std::move(sentAhead.front());
    sentAhead.pop_front();
    return next;
}

std::unique_ptr<VideoDecoder::TimedPicture> VideoDecoder::readPacketFromFile() {
    PacketHandle read(av_packet_alloc());
    while (read && readPacket(*read)) {
        if (read->stream_index == stream->index) {
            auto timed = timedAt(read->pts != AV_NOPTS_VALUE ? read->pts : read->dts, read->duration);
            timed->packet = std::move(read);
            return timed;
        }
        av_packet_unref(read.get());
    }
    return nullptr;
}

// Pictures already read decode in slices; those read from now on go through the pipeline.
// Pictures too small for threads of the decoder's own are too small for it too.
void VideoDecoder::startPipeline() {
    if (!pipeline && threads.count() > 1)
        pipeline = PicturePipeline::open(*stream);
    pipelineRunning = pipeline != nullptr;
}

void VideoDecoder::fillPipeline() {
    while (std::ssize(sentAhead) < pipeline->getDepth() && sendOneAhead()) {
    }
}

// Reads the next packet into `sentAhead` and sends it to the pipeline.
bool VideoDecoder::sendOneAhead() {
    auto timed = readPacketFromFile();
    if (!timed)
        return false;
    timed->pipelineNumber = nextPipelineNumber++;
    pipeline->send(*timed->packet, timed->pipelineNumber);
    sentAhead.push_back(std::move(timed));
    return true;
}

std::unique_ptr<VideoDecoder::TimedPicture> VideoDecoder::timedAt(std::int64_t timestamp,
                                                                  std::int64_t nominalDuration) {
    auto timed = std::make_unique<TimedPicture>();
    timed->time = timestamp == AV_NOPTS_VALUE ? std::max<std::int64_t>(lastTime, 0) : times.timeOf(timestamp);
    // Times go forward even where the file's do not: a picture without one comes a frame
    // after the one before it.
    if (lastTime >= 0 && timed->time <= lastTime)
        timed->time = lastTime + std::max<std::int64_t>(frameDuration, 1);
    lastTime = timed->time;
    if (nominalDuration > 0)
        timed->nominalDuration = times.durationOf(nominalDuration);
    return timed;
}

bool VideoDecoder::decodePacketOf(TimedPicture& timed) {
    ++decodedPackets;
    if (timed.pipelineNumber >= 0) {
        timed.picture = pipeline->take(timed.pipelineNumber);
        timed.packet.reset();
        return timed.picture != nullptr;
    }
    FrameHandle picture(av_frame_alloc());
    if (!picture || avcodec_send_packet(codec.get(), timed.packet.get()) < 0 ||
        avcodec_receive_frame(codec.get(), picture.get()) < 0)
        return false;
    timed.picture = std::move(picture);
    timed.packet.reset();
    return true;
}

// After a seek, pictures are dropped up to the last one starting at or before the wanted
// time; the last picture of the stream is dropped too when it ends before that time.
bool VideoDecoder::reachesSeekTarget(const TimedPicture& current, std::int64_t duration,
                                     const TimedPicture* next) const {
    return next != nullptr ? next->time > seekTarget : current.time + duration >= seekTarget;
}

std::int64_t VideoDecoder::durationOf(const TimedPicture& current, const TimedPicture* next) const {
    std::int64_t duration = current.nominalDuration > 0 ? current.nominalDuration : frameDuration;
    if (next != nullptr)
        duration = std::max(duration, next->time - current.time);
    if (duration <= 0)
        duration = lastDuration > 0 ? lastDuration : fallbackDuration;
    return duration;
}

std::unique_ptr<VideoSample> VideoDecoder::deliver(TimedPicture& picture, std::int64_t duration) {
    auto sample = std::make_unique<VideoSample>();
    sample->time = picture.time;
    sample->duration = duration;
    lastDuration = duration;
    if (pictureForm == PictureForm::AsDecoded && keepForTheGraphicsDevice(picture, *sample))
        return sample;
    sample->frame = Nv12Frame(frameSize, blockPool.get());
    const auto runBands = [this](int bands, const std::function<void(int)>& job) {
        runOnCodecThreads(*codec, bands, job);
    };
    if (!writer.write(*picture.picture, sample->frame, runBands))
        return nullptr;
    return sample;
}

// Pictures the graphics device takes as they are; RGB pictures of other layouts as RGBA,
// where the scaler takes them, so that they keep every pixel's colour.
bool VideoDecoder::keepForTheGraphicsDevice(TimedPicture& picture, VideoSample& sample) {
    if (DecodedPicture::canKeep(*picture.picture, frameSize)) {
        sample.picture = DecodedPicture(std::move(picture.picture));
        return true;
    }
    if (!DecodedPicture::isRgb(*picture.picture) || picture.picture->width != frameSize.x ||
        picture.picture->height != frameSize.y)
        return false;
    auto rgba = rgbaWriter.write(*picture.picture);
    if (!rgba)
        return false;
    sample.picture = DecodedPicture(std::move(rgba));
    return true;
}

} // namespace quenlark::platform::media
