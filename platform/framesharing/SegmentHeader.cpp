/*
 * Checks a mapped segment header against the segment's real size and name before any reader relies
 * on it, and gives the byte size a writer needs for a frame.
 */
#include "platform/framesharing/SegmentHeader.h"

#include "platform/framesharing/SegmentNames.h"

#include <cstring>

namespace quenlark::platform::framesharing {

namespace {

bool hasSoundFrame(const SegmentHeader& header, std::size_t segmentBytes) {
    if (header.version != segmentVersion || header.format != pixelFormatRgba8)
        return false;
    if (header.width < 1 || header.height < 1 || header.width > maxFrameDimension ||
        header.height > maxFrameDimension)
        return false;
    // 64-bit arithmetic keeps width × 4 and stride × height from overflowing, even at 16384 ×
    // 16384.
    std::uint64_t rowBytes = std::uint64_t{header.width} * 4;
    if (header.stride < rowBytes || header.stride % 4 != 0)
        return false;
    // The subtraction cannot wrap, because checkSegment already refused segments smaller than the
    // header.
    return std::uint64_t{header.stride} * header.height <= segmentBytes - segmentHeaderBytes;
}

} // namespace

std::optional<FrameLayout> checkSegment(const SegmentHeader& header, std::size_t segmentBytes,
                                        std::string_view segmentName) {
    if (segmentBytes < segmentHeaderBytes || header.magic.load(std::memory_order_acquire) != segmentMagic)
        return std::nullopt;
    if (!hasSoundFrame(header, segmentBytes))
        return std::nullopt;
    // A name with no terminator inside the field is refused before it is read as a C string.
    const void* end = std::memchr(header.senderName, '\0', sizeof header.senderName);
    if (end == nullptr)
        return std::nullopt;
    std::string senderName(header.senderName);
    // The name must map back to this segment's own name, so a header found under another name is
    // refused.
    if (segmentNameFor(senderName) != segmentName)
        return std::nullopt;
    return FrameLayout{senderName, static_cast<int>(header.width), static_cast<int>(header.height),
                       header.stride};
}

std::size_t segmentBytesFor(int width, int height) {
    return segmentHeaderBytes + static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
}

} // namespace quenlark::platform::framesharing
