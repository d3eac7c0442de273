/*
 * Implements the reader's command queue. Each public call numbers a command and appends it under
 * the queue mutex. The worker thread takes the commands in order and carries them out against a
 * source that only it holds, then answers through the callback under the callback mutex. A seek
 * that abandons earlier reads records the highest command number it abandons, and the worker
 * raises the cancel flag for every command at or below that number. The destructor empties the
 * queue, stops the worker, clears the callback and hands the thread on without joining it.
 */
#include "platform/media/ThreadedSampleReader.h"

#include "platform/media/RetiredThreads.h"
#include "platform/media/VideoDecoder.h"

#include <new>
#include <system_error>

namespace quenlark::platform::media {

namespace {

// The frame size is taken while the decoder is still at hand, before it moves into the result as a
// plain SampleSource.
ThreadedSampleReader::OpenedSource openDecoder(const std::string& path) {
    auto opened = VideoDecoder::open(path, PictureForm::AsDecoded);
    const glm::ivec2 size = opened.decoder ? opened.decoder->getFrameSize() : glm::ivec2(0, 0);
    return {opened.status, std::move(opened.decoder), size};
}

} // namespace

OpenedSampleReader ThreadedSampleReader::open(const std::string& path, SampleReaderCallback& callback) {
    auto opened = openDecoder(path);
    if (opened.status != OpenStatus::Opened)
        return {opened.status, nullptr, {0, 0}};
    // Making the reader starts its thread, which throws std::system_error when no thread can be
    // made; the opened source then goes with the half-made reader.
    try {
        return {OpenStatus::Opened,
                std::make_unique<ThreadedSampleReader>(std::move(opened.source), callback), opened.frameSize};
    } catch (const std::system_error&) {
        return {OpenStatus::NoThread, nullptr, {0, 0}};
    }
}

OpenedSampleReader ThreadedSampleReader::openOnWorker(const std::string& path,
                                                      SampleReaderCallback& callback) {
    try {
        // The path is copied into the opener, which runs later on the worker, after the caller's
        // string may be gone.
        SourceOpener opener = [path] { return openDecoder(path); };
        return {
            OpenStatus::Opening, std::make_unique<ThreadedSampleReader>(std::move(opener), callback), {0, 0}};
    } catch (const std::system_error&) {
        return {OpenStatus::NoThread, nullptr, {0, 0}};
    }
}

ThreadedSampleReader::ThreadedSampleReader(std::unique_ptr<SampleSource> source,
                                           SampleReaderCallback& readerCallback)
    : worker(std::make_shared<Worker>()) {
    worker->givenSource = std::move(source);
    start(readerCallback);
}

ThreadedSampleReader::ThreadedSampleReader(SourceOpener opener, SampleReaderCallback& readerCallback)
    : worker(std::make_shared<Worker>()) {
    worker->opener = std::move(opener);
    start(readerCallback);
}

// The callback is set before the thread starts, so the worker sees it set until the destructor
// clears it. The thread gets its own reference to the state.
void ThreadedSampleReader::start(SampleReaderCallback& readerCallback) {
    worker->callback = &readerCallback;
    thread = std::thread(&Worker::work, worker);
}

ThreadedSampleReader::~ThreadedSampleReader() {
    {
        // Raising `abandoning` here makes a read under way give up through the source's cancel
        // flag, and `stopping` makes the worker's next wait return false.
        const std::lock_guard lock(worker->queueMutex);
        worker->commands.clear();
        worker->stopping = true;
        worker->abandoning = true;
    }
    worker->queueChanged.notify_all();
    {
        // Taking this lock waits for any answer being delivered. Every answer after it finds no
        // callback and is dropped.
        const std::lock_guard lock(worker->callbackMutex);
        worker->callback = nullptr;
    }
    worker->decodingThreads->close();
    // The thread is not joined: it finishes its current read and closes the source on its own,
    // then sets `ended`.
    RetiredThreads::retire(std::move(thread), worker->ended);
}

void ThreadedSampleReader::openSource(std::uint64_t generation) {
    enqueue({Command::Kind::Open, 0, generation});
}

void ThreadedSampleReader::setCurrentPosition(std::int64_t time, std::uint64_t generation) {
    enqueue({Command::Kind::Seek, time, generation});
}

void ThreadedSampleReader::setCurrentPositionAbandoningReads(std::int64_t time, std::uint64_t generation) {
    enqueue({Command::Kind::Seek, time, generation}, true);
}

void ThreadedSampleReader::readSample(std::uint64_t generation) {
    enqueue({Command::Kind::Read, 0, generation});
}

void ThreadedSampleReader::enqueue(Command command, bool abandonEarlier) {
    {
        const std::lock_guard lock(worker->queueMutex);
        // For example, after commands 1 to 4 an abandoning seek gets number 5 and sets
        // abandonedUpTo to 4. A read of those numbers that is still under way gives up at once,
        // and any still queued are skipped.
        command.number = ++worker->lastGiven;
        if (abandonEarlier) {
            worker->abandonedUpTo = command.number - 1;
            worker->abandoning = true;
        }
        worker->commands.push_back(command);
    }
    worker->queueChanged.notify_one();
}

// The worker's own reference to the state goes last, so that the reader's owner never
// finds itself holding the last one.
void ThreadedSampleReader::Worker::work(std::shared_ptr<Worker> state) {
    {
        const DecodingThreads::AccountScope borrowing(state->decodingThreads);
        state->run();
    }
    // The flag is copied out first, because the state may be freed once this reference is dropped,
    // and the flag is set only after that.
    const auto ended = state->ended;
    state.reset();
    ended->store(true);
}

// The source is a local of this thread: it opens and closes here.
void ThreadedSampleReader::Worker::run() {
    std::unique_ptr<SampleSource> source = std::move(givenSource);
    // A reader made over an open source gets its cancel flag here; one with an opener gets it in
    // open.
    if (source)
        source->setCancelFlag(&abandoning);
    Command command{};
    while (next(command)) {
        try {
            carryOut(command, source);
        } catch (const std::bad_alloc&) {
            // What the source held is freed first: the report needs a little memory too.
            source.reset();
            // Commands after this still run, but with no source: seeks do nothing and reads are
            // answered with nothing.
            reportOutOfMemory(command);
        }
    }
}

bool ThreadedSampleReader::Worker::next(Command& command) {
    std::unique_lock lock(queueMutex);
    queueChanged.wait(lock, [this] { return stopping || !commands.empty(); });
    if (stopping)
        return false;
    command = commands.front();
    commands.pop_front();
    // Worked per command: with abandonedUpTo at 4, command 3 raises the flag and command 5 lowers
    // it, so the abandoning seek itself is carried out. After the destructor, the flag stays
    // raised, because this line is not reached.
    abandoning = command.number <= abandonedUpTo;
    return true;
}

// An abandoned seek or read is not carried out, and a read under way when it is abandoned
// gives up; every read is answered all the same. Opening is never abandoned.
void ThreadedSampleReader::Worker::carryOut(const Command& command, std::unique_ptr<SampleSource>& source) {
    switch (command.kind) {
    case Command::Kind::Open:
        open(command.generation, source);
        return;
    case Command::Kind::Seek:
        // Without a source, seeks are ignored. That covers a reader not yet opened, one whose
        // opening failed, and one whose source was freed when memory ran out.
        if (source && !abandoning)
            source->seek(command.time);
        return;
    case Command::Kind::Read:
        answerRead(command.generation,
                   source && !abandoning ? std::shared_ptr<VideoSample>(source->readNext()) : nullptr);
        return;
    }
}

void ThreadedSampleReader::Worker::open(std::uint64_t generation, std::unique_ptr<SampleSource>& source) {
    // A reader made over an open source has no opener, so openSource gives it no status answer.
    if (!opener)
        return;
    OpenedSource opened = opener();
    source = std::move(opened.source);
    if (source)
        source->setCancelFlag(&abandoning);
    // Failures are answered too; the source is then null, and later reads are answered with
    // nothing.
    answerStatus(generation, opened.status, opened.frameSize);
}

void ThreadedSampleReader::Worker::reportOutOfMemory(const Command& command) {
    try {
        answerStatus(command.generation, OpenStatus::NoMemory, {0, 0});
        // Only a read needs its own answer as well, so that every read is answered exactly once.
        if (command.kind == Command::Kind::Read)
            answerRead(command.generation, nullptr);
    } catch (const std::bad_alloc&) {
        // Not even the report fits: it is dropped; reads are still answered, with nothing.
    }
}

void ThreadedSampleReader::Worker::answerStatus(std::uint64_t generation, OpenStatus status,
                                                glm::ivec2 frameSize) {
    const std::lock_guard lock(callbackMutex);
    if (callback != nullptr)
        callback->onStatus(generation, status, frameSize);
}

void ThreadedSampleReader::Worker::answerRead(std::uint64_t generation, std::shared_ptr<VideoSample> sample) {
    const std::lock_guard lock(callbackMutex);
    if (callback != nullptr)
        callback->onReadSample(generation, std::move(sample));
}

} // namespace quenlark::platform::media
