#pragma once

#include "platform/media/VideoSample.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace quenlark::platform::media {

// How the file of a reader stands.
enum class OpenStatus {
    Opened,
    // The file cannot be read as media at all.
    NoSource,
    // No video stream, no decoder for it, or a picture this layer will not decode.
    NoDecoder,
    // Being opened on the reader's own thread; the outcome comes as an answer.
    Opening,
    // The system has no thread left for the reader, or for its decoder.
    NoThread,
    // Memory ran out opening or reading the file; the reader reads nothing more.
    NoMemory,
};

// Receives the answers of a SampleReader, on the reader's worker thread. Every answer
// carries the generation of the command that asked for it.
class SampleReaderCallback {
  public:
    virtual ~SampleReaderCallback() = default;

    // The sample of one read: null at the end of the stream (and for every read after it
    // until a seek) or when decoding failed.
    virtual void onReadSample(std::uint64_t generation, std::shared_ptr<VideoSample> sample) = 0;
    // How the file stands: the outcome of `SampleReader::openSource`, with the picture size
    // when opened, and NoMemory when reading ends for good. Callbacks of readers that are
    // never asked to open and never run out of memory have nothing to do here.
    virtual void onStatus(std::uint64_t /*generation*/, OpenStatus /*status*/, glm::ivec2 /*frameSize*/) {}
};

// A video file read asynchronously: commands (opening it, where the reader does that too,
// seeks and reads) are queued and carried out in order on a worker thread, and every read
// is answered by exactly one callback until the reader is destroyed. Destroying it drops the commands still
// queued and waits at most for an answer being delivered, never for a read, so no callback comes after it.
class SampleReader {
  public:
    virtual ~SampleReader() = default;

    // Opens the reader's file, answered by `onStatus`; before it is opened, reads are
    // answered with nothing. Readers made over a file already open have nothing to do here.
    virtual void openSource(std::uint64_t /*generation*/) {}
    // The next read yields the sample that covers `time`, or the first one after it.
    virtual void setCurrentPosition(std::int64_t time, std::uint64_t generation) = 0;
    // The same, for an owner that no longer wants the reads it asked for before: a read under
    // way gives up where its source can, and the others are not carried out. Each is still
    // answered, with nothing, or with the sample it had read before it could give up. A
    // reader that cannot give reads up carries them out first.
    virtual void setCurrentPositionAbandoningReads(std::int64_t time, std::uint64_t generation) {
        setCurrentPosition(time, generation);
    }
    // Reads the next sample in presentation order.
    virtual void readSample(std::uint64_t generation) = 0;
};

// A reader made for a file (opened, or Opening), or the reason there is none.
struct OpenedSampleReader {
    OpenStatus status = OpenStatus::NoSource;
    std::unique_ptr<SampleReader> reader;
    glm::ivec2 frameSize{0, 0};
};

} // namespace quenlark::platform::media
