#include "platform/media/ThreadedSampleReader.h"

namespace quenlark::platform::media {

OpenedSampleReader ThreadedSampleReader::open(const std::string& path, SampleReaderCallback& callback) {
    auto opened = VideoDecoder::open(path);
    if (opened.status != OpenStatus::Opened)
        return {opened.status, nullptr, {0, 0}};
    const glm::ivec2 size = opened.decoder->getFrameSize();
    return {OpenStatus::Opened, std::make_unique<ThreadedSampleReader>(std::move(opened.decoder), callback),
            size};
}

ThreadedSampleReader::ThreadedSampleReader(std::unique_ptr<VideoDecoder> videoDecoder,
                                           SampleReaderCallback& readerCallback)
    : decoder(std::move(videoDecoder)), callback(readerCallback) {
    decoder->setCancelFlag(&stopping);
    worker = std::thread([this] { run(); });
}

ThreadedSampleReader::~ThreadedSampleReader() {
    {
        const std::lock_guard lock(queueMutex);
        commands.clear();
        stopping = true;
    }
    queueChanged.notify_all();
    worker.join();
}

void ThreadedSampleReader::setCurrentPosition(std::int64_t time, std::uint64_t generation) {
    enqueue({Command::Kind::Seek, time, generation});
}

void ThreadedSampleReader::readSample(std::uint64_t generation) {
    enqueue({Command::Kind::Read, 0, generation});
}

void ThreadedSampleReader::enqueue(Command command) {
    {
        const std::lock_guard lock(queueMutex);
        commands.push_back(command);
    }
    queueChanged.notify_one();
}

void ThreadedSampleReader::run() {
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

void ThreadedSampleReader::carryOut(const Command& command) {
    if (command.kind == Command::Kind::Seek) {
        decoder->seek(command.time);
        return;
    }
    std::shared_ptr<VideoSample> sample = decoder->readNext();
    if (!stopping)
        callback.onReadSample(command.generation, std::move(sample));
}

} // namespace quenlark::platform::media
