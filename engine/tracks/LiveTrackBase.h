#pragma once

#include "foundation/live/model/Track.h"
#include "foundation/live/model/TransportState.h"
#include "render/Fbo.h"

#include <memory>

// A renderer object that belongs to one Live track and keeps its state across frames (an
// audio track's clip players). It holds its track weakly: the engine drops it at the start
// of the first frame after the track has gone. It draws only into the pictures it is
// handed: the engine renders the tracks it monitors and hands it their finished taps.
// Every operation of the base does nothing, and the base shows no inputs.
class LiveTrackBase {
  public:
    using FboPointer = std::shared_ptr<quenlark::lumatrope::Fbo>;
    using TransportState = quenlark::foundation::live::TransportState;

    explicit LiveTrackBase(const std::shared_ptr<quenlark::foundation::live::Track>& liveTrack)
        : track(liveTrack) {}
    virtual ~LiveTrackBase() = default;

    LiveTrackBase(const LiveTrackBase&) = delete;
    LiveTrackBase& operator=(const LiveTrackBase&) = delete;

    // First in each render of the track: brings its state to the frame's transport.
    virtual void update(const TransportState&) {}
    // Whether the track shows its monitored inputs rather than its clip this frame.
    virtual bool showsInputs() const { return false; }
    // Replaces the target's content with the track's clip.
    virtual void drawClip(const FboPointer&) {}
    // Draws one monitored input's finished tap into the target: composited fitted and
    // centred when several inputs are mixed, else copied over the whole target.
    virtual void drawInput(const FboPointer&, const FboPointer&, bool) {}

    virtual void transportStarted(const TransportState&) {}
    virtual void transportStopped(const TransportState&) {}
    virtual void transportJumped(const TransportState&) {}
    virtual void tempoChanged(const TransportState&) {}

    // The track, or null once it has gone.
    std::shared_ptr<quenlark::foundation::live::Track> getTrack() const { return track.lock(); }
    bool hasExpired() const { return track.expired(); }

  private:
    std::weak_ptr<quenlark::foundation::live::Track> track;
};
