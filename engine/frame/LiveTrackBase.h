#pragma once

#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/Track.h"
#include "foundation/live/model/TransportState.h"

#include <memory>

class LiveEngine;

// A renderer object that belongs to one Live track and keeps its state across frames (an
// audio track's clip players). It holds its track weakly: the engine drops it at the start
// of the first frame after the track has gone. Every operation of the base does nothing.
class LiveTrackBase {
  public:
    explicit LiveTrackBase(const std::shared_ptr<quenlark::foundation::live::Track>& liveTrack)
        : track(liveTrack) {}
    virtual ~LiveTrackBase() = default;

    LiveTrackBase(const LiveTrackBase&) = delete;
    LiveTrackBase& operator=(const LiveTrackBase&) = delete;

    // Draws the track's picture into its buffer's current frame buffer.
    virtual void render(LiveEngine&, const quenlark::foundation::live::TransportState&,
                        quenlark::foundation::live::LiveState&) {}
    virtual void transportStarted(const quenlark::foundation::live::TransportState&) {}
    virtual void transportStopped(const quenlark::foundation::live::TransportState&) {}
    virtual void transportJumped(const quenlark::foundation::live::TransportState&) {}
    virtual void tempoChanged(const quenlark::foundation::live::TransportState&) {}

    // The track, or null once it has gone.
    std::shared_ptr<quenlark::foundation::live::Track> getTrack() const { return track.lock(); }
    bool hasExpired() const { return track.expired(); }

  private:
    std::weak_ptr<quenlark::foundation::live::Track> track;
};
