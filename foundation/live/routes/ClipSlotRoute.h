#pragma once

#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/clip_slot": which clip sits in a Session View slot.
class ClipSlotRoute : public OscRoute {
  public:
    ClipSlotRoute() : OscRoute("/quenlark/clip_slot") {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
