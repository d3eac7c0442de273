#pragma once

namespace quenlark::lumatrope::testing {

// A ten-minute 640 x 360 H.264 clip at 25 pictures a second whose open groups of pictures
// begin every 5 s with I pictures that are neither IDR pictures nor recovery points, cut 3 s
// in, after its one flagged picture, so that FFmpeg flags no key frame at all: made once by
// the ffmpeg tool as an MPEG transport stream and copied into Matroska and MP4. In each
// container, through the threaded reader as a clip player reads: the bytes the process read
// against the file's size for a launch at 590 s and one at 10 s (a reader opened afresh, a
// seek, its first picture), and for jumps 0 -> 590 -> 300 -> 580 -> 10 s in one reader, with
// how long each took and whether its picture covered the time. False when the clips cannot
// be made or FFmpeg flags a key frame in them.
bool runUnflaggedBenchmark();

} // namespace quenlark::lumatrope::testing
