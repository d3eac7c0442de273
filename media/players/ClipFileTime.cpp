/*
 * Converts a song position into a clip's file time. Both public functions go through
 * fileTimeAfter: the playing time passes the beats elapsed since the clip's start, and the launch
 * time passes none. Warped clips map beats through their warp markers, while unwarped clips add
 * seconds at the tempo to their start marker.
 */
#include "media/players/ClipFileTime.h"

#include <cmath>
#include <limits>

namespace quenlark::lumatrope {

namespace {

// 10,000,000 units a second: 1.5 s becomes 15,000,000.
constexpr float mediaUnitsPerSecond = 10'000'000.0f;
constexpr float secondsPerMinute = 60.0f;

// A warped clip's position in beats, wrapped into its loop once it reaches the loop end.
float warpedPosition(const foundation::live::Clip& clip, float elapsed) {
    const float position = clip.getStartMarker() + elapsed;
    const float loopStart = clip.getLoopStart(), loopEnd = clip.getLoopEnd();
    const float loopLength = loopEnd - loopStart;
    if (!clip.getLooping() || position < loopEnd || loopLength <= 0.0f)
        return position;
    // For example, with a loop from 4 to 8 beats, a start marker of 0 and 10 elapsed beats:
    // position is 10, fmod(6, 4) is 2, and adding 4 gives 6.
    return std::fmod(position - loopStart, loopLength) + loopStart;
}

// The file time `elapsed` beats after the clip's start, at `tempo` beats a minute.
float fileTimeAfter(const foundation::live::Clip& clip, float elapsed, float tempo) {
    if (const auto* markers = clip.getWarpMarkers()) {
        const float position = warpedPosition(clip, elapsed);
        if (!std::isfinite(position))
            return std::numeric_limits<float>::quiet_NaN();
        return markers->beatToTime(position).seconds;
    }
    // Beats divided by beats a second: 8 beats at 120 a minute give 4 seconds.
    const float played = tempo > 0.0f ? elapsed / (tempo / secondsPerMinute) : 0.0f;
    return clip.getStartMarkerInFile() + played;
}

} // namespace

float getClipFileTime(const foundation::live::Clip& clip, const foundation::live::TransportState& transport) {
    float elapsed = transport.getBeat() - clip.getStartTime();
    if (elapsed < 0.0f)
        elapsed = 0.0f;
    return fileTimeAfter(clip, elapsed, transport.getTempo());
}

float getClipStartFileTime(const foundation::live::Clip& clip) {
    // Zero elapsed beats; the zero tempo is ignored for warped clips and adds no seconds for
    // unwarped ones.
    return fileTimeAfter(clip, 0.0f, 0.0f);
}

std::int64_t toMediaTime(float seconds) {
    return static_cast<std::int64_t>(seconds * mediaUnitsPerSecond);
}

} // namespace quenlark::lumatrope
