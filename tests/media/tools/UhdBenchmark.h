#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

// A 3840 x 2160 clip the benchmarks make with the ffmpeg tool.
struct UhdClip {
    const char* name;
    const char* fileName;
    std::vector<std::string> encoderArguments;
};

// The H.264, HEVC and ProRes 422 HQ clips, in that order.
const std::vector<UhdClip>& uhdClips();
// The clip from the cache folder, made there first when missing; empty when it cannot be.
std::filesystem::path cachedClip(const UhdClip& clip);

// 3840 x 2160 clips in H.264, HEVC and ProRes 422 HQ, made once by the ffmpeg tool into a
// cache folder: sequential decoding through the reader beside bare FFmpeg with its default
// threading, and random frame-accurate requests beside bare single-threaded seek and decode.
// False when the clips cannot be made.
bool runUhdBenchmark();

} // namespace quenlark::lumatrope::testing
