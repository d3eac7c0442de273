#pragma once

#include "tests/media/tools/BenchmarkClips.h"

#include <vector>

namespace quenlark::lumatrope::testing {

// The 3840 x 2160 clips: H.264, HEVC and ProRes 422 HQ, in that order.
const std::vector<BenchmarkClip>& uhdClips();

// 3840 x 2160 clips in H.264, HEVC and ProRes 422 HQ, made once by the ffmpeg tool into a
// cache folder: sequential decoding through the reader beside bare FFmpeg with its default
// threading, and random frame-accurate requests beside bare single-threaded seek and decode.
// False when the clips cannot be made.
bool runUhdBenchmark();

} // namespace quenlark::lumatrope::testing
