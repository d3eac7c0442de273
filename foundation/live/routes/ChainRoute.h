#pragma once

#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/chain": a device chain (a track's or one of a rack's) with its devices and
// mixer state.
class ChainRoute : public OscRoute {
  public:
    ChainRoute() : OscRoute("/quenlark/chain") {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
