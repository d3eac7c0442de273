#pragma once

#include "platform/media/DecodingThreads.h"
#include "platform/media/SampleReader.h"
#include "platform/media/SampleSource.h"

#include <glm/vec2.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quenlark::platform::media {

// A SampleReader over a SampleSource, with one worker thread of its own that carries out
// the queued commands in order and calls back from there. The source lives on the worker
// alone: it is opened there (when the reader is made for a path) and always closed there,
// so neither a slow disk nor a decoder's teardown ever holds up the reader's owner.
// Destroying the reader waits only for an answer being delivered: a read under way
// finishes on the worker, which then closes the source and ends on its own (see
// RetiredThreads); the decoding threads borrowed on the worker are given back at once (see
// DecodingThreads). A seek that abandons the reads before it makes the one under way give
// up (through the source's cancel flag) and skips the others. Memory running out on the
// worker ends reading, not the process: the callback hears OpenStatus::NoMemory, and every
// read from then on is answered with nothing.
class ThreadedSampleReader : public SampleReader {
  public:
    // A source opened on the worker, or why there is none.
    struct OpenedSource {
        OpenStatus status = OpenStatus::NoSource;
        std::unique_ptr<SampleSource> source;
        glm::ivec2 frameSize{0, 0};
    };
    using SourceOpener = std::function<OpenedSource()>;

    // Opens the file at a UTF-8 path on the caller's thread, for reading with answers to
    // `callback`, which must outlive the reader. Pictures come as decoded where the graphics
    // device can convert them. NoThread when the system has no thread left for the reader.
    static OpenedSampleReader open(const std::string& path, SampleReaderCallback& callback);
    // The same, the file opened on the reader's worker once `openSource` asks: Opening,
    // or NoThread.
    static OpenedSampleReader openOnWorker(const std::string& path, SampleReaderCallback& callback);

    // Both throw std::system_error when the system has no thread left for the worker.
    ThreadedSampleReader(std::unique_ptr<SampleSource> source, SampleReaderCallback& callback);
    ThreadedSampleReader(SourceOpener opener, SampleReaderCallback& callback);
    ~ThreadedSampleReader() override;

    // Runs the opener on the worker; nothing for a reader made over an open source.
    void openSource(std::uint64_t generation) override;
    void setCurrentPosition(std::int64_t time, std::uint64_t generation) override;
    void setCurrentPositionAbandoningReads(std::int64_t time, std::uint64_t generation) override;
    void readSample(std::uint64_t generation) override;

  private:
    struct Command {
        enum class Kind { Open, Seek, Read } kind;
        std::int64_t time;
        std::uint64_t generation;
        // Counted from 1 in the order the commands were given.
        std::uint64_t number = 0;
    };

    // What the worker thread uses, shared with it so that it may outlive the reader. The
    // source is not here: the worker holds it, and so closes it.
    struct Worker {
        // Until the worker takes it, the source the reader was made over.
        std::unique_ptr<SampleSource> givenSource;
        SourceOpener opener;
        std::mutex queueMutex;
        std::condition_variable queueChanged;
        std::deque<Command> commands;
        // Under `queueMutex`: the number of the last command given, and of the last one
        // abandoned.
        std::uint64_t lastGiven = 0;
        std::uint64_t abandonedUpTo = 0;
        std::atomic<bool> stopping{false};
        // The source's cancel flag: set while the command carried out is abandoned, and
        // once the reader goes.
        std::atomic<bool> abandoning{false};
        // Held while an answer is delivered; the callback is cleared under it when the
        // reader goes, so no answer comes after that.
        std::mutex callbackMutex;
        SampleReaderCallback* callback = nullptr;
        // What the worker's decoders borrow, given back when the reader goes.
        std::shared_ptr<DecodingThreads::Account> decodingThreads =
            std::make_shared<DecodingThreads::Account>();
        std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);

        static void work(std::shared_ptr<Worker> state);
        void run();
        bool next(Command& command);
        void carryOut(const Command& command, std::unique_ptr<SampleSource>& source);
        void open(std::uint64_t generation, std::unique_ptr<SampleSource>& source);
        void reportOutOfMemory(const Command& command);
        void answerStatus(std::uint64_t generation, OpenStatus status, glm::ivec2 frameSize);
        void answerRead(std::uint64_t generation, std::shared_ptr<VideoSample> sample);
    };

    void start(SampleReaderCallback& callback);
    void enqueue(Command command, bool abandonEarlier = false);

    std::shared_ptr<Worker> worker;
    std::thread thread;
};

} // namespace quenlark::platform::media
