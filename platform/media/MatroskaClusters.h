#pragma once

#include "platform/media/FfmpegHandles.h"

#include <cstdint>
#include <optional>

namespace quenlark::platform::media {

// Moves a Matroska file to a packet its index does not list. FFmpeg's Matroska demuxer seeks
// only to the clusters its index names (a byte seek leaves it reading where it was), and the
// index of a stream that flags no key frame names none. The cluster that holds the packet is
// found in the file's bytes, and given to the index as a place that is no key frame, which only
// a seek to any picture takes.
class MatroskaClusters {
  public:
    static bool isMatroska(const AVFormatContext& context);

    // Moves the file to the cluster holding the packet that begins at the byte `position`, so
    // that the next packet read of the stream is the first whose picture starts at or after
    // `showing`, the packet's own. False where no such cluster is found (the file is left
    // anywhere then).
    static bool seekToPacket(AVFormatContext& context, AVStream& stream, std::int64_t position,
                             std::int64_t showing);

  private:
    // The start of the cluster whose data holds the byte, looked for up to 64 MiB before it.
    static std::optional<std::int64_t> clusterHolding(AVIOContext& io, std::int64_t position);
    static bool isClusterHolding(AVIOContext& io, std::int64_t start, std::int64_t position);
};

} // namespace quenlark::platform::media
