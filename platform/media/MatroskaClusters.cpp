#include "platform/media/MatroskaClusters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace quenlark::platform::media {

namespace {

constexpr std::array<std::uint8_t, 4> clusterId{0x1F, 0x43, 0xB6, 0x75};
// The first element of a cluster: its timestamp, or the checksum some muxers put first.
constexpr std::uint8_t timestampId = 0xE7;
constexpr std::uint8_t checksumId = 0xBF;
// How far back from a packet its cluster is looked for: far more than the few seconds muxers
// put in one.
constexpr std::int64_t furthestBack = std::int64_t(64) << 20;
constexpr int chunkSize = 64 << 10;

// An EBML element's size, read where it starts: its value, and whether it is "unknown".
struct ElementSize {
    std::uint64_t value = 0;
    bool unknown = false;
    int length = 0;
};

std::optional<ElementSize> readElementSize(AVIOContext& io) {
    const int first = avio_r8(&io);
    if (first <= 0)
        return std::nullopt;
    ElementSize size;
    size.length = 1;
    while ((first & (0x80 >> (size.length - 1))) == 0)
        ++size.length;
    std::uint64_t value = std::uint64_t(first) & (0xFFu >> size.length);
    std::uint64_t allOnes = 0xFFu >> size.length;
    for (int byte = 1; byte < size.length; ++byte) {
        value = (value << 8) | std::uint64_t(avio_r8(&io));
        allOnes = (allOnes << 8) | 0xFFu;
    }
    size.value = value;
    size.unknown = value == allOnes;
    return size;
}

} // namespace

bool MatroskaClusters::isMatroska(const AVFormatContext& context) {
    return context.iformat != nullptr && std::strncmp(context.iformat->name, "matroska", 8) == 0;
}

bool MatroskaClusters::seekToPacket(AVFormatContext& context, AVStream& stream, std::int64_t position,
                                    std::int64_t showing) {
    if (context.pb == nullptr || position < 0 || showing == std::numeric_limits<std::int64_t>::max())
        return false;
    const auto cluster = clusterHolding(*context.pb, position);
    if (!cluster)
        return false;
    // A second place just after keeps the first from being the index's last, past which the
    // demuxer would read the file on for a later one.
    if (av_add_index_entry(&stream, *cluster, showing, 0, 0, 0) < 0 ||
        av_add_index_entry(&stream, *cluster, showing + 1, 0, 0, 0) < 0)
        return false;
    return av_seek_frame(&context, stream.index, showing, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
}

std::optional<std::int64_t> MatroskaClusters::clusterHolding(AVIOContext& io, std::int64_t position) {
    std::vector<std::uint8_t> chunk(chunkSize + clusterId.size() - 1);
    const std::int64_t stop = std::max<std::int64_t>(position - furthestBack, 0);
    for (std::int64_t end = position; end > stop; end -= chunkSize) {
        const std::int64_t begin = std::max(end - chunkSize, stop);
        if (avio_seek(&io, begin, SEEK_SET) < 0)
            return std::nullopt;
        const int wanted = int(end - begin) + int(clusterId.size()) - 1;
        const int got = avio_read(&io, chunk.data(), wanted);
        for (int at = got - int(clusterId.size()); at >= 0; --at) {
            if (std::equal(clusterId.begin(), clusterId.end(), chunk.begin() + at) &&
                isClusterHolding(io, begin + at, position))
                return begin + at;
        }
    }
    return std::nullopt;
}

// Bytes inside a packet can look like a cluster's start: its size must reach the byte, and
// its first element be one a cluster starts with.
bool MatroskaClusters::isClusterHolding(AVIOContext& io, std::int64_t start, std::int64_t position) {
    if (avio_seek(&io, start + std::int64_t(clusterId.size()), SEEK_SET) < 0)
        return false;
    const auto size = readElementSize(io);
    if (!size)
        return false;
    const std::int64_t dataStart = start + std::int64_t(clusterId.size()) + size->length;
    if (dataStart > position || (!size->unknown && std::uint64_t(position - dataStart) >= size->value))
        return false;
    const int firstElement = avio_r8(&io);
    return firstElement == timestampId || firstElement == checksumId;
}

} // namespace quenlark::platform::media
