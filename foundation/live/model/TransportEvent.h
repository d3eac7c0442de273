#pragma once

#include "foundation/live/model/TransportState.h"

namespace quenlark::foundation::live {

// Something that happened at a moment of the transport (a MIDI note). Its age counts wall
// clock seconds until the transport is first seen playing, and song seconds after that, so
// that it stands still while the transport stands.
class TransportEvent {
  public:
    explicit TransportEvent(const TransportState& state);
    virtual ~TransportEvent() = default;

    const TransportState& getTime() const { return time; }
    bool hasPlayingTime() const { return playingTimeRecorded; }

    // Seconds since the event at `now`; records `now` as the playing time on the first call
    // that sees the transport playing.
    double getElapsedTime(const TransportState& now);

  private:
    TransportState time;
    TransportState playingTime;
    bool playingTimeRecorded = false;
};

} // namespace quenlark::foundation::live
