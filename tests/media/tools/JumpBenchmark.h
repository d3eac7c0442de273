#pragma once

namespace quenlark::lumatrope::testing {

// 1280 x 720 H.264 clips made once by the ffmpeg tool as MP4. With a key frame every second,
// copied into MPEG transport streams: after a second read from 0.1 s, jumps of 50 and 100 s
// ahead in a 110 s clip, and a jump into the last second of a ten-minute clip, through the
// threaded reader: the time until the target's picture comes (counted as 20 s where none came
// by then), in the transport stream beside MP4; and a jump far past the ten-minute clip's end:
// the time until the reader answers with no picture and the bytes read meanwhile. With a key
// frame every 10 s, copied into Matroska: a short jump from 9.2 s to just before the key frame
// at 10 s, in MP4 beside Matroska. Each beside opening the file afresh and seeking to the
// target. False when the clips cannot be made.
bool runJumpBenchmark();

} // namespace quenlark::lumatrope::testing
