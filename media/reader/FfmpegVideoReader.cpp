#include "media/reader/FfmpegVideoReader.h"

#include "foundation/diagnostics/Console.h"
#include "platform/media/ThreadedSampleReader.h"

namespace quenlark::lumatrope {

using platform::media::OpenedSampleReader;
using platform::media::OpenStatus;
using platform::media::VideoSample;

FfmpegVideoReader::FfmpegVideoReader()
    : FfmpegVideoReader(&platform::media::ThreadedSampleReader::openOnWorker) {}

FfmpegVideoReader::FfmpegVideoReader(SourceOpener sourceOpener) : opener(std::move(sourceOpener)) {}

FfmpegVideoReader::~FfmpegVideoReader() {
    installSource({}, {});
}

bool FfmpegVideoReader::open(const std::shared_ptr<MovieAsset>& asset) {
    OpenedSampleReader opened;
    const std::string path = asset ? asset->getResolvedPath() : std::string();
    if (asset)
        opened = opener(path, *this);
    reportFailure(opened.status, path);
    installSource(std::move(opened), path);
    return !hasFailed();
}

bool FfmpegVideoReader::hasFailed() const {
    const OpenStatus now = status;
    return now != OpenStatus::Opened && now != OpenStatus::Opening;
}

glm::ivec2 FfmpegVideoReader::getFrameSize() const {
    const std::lock_guard lock(mutex);
    return frameSize;
}

void FfmpegVideoReader::reportFailure(OpenStatus failure, const std::string& path) const {
    const auto write = [](const std::string& text) {
        foundation::Console::write(foundation::ConsoleMessage(2, text));
    };
    if (failure == OpenStatus::NoDecoder)
        write("No suitable decoder found for " + path);
    else if (failure == OpenStatus::NoThread)
        write("No thread left to read " + path);
    else if (failure == OpenStatus::NoMemory)
        write("Out of memory reading " + path);
}

// Swaps the source while no answer is being handled, then lets the old one go outside the
// lock: its worker may be waiting for the lock with a late answer, which it then finds stale.
// A source still to be opened waits aside, asked to open at once under the new number,
// until its worker says it is open.
void FfmpegVideoReader::installSource(OpenedSampleReader opened, const std::string& path) {
    std::unique_ptr<platform::media::SampleReader> old, oldPending;
    {
        const std::lock_guard answers(answerMutex);
        ++generation;
        old = std::move(sourceReader);
        oldPending = std::move(openingReader);
        const bool opening = opened.reader && opened.status == OpenStatus::Opening;
        const bool readerMissing =
            !opened.reader && (opened.status == OpenStatus::Opened || opened.status == OpenStatus::Opening);
        status = readerMissing ? OpenStatus::NoSource : opened.status;
        (opening ? openingReader : sourceReader) = std::move(opened.reader);
        openedPath = path;
        readPending = false;
        sampleTime = 0;
        sampleDuration = 0;
        {
            const std::lock_guard lock(mutex);
            latestSample.reset();
            frameSize = opened.frameSize;
        }
        samplesSinceSeek = 0;
        firstSampleAfterTarget = false;
        endedWithoutSample = false;
        mustSeek = true;
        requestedSinceOpen = false;
        if (opening)
            openingReader->openSource(generation);
    }
    old.reset();
    oldPending.reset();
}

// On the worker: once the file is open, the reader reads what has been asked for since it
// began opening; a time asked for before, of the file read then, is not read.
void FfmpegVideoReader::onStatus(std::uint64_t answerGeneration, OpenStatus newStatus,
                                 glm::ivec2 newFrameSize) {
    const std::lock_guard answers(answerMutex);
    if (answerGeneration != generation)
        return;
    if (newStatus == OpenStatus::Opened && openingReader) {
        {
            const std::lock_guard lock(mutex);
            frameSize = newFrameSize;
        }
        sourceReader = std::move(openingReader);
    }
    status = newStatus;
    reportFailure(newStatus, openedPath);
    if (requestedSinceOpen)
        issueNext();
}

// The wanted time and the seek bookkeeping change under the lock the worker's answers are
// handled under, so that an answer of the chain before a jump is never taken for the first
// sample after the jump's seek.
void FfmpegVideoReader::request(std::int64_t time) {
    const std::lock_guard answers(answerMutex);
    requestedTime = time;
    requestedSinceOpen = true;
    issueNext();
}

void FfmpegVideoReader::requestFrame() {
    const std::lock_guard answers(answerMutex);
    issueNext();
}

void FfmpegVideoReader::issueNext() {
    if (readPending || !sourceReader)
        return;
    const std::int64_t wanted = requestedTime, last = sampleTime, duration = sampleDuration;
    if (!mustSeek && last <= wanted && wanted <= last + duration + readForwardWindow) {
        if (wanted <= last + duration)
            return;
        readPending = true;
        sourceReader->readSample(generation);
        return;
    }
    if (!mustSeek && seekWouldRepeat(wanted, last))
        return;
    mustSeek = false;
    seekTarget = wanted;
    samplesSinceSeek = 0;
    firstSampleAfterTarget = false;
    endedWithoutSample = false;
    readPending = true;
    sourceReader->setCurrentPosition(wanted, generation);
    sourceReader->readSample(generation);
}

// A seek to a time at or after the last seek's target is not issued again while that
// seek's chain found nothing before the wanted time: its first sample started after it,
// and no sample has come since, or it ended without any sample.
bool FfmpegVideoReader::seekWouldRepeat(std::int64_t wanted, std::int64_t lastTime) const {
    if (wanted < seekTarget)
        return false;
    return endedWithoutSample || (firstSampleAfterTarget && wanted < lastTime);
}

void FfmpegVideoReader::onReadSample(std::uint64_t answerGeneration, std::shared_ptr<VideoSample> sample) {
    const std::lock_guard answers(answerMutex);
    if (answerGeneration != generation)
        return;
    readPending = false;
    if (!sample) {
        endedWithoutSample = samplesSinceSeek == 0;
        return;
    }
    sampleTime.exchange(sample->time);
    sampleDuration.exchange(sample->duration);
    const std::int64_t wanted = requestedTime;
    const bool first = ++samplesSinceSeek == 1;
    firstSampleAfterTarget = first && sample->time > wanted && wanted >= seekTarget;
    if ((sample->time <= wanted && wanted <= sample->time + sample->duration) || firstSampleAfterTarget)
        keepSample(std::move(sample));
    issueNext();
}

void FfmpegVideoReader::keepSample(std::shared_ptr<VideoSample> sample) {
    const std::lock_guard lock(mutex);
    latestSample = std::move(sample);
}

std::shared_ptr<VideoSample> FfmpegVideoReader::takeSample() {
    const std::lock_guard lock(mutex);
    return std::move(latestSample);
}

std::shared_ptr<Texture> FfmpegVideoReader::takeFrame() {
    const auto sample = takeSample();
    if (!sample)
        return nullptr;
    frameTime = sample->time;
    frameDuration = sample->duration;
    if (!sample->picture.isEmpty()) {
        if (!pictureConverter)
            pictureConverter = std::make_unique<DecodedPictureConverter>();
        return pictureConverter->convert(sample->picture);
    }
    if (!converter)
        converter = std::make_unique<Nv12Converter>();
    const auto& frame = sample->frame;
    return converter->convert(frame.getData(), frame.getLength(), frameSize, frame.getPitch());
}

} // namespace quenlark::lumatrope
