/*
 * Owns one sender's shared segment and the sequence counter that readers check. The first frame,
 * or a frame of a new size, makes a segment exclusively under the sender's segment name. A name
 * held by a dead writer or by a long-unfinished segment is removed and taken over, while a live
 * holder makes attempts wait a second. Each frame goes between beginFrame, which makes the counter
 * odd, and endFrame, which makes it even and higher.
 */
#include "platform/framesharing/FrameWriter.h"

#include "platform/framesharing/ProcessIdentity.h"
#include "platform/framesharing/SegmentHeader.h"
#include "platform/framesharing/SegmentNames.h"
#include "platform/framesharing/SegmentState.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace quenlark::platform::framesharing {

namespace {

constexpr auto retryInterval = std::chrono::seconds(1);
// A segment without a sound header this old is left over, not being made.
constexpr double abandonedAfterSeconds = 2.0;

SegmentHeader& writableHeaderOf(const SharedSegment& segment) {
    return *reinterpret_cast<SegmentHeader*>(segment.data());
}

} // namespace

FrameWriter::FrameWriter(std::string name) : senderName(std::move(name)) {}

FrameWriter::~FrameWriter() {
    release();
}

bool FrameWriter::publish(const std::uint8_t* pixels, int width, int height, std::size_t sourceStride,
                          bool lastRowFirst) {
    // A stride shorter than a row would overlap rows. A negative width counts as 0 here, and
    // beginFrame refuses it.
    if (pixels == nullptr || sourceStride < static_cast<std::size_t>(std::max(width, 0)) * 4)
        return false;
    std::byte* rows = beginFrame(width, height);
    if (rows == nullptr)
        return false;
    std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // An in-order packed source is one copy; anything else goes row by row, e.g. with height 3
    // reversed, row 0 comes from source row 2.
    if (!lastRowFirst && sourceStride == rowBytes) {
        std::memcpy(rows, pixels, rowBytes * static_cast<std::size_t>(height));
    } else {
        for (int row = 0; row < height; ++row) {
            int sourceRow = lastRowFirst ? height - 1 - row : row;
            std::memcpy(rows + rowBytes * static_cast<std::size_t>(row),
                        pixels + sourceStride * static_cast<std::size_t>(sourceRow), rowBytes);
        }
    }
    endFrame();
    return true;
}

std::byte* FrameWriter::beginFrame(int width, int height) {
    if (width < 1 || height < 1 || width > maxFrameDimension || height > maxFrameDimension)
        return nullptr;
    // The size is fixed per segment, so a new size retires the old segment and makes another.
    if (segment != nullptr && (width != segmentWidth || height != segmentHeight))
        retireSegment();
    if (segment == nullptr && !makeSegment(width, height))
        return nullptr;
    auto& header = writableHeaderOf(*segment);
    std::uint64_t counter = header.frameCounter.load(std::memory_order_relaxed);
    // The odd value tells readers a frame is being written. The fence keeps this store ahead of
    // the pixel writes that follow.
    header.frameCounter.store(counter | 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    return segment->data() + segmentHeaderBytes;
}

void FrameWriter::endFrame() {
    if (segment == nullptr)
        return;
    auto& header = writableHeaderOf(*segment);
    std::uint64_t counter = header.frameCounter.load(std::memory_order_relaxed);
    // (counter | 1) + 1 is always the next even value, e.g. 5 becomes 6 and 4 also becomes 6. The
    // release store publishes the pixels together with it.
    header.frameCounter.store((counter | 1) + 1, std::memory_order_release);
}

void FrameWriter::release() {
    retireSegment();
    nextAttempt = {};
}

bool FrameWriter::makeSegment(int width, int height) {
    auto now = std::chrono::steady_clock::now();
    // Failed attempts are spaced by retryInterval, so a name that is held is not probed on every
    // frame.
    if (now < nextAttempt)
        return false;
    nextAttempt = now + retryInterval;
    auto segmentName = segmentNameFor(senderName);
    if (!segmentName)
        return false;

    SharedSegment::CreateResult result{};
    segment = SharedSegment::createExclusive(*segmentName, segmentBytesFor(width, height), result);
    // A name that was taken over is tried once more. If that also fails, there is no segment until
    // the next interval.
    if (result == SharedSegment::CreateResult::Exists && takeOverName(*segmentName))
        segment = SharedSegment::createExclusive(*segmentName, segmentBytesFor(width, height), result);
    if (segment == nullptr)
        return false;

    auto& header = writableHeaderOf(*segment);
    header.version = segmentVersion;
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.format = pixelFormatRgba8;
    header.stride = static_cast<std::uint32_t>(width) * 4;
    std::memcpy(header.senderName, senderName.data(), senderName.size());
    header.writerPid = getpid();
    header.writerStartTime = processStartTime(getpid());
    header.retired.store(0, std::memory_order_relaxed);
    header.frameCounter.store(0, std::memory_order_relaxed);
    // magic is stored last, with release, so a reader that sees it also sees the rest of the
    // header.
    header.magic.store(segmentMagic, std::memory_order_release);
    segmentWidth = width;
    segmentHeight = height;
    nextAttempt = {};
    return true;
}

// Removes a name held by a writer that has gone, or by a segment left unfinished; a live
// writer keeps it.
bool FrameWriter::takeOverName(const std::string& segmentName) {
    auto existing = SharedSegment::openForReading(segmentName);
    if (existing == nullptr)
        return true; // gone meanwhile
    SegmentState state = inspectSegment(*existing);
    if (state == SegmentState::Live)
        return false;
    // A header that is not yet sound may belong to a writer that is still making it, so only a
    // segment older than abandonedAfterSeconds is removed.
    if (state == SegmentState::Unusable && existing->secondsSinceMade() < abandonedAfterSeconds)
        return false;
    existing->unlinkIfStillNamed();
    return true;
}

void FrameWriter::retireSegment() {
    if (segment == nullptr)
        return;
    // retired is set before the name is removed, so readers that still map the segment can tell it
    // was replaced.
    writableHeaderOf(*segment).retired.store(1, std::memory_order_release);
    segment->unlinkIfStillNamed();
    segment.reset();
}

} // namespace quenlark::platform::framesharing
