/*
 * Keeps each clip position next to its position in file seconds, and recomputes the file position
 * whenever the position, the warp flag or the markers change.
 */
#include "foundation/live/model/Clip.h"

namespace quenlark::foundation::live {

void Clip::setStatus(int code, float beat) {
    // e.g. code 2 stays 2, while code 4 or -1 becomes not set.
    status = code >= ClipStatusStopped && code <= ClipStatusTriggered ? code : ClipStatusNotSet;
    statusBeat = beat;
}

float Clip::toFile(float value) const {
    // When not warping, or without markers, the position is already in file seconds.
    return warping && warpMarkers != nullptr ? throughMarkers(value) : value;
}

void Clip::setWarping(bool on) {
    warping = on;
    // Only the start marker follows the flag here; the end and loop file positions keep their last
    // values.
    if (warpMarkers != nullptr)
        startMarkerInFile = toFile(startMarker);
}

void Clip::setWarpMarkers(const std::vector<float>& values) {
    warpMarkers = std::make_unique<WarpMarkers>(values);
    startMarkerInFile = toFile(startMarker);
    // The loop positions go through the markers whether warping is on or not, and endTimeInFile is
    // left as it was.
    loopStartInFile = throughMarkers(loopStart);
    loopEndInFile = throughMarkers(loopEnd);
}

void Clip::setStartMarker(float value) {
    startMarker = value;
    startMarkerInFile = toFile(value);
}

void Clip::setEndTime(float value) {
    endTime = value;
    endTimeInFile = toFile(value);
}

void Clip::setLoopStart(float value) {
    loopStart = value;
    loopStartInFile = toFile(value);
}

void Clip::setLoopEnd(float value) {
    loopEnd = value;
    loopEndInFile = toFile(value);
}

} // namespace quenlark::foundation::live
