#pragma once

namespace quenlark::lumatrope::testing {

// 4 s clips at 60 pictures a second, 1920 x 1080 H.264 and 3840 x 2160 H.264, HEVC and
// ProRes 422 HQ, made once by the ffmpeg tool, played as a clip player plays them: launched
// at 0 and asked for a picture 60 times a second. For each, on all cores and then on the
// first core alone, the time from the launch to the first picture and the share of requests
// after it answered with a newer picture, for the first launch after opening and for a
// second one with the decoder warm, beside bare FFmpeg's own pace on the same clip (its first
// picture after opening, and its decoding rate against 60 a second). False when the clips
// cannot be made.
bool runPlaybackBenchmark();

} // namespace quenlark::lumatrope::testing
