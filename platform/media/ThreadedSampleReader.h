#pragma once

#include "platform/media/SampleReader.h"
#include "platform/media/SampleSource.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quenlark::platform::media {

// A SampleReader over a SampleSource, with one worker thread of its own that carries out
// the queued commands in order and calls back from there. Destroying the reader waits only
// for an answer being delivered: a read under way finishes on the worker, which then
// closes the source and ends on its own (see RetiredThreads).
class ThreadedSampleReader : public SampleReader {
  public:
    // Opens the file at a UTF-8 path for reading with answers to `callback`, which must
    // outlive the reader. Pictures come as decoded where the graphics device can convert them.
    static OpenedSampleReader open(const std::string& path, SampleReaderCallback& callback);

    ThreadedSampleReader(std::unique_ptr<SampleSource> source, SampleReaderCallback& callback);
    ~ThreadedSampleReader() override;

    void setCurrentPosition(std::int64_t time, std::uint64_t generation) override;
    void readSample(std::uint64_t generation) override;

  private:
    struct Command {
        enum class Kind { Seek, Read } kind;
        std::int64_t time;
        std::uint64_t generation;
    };

    // What the worker thread uses, shared with it so that it may outlive the reader.
    struct Worker {
        std::unique_ptr<SampleSource> source;
        std::mutex queueMutex;
        std::condition_variable queueChanged;
        std::deque<Command> commands;
        std::atomic<bool> stopping{false};
        // Held while an answer is delivered; the callback is cleared under it when the
        // reader goes, so no answer comes after that.
        std::mutex callbackMutex;
        SampleReaderCallback* callback;
        std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);

        void run();
        void carryOut(const Command& command);
    };

    void enqueue(Command command);

    std::shared_ptr<Worker> worker;
    std::thread thread;
};

} // namespace quenlark::platform::media
