#pragma once

#include "foundation/live/model/TransportState.h"

#include <memory>

namespace quenlark::foundation {

namespace live {
class AbletonDeviceRepresentation;
class LiveState;
} // namespace live

// What the OSC routes report to the application: transport changes, the reset of the
// mirrored set, track names, chain device lists and device classes.
class LiveStateChangedListener {
  public:
    virtual ~LiveStateChangedListener() = 0;

    virtual void transportStarted(const live::TransportState& state) = 0;
    virtual void transportStopped(const live::TransportState& state) = 0;
    virtual void transportJumped(const live::TransportState& state) = 0;
    virtual void tempoChanged(const live::TransportState& state) = 0;
    virtual void liveStateReset() = 0;
    virtual void trackNamesChanged() = 0;
    virtual void chainDevicesChanged(live::LiveState&) {}
    virtual void deviceClassReceived(std::shared_ptr<live::AbletonDeviceRepresentation>) {}
};

inline LiveStateChangedListener::~LiveStateChangedListener() = default;

} // namespace quenlark::foundation
