#pragma once

namespace quenlark::lumatrope::testing {

// A track launching a new clip every second through the real players, ticked at 60 frames
// a second on the headless context: a 1920 x 1080 H.264 clip, then the 3840 x 2160 HEVC and
// ProRes clips. For each, the worst frame around a launch beside the steady frames, and the
// time from a launch to the new clip's first picture; beside them the same with the files
// opened on the frame's thread, as before. False when a clip cannot be made.
bool runLaunchBenchmark();

} // namespace quenlark::lumatrope::testing
