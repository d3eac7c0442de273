#include "media/reader/FfmpegVideoReader.h"

#include "foundation/diagnostics/Console.h"
#include "platform/media/ThreadedSampleReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlark::lumatrope {

using platform::media::OpenedSampleReader;
using platform::media::OpenStatus;
using platform::media::VideoSample;

namespace {

bool isDue(const VideoSample& sample, std::int64_t wanted) {
    return sample.time <= wanted + FfmpegVideoReader::dueTolerance;
}

} // namespace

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
        {
            const std::lock_guard lock(mutex);
            frameSize = opened.frameSize;
        }
        startOver();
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
    // Said before the status shows it, so that whoever sees the failure finds it said.
    reportFailure(newStatus, openedPath);
    status = newStatus;
    if (requestedSinceOpen)
        issueNext();
}

void FfmpegVideoReader::startOver() {
    readPending = false;
    abandonedReads = 0;
    sampleTime = 0;
    sampleDuration = 0;
    {
        const std::lock_guard lock(mutex);
        latestSample.reset();
    }
    forgetChain();
    unpaidCatchUps = 0;
    catchUpAgainFrom = std::numeric_limits<std::int64_t>::min();
    mustSeek = true;
}

// What the chain since the last seek brought: nothing from here on.
void FfmpegVideoReader::forgetChain() {
    aheadSample.reset();
    samplesSinceSeek = 0;
    firstSampleAfterTarget = false;
    endedWithoutSample = false;
    keptSinceSeek = false;
    chainEnded = false;
    jumpedAhead = false;
    lagAtFirstSample = 0;
}

// The wanted time and the seek bookkeeping change under the lock the worker's answers are
// handled under, so that an answer of the chain before a jump is never taken for the first
// sample after the jump's seek.
void FfmpegVideoReader::request(std::int64_t time) {
    const std::lock_guard answers(answerMutex);
    if (time > requestedTime + readForwardWindow)
        jumpedAhead = true;
    requestedTime = time;
    requestedSinceOpen = true;
    issueNext();
}

void FfmpegVideoReader::requestFrame() {
    const std::lock_guard answers(answerMutex);
    issueNext();
}

// The chain since the last seek serves the times from its newest kept sample (from the
// seek's target while it has kept none) on. It is behind once R runs a second further past
// its last sample than past its first (a decoder's threads filling up after a seek make the
// first sample late, not the reading slow): a seek catches up where the last one did, or
// where R jumped there at once. A chain begun by a seek to catch up that did not pay came
// late by what slowed that seek, not by the reading: it is behind once R has left its last
// sample further than R had when that seek was issued.
//
// A read under way is abandoned where R has left what it reads for (a seek into a long file
// may take seconds): R lies more than a second before the chain, or jumped on more than a
// second past it. Within a second of it, the read under way still brings a picture R is
// about to meet, where a new seek would cost as much again.
void FfmpegVideoReader::issueNext() {
    showAheadSampleIfDue();
    if (!sourceReader)
        return;
    const std::int64_t wanted = requestedTime;
    const bool before = wanted < (keptSinceSeek ? keptTime - dueTolerance : seekTarget.load());
    if (readPending) {
        if (leftReadUnderWay(wanted) && !seekWouldRepeat(wanted))
            seekTo(wanted, false);
        return;
    }
    const bool afterUnpaidCatchUp = unpaidCatchUps > 0 && lagBeforeCatchingUp >= 0;
    const bool behind = wanted - (sampleTime + sampleDuration) >
                        (afterUnpaidCatchUp ? lagBeforeCatchingUp : lagAtFirstSample + readForwardWindow);
    if (mustSeek || before || (behind && (jumpedAhead || wanted >= catchUpAgainFrom))) {
        if (mustSeek || !seekWouldRepeat(wanted))
            seekTo(wanted, !mustSeek && !before && !jumpedAhead);
        return;
    }
    if (chainEnded || aheadSample)
        return;
    readPending = true;
    sourceReader->readSample(generation);
}

bool FfmpegVideoReader::leftReadUnderWay(std::int64_t wanted) const {
    const std::int64_t servedFrom = keptSinceSeek ? keptTime : seekTarget.load();
    const std::int64_t reached = samplesSinceSeek > 0 ? sampleTime + sampleDuration : seekTarget.load();
    return wanted < servedFrom - readForwardWindow || (jumpedAhead && wanted - reached > readForwardWindow);
}

