#pragma once

#include "platform/media/SampleReader.h"
#include "platform/media/VideoDecoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace quenlark::platform::media {

// A SampleReader over a VideoDecoder, with one worker thread of its own that carries out
// the queued commands in order and calls back from there.
class ThreadedSampleReader : public SampleReader {
  public:
    // Opens the file at a UTF-8 path for reading with answers to `callback`, which must
    // outlive the reader.
    static OpenedSampleReader open(const std::string& path, SampleReaderCallback& callback);

    ThreadedSampleReader(std::unique_ptr<VideoDecoder> decoder, SampleReaderCallback& callback);
    ~ThreadedSampleReader() override;

    void setCurrentPosition(std::int64_t time, std::uint64_t generation) override;
    void readSample(std::uint64_t generation) override;

  private:
    struct Command {
        enum class Kind { Seek, Read } kind;
        std::int64_t time;
        std::uint64_t generation;
    };

    void enqueue(Command command);
    void run();
    void carryOut(const Command& command);

    std::unique_ptr<VideoDecoder> decoder;
    SampleReaderCallback& callback;
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Command> commands;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

} // namespace quenlark::platform::media
