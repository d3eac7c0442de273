#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

// A clip the benchmarks make once with the ffmpeg tool from one of its test sources.
struct BenchmarkClip {
    const char* name;
    // The file's name in the cache folder; the source's shape goes into it.
    std::string fileName;
    // The lavfi source, for example "testsrc2=s=3840x2160:r=30:d=8".
    std::string source;
    std::vector<std::string> encoderArguments;
};

// The clip from the cache folder, made there first when missing; made under another name
// and renamed, so that an interrupted run leaves no half clip behind. Empty when the ffmpeg
// tool could not make it.
std::filesystem::path cachedClip(const BenchmarkClip& clip);
// The clip copied without re-encoding into the container the muxer arguments name, for
// example {"-f", "mpegts"}, under that file name in the same folder, made the same way.
std::filesystem::path cachedCopy(const std::filesystem::path& clip, const std::string& fileName,
                                 const std::vector<std::string>& muxerArguments);
// The clip's bytes from `firstByte` on, as a recording begun in the middle of a stream, under
// that file name in the same folder, made the same way.
std::filesystem::path cachedTail(const std::filesystem::path& clip, const std::string& fileName,
                                 std::uintmax_t firstByte);

} // namespace quenlark::lumatrope::testing
