/*
 * Reads frames by sender name from a shared memory segment that another process writes. Each read
 * first refreshes the connection: it connects, or reconnects once the writer has marked the
 * segment retired. It then copies a frame under a sequence counter: an odd counter means a write
 * is in progress, and a copy counts only if the counter is unchanged afterwards. A read that finds
 * nothing new checks, at most every 500 ms, whether the writing process is still alive, and
 * disconnects if it is not.
 */
#include "platform/framesharing/FrameReader.h"

#include "platform/framesharing/ProcessIdentity.h"
#include "platform/framesharing/SegmentNames.h"
#include "platform/framesharing/SegmentState.h"

#include <atomic>

namespace quenlark::platform::framesharing {

namespace {

// A writer busy with the frame on every attempt leaves the previous frame in place.
constexpr int maxCopyAttempts = 8;
// Limits how often the writer's process is looked up.
constexpr auto livenessInterval = std::chrono::milliseconds(500);

const SegmentHeader& headerOf(const SharedSegment& segment) {
    return *reinterpret_cast<const SegmentHeader*>(segment.data());
}

} // namespace

FrameReader::FrameReader(std::string name) : senderName(std::move(name)) {}

bool FrameReader::connect() {
    auto segmentName = segmentNameFor(senderName);
    if (!segmentName)
        return false;
    auto opened = SharedSegment::openForReading(*segmentName);
    FrameLayout checked;
    // A failed attempt leaves any current segment in place and reports whether one is still held;
    // after refresh's disconnect this is false.
    if (opened == nullptr || inspectSegment(*opened, &checked) != SegmentState::Live)
        return isConnected();
    segment = std::move(opened);
    layout = checked;
    // Resetting lastFrame to 0 makes the first finished frame in the new segment count as new.
    lastFrame = 0;
    ++connections;
    nextLivenessCheck = std::chrono::steady_clock::now() + livenessInterval;
    return true;
}

void FrameReader::disconnect() {
    segment.reset();
    layout = {};
    lastFrame = 0;
}

FrameReader::ReadResult FrameReader::read(const CopyOut& copy) {
    if (!refresh())
        return ReadResult::NotConnected;
    const auto& header = headerOf(*segment);
    const std::byte* rows = segment->data() + segmentHeaderBytes;
    for (int attempt = 0; attempt < maxCopyAttempts; ++attempt) {
        std::uint64_t before = header.frameCounter.load(std::memory_order_acquire);
        // 0 means nothing has been written yet; a value equal to lastFrame means there is no new
        // frame.
        if (before == 0 || before == lastFrame) {
            if (writerIsGone())
                disconnect();
            return isConnected() ? ReadResult::NoNewFrame : ReadResult::NotConnected;
        }
        // An odd counter means the writer is mid-frame, so this attempt is skipped without
        // copying.
        if (before % 2 != 0)
            continue;
        copy(rows, layout);
        // The fence keeps the copy's reads before the second load. A counter that moved, for
        // example from 6 to 8, means the writer touched the frame during the copy, so the copy is
        // discarded and retried.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (header.frameCounter.load(std::memory_order_relaxed) == before) {
            lastFrame = before;
            return ReadResult::NewFrame;
        }
    }
    if (writerIsGone())
        disconnect();
    return isConnected() ? ReadResult::NoNewFrame : ReadResult::NotConnected;
}

bool FrameReader::refresh() {
    if (segment == nullptr)
        return connect();
    // A retired segment is dropped, and the sender's name is looked up again.
    if (headerOf(*segment).retired.load(std::memory_order_acquire) != 0) {
        disconnect();
        return connect();
    }
    return true;
}

bool FrameReader::writerIsGone() {
    auto now = std::chrono::steady_clock::now();
    // Between checks the writer is taken to be alive, so most reads make no process lookup.
    if (now < nextLivenessCheck)
        return false;
    nextLivenessCheck = now + livenessInterval;
    const auto& header = headerOf(*segment);
    return !isProcessAlive(header.writerPid, header.writerStartTime);
}

} // namespace quenlark::platform::framesharing