// A seek to a time at or after the last seek's target is not issued again while that
// seek's chain found nothing before the wanted time: its first sample started after it,
// and no sample has come since, or it ended without any sample.
bool FfmpegVideoReader::seekWouldRepeat(std::int64_t wanted) const {
    if (wanted < seekTarget)
        return false;
    return endedWithoutSample || (firstSampleAfterTarget && wanted < sampleTime);
}

// A picture kept but not yet taken stays unless it lies ahead of the new time. A seek made
// for another reason starts the reading afresh, so catching up may be tried again at once.
// The read under way, if any, is abandoned: its answer is dropped when it comes.
void FfmpegVideoReader::seekTo(std::int64_t wanted, bool toCatchUp) {
    lagBeforeCatchingUp = toCatchUp ? wanted - (sampleTime + sampleDuration) : -1;
    if (!toCatchUp)
        catchUpAgainFrom = std::numeric_limits<std::int64_t>::min();
    forgetChain();
    mustSeek = false;
    seekTarget = wanted;
    {
        const std::lock_guard lock(mutex);
        if (latestSample && !isDue(*latestSample, wanted))
            latestSample.reset();
    }
    if (readPending) {
        ++abandonedReads;
        sourceReader->setCurrentPositionAbandoningReads(wanted, generation);
    } else {
        sourceReader->setCurrentPosition(wanted, generation);
    }
    readPending = true;
    sourceReader->readSample(generation);
}

// Samples of a chain come in order, so each one not ahead of the wanted time is the newest.
// The first sample of a seek that starts after its target stands for the target (a time
// before the first sample or in a gap) and is kept at once.
void FfmpegVideoReader::onReadSample(std::uint64_t answerGeneration, std::shared_ptr<VideoSample> sample) {
    const std::lock_guard answers(answerMutex);
    if (answerGeneration != generation)
        return;
    if (abandonedReads > 0) {
        --abandonedReads;
        return;
    }
    readPending = false;
    if (!sample) {
        chainEnded = true;
        endedWithoutSample = samplesSinceSeek == 0;
        return;
    }
    sampleTime = sample->time;
    sampleDuration = sample->duration;
    const std::int64_t wanted = requestedTime;
    const bool first = ++samplesSinceSeek == 1;
    firstSampleAfterTarget = first && sample->time > seekTarget && wanted >= seekTarget;
    if (first) {
        lagAtFirstSample = std::max<std::int64_t>(0, wanted - (sample->time + sample->duration));
        if (lagBeforeCatchingUp >= 0)
            judgeCatchUp(wanted);
    }
    if (isDue(*sample, wanted) || firstSampleAfterTarget)
        keepSample(std::move(sample));
    else
        aheadSample = std::move(sample);
    issueNext();
}

// The seek took as long as R ran on until its first sample came. One that left the reading
// further behind may have met a moment of load, or a group of pictures too long to catch up
// through; the wait before the next grows while they keep not paying, so that the second kind
// costs a shrinking share of the playing time.
void FfmpegVideoReader::judgeCatchUp(std::int64_t wanted) {
    if (lagAtFirstSample < lagBeforeCatchingUp) {
        unpaidCatchUps = 0;
        catchUpAgainFrom = std::numeric_limits<std::int64_t>::min();
        return;
    }
    // Counted no further than a wait that has long passed any clip's length.
    unpaidCatchUps = std::min(unpaidCatchUps + 1, std::numeric_limits<int>::digits);
    const double seekTime = std::max(double(wanted) - double(seekTarget.load()), double(readForwardWindow));
    const double wait = std::ldexp(seekTime * catchUpWaitPerSeekTime, unpaidCatchUps - 1);
    const double until = double(wanted) + wait;
    constexpr auto latest = std::numeric_limits<std::int64_t>::max();
    catchUpAgainFrom = until < double(latest) ? std::int64_t(until) : latest;
}

void FfmpegVideoReader::keepSample(std::shared_ptr<VideoSample> sample) {
    keptSinceSeek = true;
    keptTime = sample->time;
    const std::lock_guard lock(mutex);
    latestSample = std::move(sample);
}

void FfmpegVideoReader::showAheadSampleIfDue() {
    if (aheadSample && isDue(*aheadSample, requestedTime))
        keepSample(std::move(aheadSample));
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
