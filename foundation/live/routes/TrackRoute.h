#pragma once

#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/track": one track's name, type, mixer state, routing, sends, clip slots and
// arrangement clips.
class TrackRoute : public OscRoute {
  public:
    TrackRoute() : OscRoute("/quenlark/track") {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
