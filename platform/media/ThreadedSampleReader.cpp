#include "platform/media/ThreadedSampleReader.h"

#include "platform/media/RetiredThreads.h"
#include "platform/media/VideoDecoder.h"

namespace quenlark::platform::media {

OpenedSampleReader ThreadedSampleReader::open(const std::string& path, SampleReaderCallback& callback) {
    auto opened = VideoDecoder::open(path, PictureForm::AsDecoded);
    if (opened.status != OpenStatus::Opened)
        return {opened.status, nullptr, {0, 0}};
    const glm::ivec2 size = opened.decoder->getFrameSize();
    return {OpenStatus::Opened, std::make_unique<ThreadedSampleReader>(std::move(opened.decoder), callback),
            size};
}

ThreadedSampleReader::ThreadedSampleReader(std::unique_ptr<SampleSource> source,
                                           SampleReaderCallback& readerCallback)
    : worker(std::make_shared<Worker>()) {
    worker->source = std::move(source);
    worker->callback = &readerCallback;
    worker->source->setCancelFlag(&worker->stopping);
    thread = std::thread([state = worker]() mutable {
        state->run();
        const auto ended = state->ended;
        state.reset();
        ended->store(true);
    });
}

ThreadedSampleReader::~ThreadedSampleReader() {
    {
        const std::lock_guard lock(worker->queueMutex);
        worker->commands.clear();
        worker->stopping = true;
    }
    worker->queueChanged.notify_all();
    {
        const std::lock_guard lock(worker->callbackMutex);
        worker->callback = nullptr;
    }
    RetiredThreads::retire(std::move(thread), worker->ended);
}

void ThreadedSampleReader::setCurrentPosition(std::int64_t time, std::uint64_t generation) {
    enqueue({Command::Kind::Seek, time, generation});
}

void ThreadedSampleReader::readSample(std::uint64_t generation) {
    enqueue({Command::Kind::Read, 0, generation});
}

void ThreadedSampleReader::enqueue(Command command) {
    {
        const std::lock_guard lock(worker->queueMutex);
        worker->commands.push_back(command);
    }
    worker->queueChanged.notify_one();
}

void ThreadedSampleReader::Worker::run() {
    for (;;) {
        Command command;
        {
            std::unique_lock lock(queueMutex);
            queueChanged.wait(lock, [this] { return stopping || !commands.empty(); });
            if (stopping)
                return;
            command = commands.front();
            commands.pop_front();
        }
        carryOut(command);
    }
}

void ThreadedSampleReader::Worker::carryOut(const Command& command) {
    if (command.kind == Command::Kind::Seek) {
        source->seek(command.time);
        return;
    }
    std::shared_ptr<VideoSample> sample = source->readNext();
    const std::lock_guard lock(callbackMutex);
    if (callback != nullptr)
        callback->onReadSample(command.generation, std::move(sample));
}

} // namespace quenlark::platform::media
