#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlark::platform::framesharing {

inline constexpr std::uint32_t segmentMagic = 0x53464d4c; // "LMFS" in memory order
inline constexpr std::uint32_t segmentVersion = 1;
inline constexpr std::uint32_t pixelFormatRgba8 = 1;
inline constexpr int maxFrameDimension = 16384;
// Pixels start here, rows top row first, `stride` bytes apart.
inline constexpr std::size_t segmentHeaderBytes = 512;

// The start of every segment. The size, format and stride are fixed when the writer makes
// the segment; a new size takes a new segment and retires the old one. `frameCounter` is a
// sequence lock: odd while the writer copies a frame in, advanced by two for each frame.
struct SegmentHeader {
    std::atomic<std::uint32_t> magic; // stored last, once the rest is written
    std::uint32_t version;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t format;
    std::uint32_t stride;
    std::int32_t writerPid;
    std::atomic<std::uint32_t> retired; // non-zero once a newer segment replaced this one
    std::uint64_t writerStartTime;      // tells a writer from a later process with its pid
    std::atomic<std::uint64_t> frameCounter;
    char senderName[256]; // zero-terminated
};

static_assert(sizeof(SegmentHeader) <= segmentHeaderBytes);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// What a reader relies on, taken once from a header it checked.
struct FrameLayout {
    std::string senderName;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// The layout of a segment of `segmentBytes` named `segmentName` whose header says what it
// says, or nothing when the header is not ours, not complete, claims pixels the segment
// does not hold, or names a sender that is not the segment's.
std::optional<FrameLayout> checkSegment(const SegmentHeader& header, std::size_t segmentBytes,
                                        std::string_view segmentName);

// The bytes of a segment holding frames of that size.
std::size_t segmentBytesFor(int width, int height);

} // namespace quenlark::platform::framesharing
