#pragma once

#include "platform/media/DecodingStart.h"
#include "platform/media/DecodingThreads.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/MediaFile.h"
#include "platform/media/Nv12FrameWriter.h"
#include "platform/media/PicturePipeline.h"
#include "platform/media/RgbaPictureWriter.h"
#include "platform/media/SampleReader.h"
#include "platform/media/SampleSource.h"
#include "platform/media/StreamTimes.h"
#include "platform/media/VideoSample.h"

#include <glm/vec2.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace quenlark::platform::media {

// Frames per second as a fraction; 0/0 when the file does not say.
struct FrameRate {
    int numerator = 0;
    int denominator = 0;
};

// How samples hold their pictures: always written as NV12, or kept as decoded where the
// graphics device can convert them (see DecodedPicture), RGB pictures of other layouts
// written as RGBA, and the rest written as NV12.
enum class PictureForm { Nv12, AsDecoded };

// The first video stream of a file decoded on the caller's thread, one sample per call, in
// presentation order; large pictures are decoded with threads of the decoder's
// own besides (see DecodingThreads). Seeks are accurate: after `seek`, the next sample is the
// one covering the wanted time; pictures before it are decoded and dropped unconverted, or,
// where every picture stands alone, dropped undecoded. Such pictures decode in slices on
// the decoder's threads right after a seek, and several at once (PicturePipeline) from the
// second picture read in order on. Where decoding starts after a seek, and so what a seek
// costs, is told in DecodingStart: no picture is shown decoded without its references, and no
// more is decoded than from the key frame before the wanted time, or from the next picture
// where no key frame lies between.
class VideoDecoder : public SampleSource {
  public:
    struct Opened {
        OpenStatus status = OpenStatus::NoSource;
        std::unique_ptr<VideoDecoder> decoder;
    };

    static Opened open(const std::string& path, PictureForm form = PictureForm::Nv12);
    // The decoder of a file opened already; NoSource for none.
    static Opened open(std::unique_ptr<MediaFile> file, PictureForm form = PictureForm::Nv12);
    ~VideoDecoder() override;

    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    glm::ivec2 getFrameSize() const { return frameSize; }
    FrameRate getFrameRate() const;
    std::int64_t getDuration() const { return file->getDuration(); }

    // The next sample; null at the end of the stream, and from then on until a seek.
    std::unique_ptr<VideoSample> readNext() override;
    // Makes the next sample the last one starting at or before `time`, which covers it, or
    // the first sample when `time` lies before it. After the last sample's end, the next
    // read finds the end of the stream.
    void seek(std::int64_t time) override;
    // While set, a read in progress gives up and returns null.
    void setCancelFlag(const std::atomic<bool>* flag) override { cancelFlag = flag; }
    // Packets of the stream given to the decoder since it opened, a picture each, whether the
    // picture was delivered, dropped on the way to a seek's target or could not be shown at
    // all: the work reading took.
    std::int64_t getDecodedPacketCount() const { return decodedPackets; }

  private:
    // A picture with its time, waiting to be delivered: decoded, or still its packet where
    // pictures stand alone (see `picturesComeAlone`), decoded only when delivered.
    struct TimedPicture {
        FrameHandle picture;
        PacketHandle packet;
        std::int64_t time = 0;
        std::int64_t nominalDuration = 0;
        // Its number in the pipeline, where its packet was sent there.
        std::int64_t pipelineNumber = -1;
    };

    VideoDecoder(std::unique_ptr<MediaFile> openedFile, AVStream* videoStream,
                 DecodingThreads decodingThreads, CodecContextHandle codecContext, PacketHandle readPacket,
                 PictureForm form);

    bool isCancelled() const { return cancelFlag != nullptr && cancelFlag->load(); }
    AVFormatContext* openFileAgain();
    AVFrame* decodePicture();
    // The next packet of any stream, read ahead or from the file.
    bool readPacket(AVPacket& into);
    // The next packet of any stream in the file; false at its end, or where reading gets no
    // further into it.
    bool readFromFile(AVPacket& into);
    std::unique_ptr<TimedPicture> readTimed();
    std::unique_ptr<TimedPicture> decodeTimed();
    std::unique_ptr<TimedPicture> readTimedPacket();
    std::unique_ptr<TimedPicture> readPacketFromFile();
    void startPipeline();
    void fillPipeline();
    bool sendOneAhead();
    std::unique_ptr<TimedPicture> timedAt(std::int64_t timestamp, std::int64_t nominalDuration);
    bool decodePacketOf(TimedPicture& timed);
    bool reachesSeekTarget(const TimedPicture& current, std::int64_t duration,
                           const TimedPicture* next) const;
    std::int64_t durationOf(const TimedPicture& current, const TimedPicture* next) const;
    bool canReadOnTo(std::int64_t time) const;
    void readAheadTo(std::int64_t time);
    void forgetDecoding();
    void restartDecoding();
    bool decodeFirstPicture();
    std::unique_ptr<VideoSample> deliver(TimedPicture& picture, std::int64_t duration);
    bool keepForTheGraphicsDevice(TimedPicture& picture, VideoSample& sample);

    std::unique_ptr<MediaFile> file;
    AVStream* stream;
    // Given back only after the codec, whose threads they are, has stopped them.
    DecodingThreads threads;
    CodecContextHandle codec;
    PacketHandle packet;
    PictureForm pictureForm;
    Nv12FrameWriter writer;
    RgbaPictureWriter rgbaWriter;
    std::shared_ptr<FrameBlockPool> blockPool = std::make_shared<FrameBlockPool>();
    glm::ivec2 frameSize;
    StreamTimes times;
    DecodingStart start;
    std::int64_t frameDuration = 0;
    // Each picture comes out of its own packet at once: the look-ahead is read, not decoded.
    bool picturesComeAlone = false;

    // Opened when pictures that stand alone first play forward (tried again each time while
    // the shared bound has no threads for it); running until the next seek.
    std::unique_ptr<PicturePipeline> pipeline;
    bool pipelineRunning = false;
    // Packets read ahead and sent to the running pipeline, in order.
    std::deque<std::unique_ptr<TimedPicture>> sentAhead;
    std::int64_t nextPipelineNumber = 0;
    bool deliveredSinceSeek = false;

    // Packets of the stream read on the way to a seek's target, before any of them is decoded.
    std::deque<PacketHandle> readAhead;
    // The picture after the one being delivered: its time bounds the delivered one's end.
    std::unique_ptr<TimedPicture> lookahead;
    std::int64_t lastTime = -1;
    std::int64_t lastDuration = 0;
    bool draining = false;
    bool ended = false;
    // After a seek: the wanted time, and whether its first picture is still to come.
    bool seeking = false;
    bool firstAfterSeek = false;
    std::int64_t seekTarget = 0;
    // Whether nothing has been read since the file opened: a seek to its start then moves nothing.
    bool standsAtFileStart = true;
    const std::atomic<bool>* cancelFlag = nullptr;
    std::int64_t decodedPackets = 0;
};

} // namespace quenlark::platform::media
