#pragma once

#include "platform/media/VideoSample.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace quenlark::platform::media {

// Receives the answers of a SampleReader, on the reader's worker thread. Every answer
// carries the generation of the command that asked for it.
class SampleReaderCallback {
  public:
    virtual ~SampleReaderCallback() = default;

    // The sample of one read: null at the end of the stream (and for every read after it
    // until a seek) or when decoding failed.
    virtual void onReadSample(std::uint64_t generation, std::shared_ptr<VideoSample> sample) = 0;
};

// An open video file read asynchronously: commands are queued and carried out in order on
// a worker thread, and every read is answered by exactly one callback until the reader is
// destroyed. Destroying it drops the commands still queued and waits at most for an answer
// being delivered, never for a read, so no callback comes after it.
class SampleReader {
  public:
    virtual ~SampleReader() = default;

    // The next read yields the sample that covers `time`, or the first one after it.
    virtual void setCurrentPosition(std::int64_t time, std::uint64_t generation) = 0;
    // Reads the next sample in presentation order.
    virtual void readSample(std::uint64_t generation) = 0;
};

// Why a file could not be opened for decoding.
enum class OpenStatus {
    Opened,
    // The file cannot be read as media at all.
    NoSource,
    // No video stream, no decoder for it, or a picture this layer will not decode.
    NoDecoder,
};

// A reader made for a file, or the reason there is none.
struct OpenedSampleReader {
    OpenStatus status = OpenStatus::NoSource;
    std::unique_ptr<SampleReader> reader;
    glm::ivec2 frameSize{0, 0};
};

} // namespace quenlark::platform::media
