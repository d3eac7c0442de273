/*
 * Maps clip beats to file seconds by linear interpolation between neighbouring markers, using the
 * segment's slope as its tempo.
 */
#include "foundation/live/model/WarpMarkers.h"

#include "foundation/live/model/TransportState.h"

#include <cmath>
#include <cstddef>

namespace quenlark::foundation::live {

namespace {

constexpr auto degenerateSegmentTempo = float(TransportState::defaultTempo);

} // namespace

WarpMarkers::WarpMarkers(const std::vector<float>& values) {
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        markers.push_back({values[i], values[i + 1]});
}

std::size_t WarpMarkers::segmentEnd(float beat) const {
    const std::size_t count = markers.size();
    // A beat before the first marker uses the first segment, and a beat after the last marker uses
    // the last. This function indexes markers[0], so it relies on beatToTime having checked for at
    // least two markers.
    if (beat < markers[0].beat)
        return 1;
    if (beat > markers[count - 1].beat)
        return count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        // A beat exactly on marker 0 still uses segment 1, which ends there at index 1.
        if (markers[i].beat == beat)
            return i > 0 ? i : 1;
        if (markers[i].beat > beat)
            return i;
    }
    return count - 1;
}

WarpMarkers::Position WarpMarkers::beatToTime(float beat) const {
    // With fewer than two markers there is no slope: the result is the one marker's time, or 0, at
    // the default tempo.
    if (markers.size() < 2)
        return {markers.empty() ? 0.0f : markers[0].fileSeconds, degenerateSegmentTempo};
    const std::size_t end = segmentEnd(beat);
    const WarpMarker& from = markers[end - 1];
    const WarpMarker& to = markers[end];
    // Example: markers (0 s, beat 0) and (2 s, beat 4) give 0.5 s per beat, so beat 2 maps to 1 s
    // at 120 bpm.
    const float secondsPerBeat = (to.fileSeconds - from.fileSeconds) / (to.beat - from.beat);
    if (!std::isfinite(secondsPerBeat) || secondsPerBeat == 0.0f)
        return {from.fileSeconds, degenerateSegmentTempo};
    return {(beat - from.beat) * secondsPerBeat + from.fileSeconds, 60.0f / secondsPerBeat};
}

} // namespace quenlark::foundation::live
