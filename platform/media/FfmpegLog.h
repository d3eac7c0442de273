#pragma once

namespace quenlark::platform::media {

// Keeps FFmpeg's own log to fatal errors: the layer reports what fails in its own words,
// and a damaged file would otherwise print a line for every damaged packet.
void quietenFfmpegLog();

} // namespace quenlark::platform::media
