#pragma once

namespace quenlark::lumatrope::testing {

// A 110 s 1280 x 720 H.264 clip with a key frame every second, made once by the ffmpeg tool
// as MP4 and copied into an MPEG transport stream: after a second read from 0.1 s, jumps of
// 50 and 100 s ahead through the threaded reader, the time until the target's picture comes,
// in the transport stream beside MP4, beside opening each file afresh and seeking to the
// target. False when the clips cannot be made.
bool runJumpBenchmark();

} // namespace quenlark::lumatrope::testing
