/*
 * Keeps the event's snapshot and its first playing snapshot, and measures its age from them.
 */
#include "foundation/live/model/TransportEvent.h"

namespace quenlark::foundation::live {

TransportEvent::TransportEvent(const TransportState& state) : time(state) {
    if (state.isPlaying()) {
        playingTime = state;
        playingTimeRecorded = true;
    }
}

double TransportEvent::getElapsedTime(const TransportState& now) {
    if (!playingTimeRecorded && now.isPlaying()) {
        playingTime = now;
        playingTimeRecorded = true;
    }
    if (playingTimeRecorded)
        return (now.getSongTime() - playingTime.getSongTime()) + (playingTime.getTime() - time.getTime());
    return now.getTime() - time.getTime();
}

} // namespace quenlark::foundation::live
